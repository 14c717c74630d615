#pragma once
// The super attack, as a person uses it: with a super attack stored (the number on the SUPER
// button) and a crowd of enemies that count on screen, press SUPER, tap the nearest of them in
// the slowed-down game (up to four), then press SMASH!. Where the enemies stand on the screen is
// what the camera shows; nothing else of the game is read.
#include <set>
#include <string>

#include "app/autoplay/Goal.h"

namespace sx {

class Engine;

class SuperGoal : public Goal {
public:
  static constexpr int kMaxPicks = 4;
  // Worth a super attack: this many counting enemies on screen within kNear units.
  static constexpr int kCrowd = 6;
  static constexpr float kNear = 40;
  // A person taps about three times a second, and reads the panel first.
  static constexpr double kTapEvery = 0.3;
  // Taps that picked nothing (no marks came up on them) before the attempt is called off.
  static constexpr int kMisses = 2;
  // After calling an attempt off (nothing on screen could be picked), a person waits this long
  // before trying again.
  static constexpr double kRetryAfter = 30;

  explicit SuperGoal(Engine& engine) : engine_(engine) {}

  const char* name() const override { return "super"; }
  bool wanted(const Sight& sight) override;
  void act(const Sight& sight, Hands& hands) override;

private:
  struct OnScreen {
    std::string path;
    Vector2 at;
    float distance = 0;
  };
  // Counting enemies in front of the camera, nearest first.
  std::vector<OnScreen> visible(const Sight& sight) const;
  bool picking(const Sight& sight) const;

  Engine& engine_;
  std::set<std::string> tapped_;  // this attempt's taps
  double lastTap_ = -1;
  int misses_ = 0;
  double pickingSince_ = -1;
  double calledOff_ = -1e9;
};

}  // namespace sx
