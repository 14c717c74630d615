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
  // The publisher's banner unless suppressed.
  static void MainBanner();
  // Starting a level. Suppressed: `action` runs at once. Otherwise the publisher's chest box
  // stands in between and runs `action` when it opens.
  static void StartGame(const std::function<void()>& action);
};

}  // namespace sx
