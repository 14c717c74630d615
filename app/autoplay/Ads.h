#pragma once
// Advertisements as a person meets them: an advertisement on screen has the player's attention.
// An interstitial is closed as soon as its close button comes; a video is watched to its end
// only when the player asked for it and it pays (the revive, the double reward), else skipped;
// the publisher's chest box before a level is tapped open.
#include <string>

#include "app/autoplay/Hands.h"
#include "app/autoplay/Sight.h"

namespace sx {

class Ads {
public:
  static constexpr double kReadFor = 0.5;     // seconds a close or skip button is looked at first
  static constexpr double kTapEvery = 0.12;   // seconds between two taps on the chest
  static constexpr double kAskedWithin = 5;   // seconds in which a video counts as asked for

  // Told when the player pressed a button whose video pays.
  void askedForVideo(double now) { askedAt_ = now; }
  static bool pays(const std::string& pressed) { return pressed == "Watch video" || pressed == "Double reward"; }

  // True while an advertisement or the chest box is up.
  bool act(const Sight& sight, Hands& hands);
  const std::string& pressed() const { return pressed_; }
  // What it is about, for the log: tapping the chest, looking at or closing an advertisement.
  const std::string& doing() const { return doing_; }

private:
  double seenSince_ = -1;  // when the advertisement now up was first seen
  std::string seenKind_;
  double lastTap_ = -1e9;
  double askedAt_ = -1e9;
  bool watching_ = false;  // the video up is one to watch
  std::string pressed_;
  std::string doing_;
};

}  // namespace sx
