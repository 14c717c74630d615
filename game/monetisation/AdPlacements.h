#pragma once
// Small placement components of the ad-mediation SDK and the publisher bridge: the banner of a
// screen, the rewarded-video preloader that lives through the run, and the video buttons that
// follow whether a video is ready.
#include "engine/core/GameObject.h"

namespace sx {

// Shows the publisher's banner whenever its object is switched on.
class MainBanner : public Behaviour {
public:
  static void describe(Describe<MainBanner>& d) {}
  void OnEnable() override;
};

// Keeps a rewarded video loading: every 5 seconds, asks the SDK to load one at slot 3 unless one
// is ready. Survives scene loads; a second one (its scene opened again) removes itself, so the
// run keeps a single preloader.
class LoadRewarded : public Behaviour {
public:
  static constexpr int kSlot = 3;
  static constexpr float kEvery = 5;  // seconds between two checks
  float interval = 10;                // seconds until the next check

  static void describe(Describe<LoadRewarded>& d) { d.SX_FIELD(interval); }

  void Start() override;
  void Update() override;
};

// On a video button: usable only while a rewarded video is ready at slot 3.
class adAvailable : public Behaviour {
public:
  static void describe(Describe<adAvailable>& d) {}
  void Update() override;
};

}  // namespace sx
