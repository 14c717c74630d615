#pragma once
// The skills a person reaches for beside the fight: a pup to help once enemies about are
// hurting the creature and none is at its side, a heal when the health bar runs low. Skill buttons share one
// refill, shown on the fire-ball button: a press while it refills would only offer a video.
#include "app/autoplay/Hands.h"
#include "app/autoplay/Sight.h"

namespace sx {

class SkillUse {
public:
  // Enemies this near make a pup worth calling, units.
  static constexpr float kCallPupWithin = 40;
  // Below this share of its health the creature heals.
  static constexpr float kHealBelow = 0.4f;
  // A person does not press skills back to back, seconds.
  static constexpr double kPressGap = 3;

  // Presses at most one skill button this frame; whether it did.
  bool act(const Sight& sight, Hands& hands);

  // "640/1000" as 0.64; 1 when the text is not a health reading.
  static float healthShare(std::string_view text);

private:
  bool ready(const Sight& sight) const;
  bool press(const Sight& sight, Hands& hands, std::string_view picture);
  double lastPress_ = -1e9;
};

}  // namespace sx
