#pragma once
// Raise the score: while the score panel shows a goal not yet reached ("120 - 500") and nothing
// else is to be done, smash the nearest street furniture not yet knocked over. A prop that was
// bitten for a while counts as knocked over, wherever it flew.
#include <optional>
#include <string>
#include <vector>
#include <string_view>
#include <utility>

#include "app/autoplay/Goal.h"
#include "app/autoplay/Steering.h"

namespace sx {

class ScoreGoal : public Goal {
public:
  static constexpr float kReach = 5.0f;
  static constexpr float kAimCone = 30;
  static constexpr double kPressEvery = 0.4;
  // Seconds of biting in reach after which a prop is taken as smashed.
  static constexpr double kSmashSeconds = 1.2;

  explicit ScoreGoal(Random& random) : steering_(random) {}

  const char* name() const override { return "score"; }
  bool wanted(const Sight& sight) override;
  void act(const Sight& sight, Hands& hands) override;

  // "120 - 500" as the score and its goal; nothing for any other text.
  static std::optional<std::pair<long long, long long>> readGoal(std::string_view text);

private:
  std::optional<Seen> nearestProp(const Sight& sight) const;
  Steering steering_;
  double lastPress_ = -1;
  std::string current_;              // the prop being smashed
  double inReachSince_ = -1;         // when it first came within reach
  std::vector<std::string> smashed_; // props already knocked over, by path
};

}  // namespace sx
