#pragma once
// Staying alive among enemies that fight back, as a person does: when the health bar runs low
// and an armed enemy is close, turn on it and throw fire-balls while the mana bar allows, else
// back off for a moment; then go back to the quest. Dying is handled by the screens (the revive
// by video is accepted there).
#include <optional>
#include <string>
#include <string_view>

#include "app/autoplay/Goal.h"
#include "app/autoplay/Steering.h"

namespace sx {

class Survival : public Goal {
public:
  // Below this share of the health bar a close enemy is a danger.
  static constexpr float kLowHealth = 0.4f;
  // An enemy nearer than this, units, is close.
  static constexpr float kClose = 16;
  // One bout of fire or retreat lasts this long, seconds, and the next waits this long after.
  static constexpr double kBout = 3, kRest = 5;
  // A fire-ball costs this much of the mana bar.
  static constexpr int kFireBallMana = 20;
  static constexpr double kPressEvery = 0.6;  // seconds between two casts
  static constexpr float kAimCone = 15;       // degrees

  explicit Survival(Random& random) : steering_(random) {}

  const char* name() const override { return "survive"; }
  bool wanted(const Sight& sight) override;
  void act(const Sight& sight, Hands& hands) override;

  // "640/1000" as 640 and 1000; empty when the label reads otherwise.
  static std::optional<std::pair<int, int>> bar(std::string_view text);
  // Civilians and animals do not fight back.
  static bool harmless(std::string_view name);

private:
  const Seen* threat(const Sight& sight);
  Steering steering_;
  std::vector<Seen> enemies_;
  double boutStart_ = -1e9;
  double lastCast_ = -1e9;
};

}  // namespace sx
