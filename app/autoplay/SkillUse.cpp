/*
 * Decides on at most one skill press a frame, by health first and surroundings second. act() goes
 * no further until the shared refill is full and the gap since the last press has passed; then low
 * health asks for a heal, and otherwise a hurt creature without an ally calls for help if an enemy
 * is near.
 */
#include "app/autoplay/SkillUse.h"

#include <charconv>

namespace sx {

float SkillUse::healthShare(std::string_view text) {
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) return 1;
  int have = 0, most = 0;
  auto a = std::from_chars(text.data(), text.data() + slash, have);
  auto b = std::from_chars(text.data() + slash + 1, text.data() + text.size(), most);
  // An unreadable text or a maximum of zero counts as full health, which leads to no press and
  // avoids dividing by zero.
  if (a.ec != std::errc() || b.ec != std::errc() || most <= 0) return 1;
  return float(have) / float(most);
}

bool SkillUse::ready(const Sight& sight) const {
  if (sight.now() - lastPress_ < kPressGap) return false;
  const SeenButton* fire = sight.buttonShowing("skill_fireball");
  return fire && fire->fill >= 1;
}

bool SkillUse::press(const Sight& sight, Hands& hands, std::string_view picture) {
  const SeenButton* b = sight.buttonShowing(picture);
  if (!b) return false;
  hands.click(b->path);
  // Set only after a click, so a button that is not showing does not start the gap.
  lastPress_ = sight.now();
  return true;
}

bool SkillUse::act(const Sight& sight, Hands& hands) {
  if (!sight.creature() || !ready(sight)) return false;
  const float health = healthShare(sight.labelAt("MainCanvas/Health/Value"));
  // At 390/1000 the share is 0.39 and a heal is tried; at 640/1000 the checks for calling help
  // follow.
  if (health < kHealBelow) return press(sight, hands, "skill_heal");
  // Help is called once the enemies fight back; unarmed ones are bitten faster alone.
  if (health >= 1 || !sight.tagged("Ally").empty()) return false;
  const Vector3 at = sight.creature()->position;
  for (const Seen& e : sight.tagged("Enemy"))
    if ((e.position - at).magnitude() < kCallPupWithin) return press(sight, hands, "skill_summon");
  return false;
}

}  // namespace sx
