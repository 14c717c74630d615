#pragma once
// Kill what counts: walk to the nearest enemy the objective is about, face it and bite until it
// falls. Walking into a soldier also knocks it down, which is fine: it counts all the same.
#include <string>
#include <string_view>
#include <vector>

#include "app/autoplay/Goal.h"
#include "app/autoplay/Steering.h"

namespace sx {

class KillGoal : public Goal {
public:
  // Bites reach this far ahead of the creature, units, within this many degrees.
  static constexpr float kReach = 5.5f;
  static constexpr float kAimCone = 25;
  // A person presses attack about three times a second.
  static constexpr double kPressEvery = 0.33;

  explicit KillGoal(Random& random) : steering_(random) {}

  const char* name() const override { return "kill"; }
  bool wanted(const Sight& sight) override;
  void act(const Sight& sight, Hands& hands) override;

  // The kind of a character by its name: "Soldier3" and "Soldier (Clone)" are both "Soldier".
  static std::string kindOf(std::string_view name);
  // The enemies that count for an objective: those whose kind it names, or all of them when it
  // names none of the kinds in sight.
  static std::vector<Seen> counting(const std::vector<Seen>& enemies, std::string_view objective);
  // The same into a list the caller keeps: no allocation while the enemies in sight stay.
  static void counting(const std::vector<Seen>& enemies, std::string_view objective, std::vector<Seen>& out);

private:
  const Seen* nearest(const Sight& sight);
  Steering steering_;
  std::vector<Seen> targets_;
  double lastPress_ = -1;
};

}  // namespace sx
