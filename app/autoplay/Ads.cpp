/*
 * Tells whether an advertisement or the chest box holds the player's attention, and presses at
 * most one button per call. The chest is looked for only while no advertisement label shows.
 */
#include "app/autoplay/Ads.h"

namespace sx {

bool Ads::act(const Sight& sight, Hands& hands) {
  pressed_.clear();
  const std::string& kind = sight.label("Advertisement");
  if (kind.empty()) {
    seenSince_ = -1;
    seenKind_.clear();
    if (const SeenButton* chest = sight.button("Tap!")) {
      doing_ = "tapping the chest";
      hands.relax();
      if (sight.now() - lastTap_ >= kTapEvery) {
        lastTap_ = sight.now();
        hands.click(chest->path);
        pressed_ = "Tap!";
      }
      return true;
    }
    return false;
  }
  // A change of kind counts as a new advertisement and restarts the reading time. Whether to watch
  // is settled here once: asked at 10 and seen at 14 is within 5 seconds, and stays so however
  // long the video runs.
  if (seenSince_ < 0 || kind != seenKind_) {
    seenSince_ = sight.now();
    seenKind_ = kind;
    watching_ = sight.now() - askedAt_ <= kAskedWithin;
  }
  hands.relax();
  doing_ = "looking at an advertisement";
  if (sight.now() - seenSince_ < kReadFor) return true;
  for (const SeenButton& b : sight.buttons()) {
    // Other panels have a "Close" too; only the overlay's own buttons count.
    if (b.path.rfind("AdOverlay/", 0) != 0) continue;
    if (b.label == "Close" || (b.label == "Skip" && !watching_)) {
      hands.click(b.path);
      pressed_ = b.label;
      doing_ = "closing an advertisement (" + b.label + ")";
      break;
    }
  }
  return true;
}

}  // namespace sx
