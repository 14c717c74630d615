#pragma once
// The game's bridge advertising placements. Each asks the bridge first whether bridge
// advertising is suppressed; only the pause placement is here so far.
namespace sx {

struct GameAdManager {
  // Pausing a level: a bridge interstitial one second later unless suppressed.
  static void Pause();
};

}  // namespace sx
