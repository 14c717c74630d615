/*
 * Decides when the creature breaks off to defend itself, and how. wanted opens a bout when health
 * is low and a threat is close, holds it for kBout seconds while a threat remains, then refuses
 * for kRest seconds. act looks for the nearest threat afresh each call and either casts at it or
 * retreats, depending on the mana bar. Both need a creature in sight, which wanted checks before
 * anything else.
 */
#include "app/autoplay/Survival.h"

#include <charconv>
#include <limits>

#include "app/autoplay/KillGoal.h"

namespace sx {

// Both sides must be whole numbers with nothing around them, and the maximum above zero:
// "640/1000" passes, "640 / 1000", "640/" and "5/0" do not.
std::optional<std::pair<int, int>> Survival::bar(std::string_view text) {
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  int a = 0, b = 0;
  auto ra = std::from_chars(text.data(), text.data() + slash, a);
  auto rb = std::from_chars(text.data() + slash + 1, text.data() + text.size(), b);
  if (ra.ec != std::errc() || ra.ptr != text.data() + slash || rb.ec != std::errc() || rb.ptr != text.data() + text.size() || b <= 0)
    return std::nullopt;
  return std::pair{a, b};
}

bool Survival::harmless(std::string_view name) {
  std::string kind = KillGoal::kindOf(name);
  return kind.rfind("Civilian", 0) == 0 || kind.rfind("Dog", 0) == 0;
}

const Seen* Survival::threat(const Sight& sight) {
  // Kept in a member because the returned pointer points into this list; the next call makes it
  // stale.
  enemies_ = sight.tagged("Enemy");
  const Seen* best = nullptr;
  float bestDistance = kClose;
  for (const Seen& e : enemies_) {
    if (harmless(e.name)) continue;
    float d = Vector3::Distance(e.position, sight.creature()->position);
    if (d < bestDistance) {
      bestDistance = d;
      best = &e;
    }
  }
  return best;
}

bool Survival::wanted(const Sight& sight) {
  if (!sight.creature()) return false;
  double now = sight.now();
  bool inBout = now - boutStart_ < kBout;
  // A bout begun at 10 s runs until 13 s, and no other can begin before 18 s.
  if (!inBout && now - boutStart_ < kBout + kRest) return false;
  auto health = bar(sight.labelAt("MainCanvas/Health/Value"));
  if (!health || health->first <= 0) return false;  // dead or unread: the screens have it
  if (!threat(sight)) return false;
  if (inBout) return true;
  // Checked just when starting, so healing past the mark does not cut a bout short. With a maximum
  // of 1000, 390 starts one and 410 does not.
  if (float(health->first) >= kLowHealth * float(health->second)) return false;
  boutStart_ = now;
  return true;
}

void Survival::act(const Sight& sight, Hands& hands) {
  const Seen* enemy = threat(sight);
  if (!enemy) return;
  const Seen& me = *sight.creature();
  auto mana = bar(sight.labelAt("MainCanvas/Mana/Value"));
  if (mana && mana->first >= kFireBallMana) {
    // Turn on it (the reach is wide, so the stick only turns) and cast.
    bool facing = steering_.approach(sight, enemy->position, std::numeric_limits<float>::max(), kAimCone, hands);
    if (facing && sight.now() - lastCast_ >= kPressEvery) {
      hands.tapButton("Fire2");
      lastCast_ = sight.now();
    }
    return;
  }
  // Back off: head for a point beyond the creature, away from the enemy.
  Vector3 away = me.position - enemy->position;
  away.y = 0;
  // Standing on the same spot gives no direction to normalize, so it retreats backwards.
  if (away.sqrMagnitude() < 1e-6f) away = -me.forward;
  // The point is set anew from the current place each call, so it stays 30 units ahead.
  steering_.approach(sight, me.position + away.normalized() * 30.0f, 1.0f, 180, hands);
}

}  // namespace sx
