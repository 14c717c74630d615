#pragma once
// The game's bridge advertising placements. Each asks the bridge first whether bridge
// advertising is suppressed (the first ask creates the bridge, still suppressed).
#include <functional>

namespace sx {

struct GameAdManager {
  // Pausing a level: a bridge interstitial one second later unless suppressed.
  static void Pause();
  // A screen opened: a bridge interstitial one second later unless suppressed.
  static void NewScene();
  // Starting a level. Suppressed: `action` runs at once. Otherwise the publisher's chest box
  // would stand in between; until it exists the level starts at once too, with a log line.
  static void StartGame(const std::function<void()>& action);
};

}  // namespace sx
