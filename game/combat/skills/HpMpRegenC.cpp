/*
 * Adds health and mana in steps, each on its own timer that runs only while its value is below the
 * limit. A timer stops at full and keeps its count, so the first step after a loss can come sooner
 * than a full delay.
 */
#include "game/combat/skills/HpMpRegenC.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Engine.h"
#include "game/combat/StatusC.h"

namespace sx {
SX_COMPONENT(HpMpRegenC);

namespace {
// A step is a percent of the limit, at least 1.
int step(int percent, int limit) { return int(std::max<int64_t>(int64_t(percent) * limit / 100, 1)); }
}  // namespace

void HpMpRegenC::describe(Describe<HpMpRegenC>& d) {
  d.SX_FIELD(hpRegen)
      .SX_FIELD(mpRegen)
      .SX_FIELD(hpRegenDelay)
      .SX_FIELD(mpRegenDelay)
      .SX_FIELD(hpTime)
      .SX_FIELD(mpTime)
      .SX_FIELD(stat)
      .SX_OP(HPRecovery)
      .SX_OP(MPRecovery);
}

void HpMpRegenC::Start() {
  stat = getComponent<StatusC>();
  if (!stat) engine().log().warning("Please assign a StatusC beside the regeneration", gameObject()->logPath());
}

void HpMpRegenC::Update() {
  if (!stat) return;
  float dt = engine().time().deltaTime();
  if (hpRegen >= 1 && stat->health < stat->maxHealth) {
    if (hpTime >= hpRegenDelay) HPRecovery();
    else hpTime += dt;
  }
  if (mpRegen >= 1 && stat->mana < float(stat->maxMana)) {
    if (mpTime >= mpRegenDelay) MPRecovery();
    else mpTime += dt;
  }
}

void HpMpRegenC::HPRecovery() {
  if (!stat) return;
  // The sum is taken in 64 bits, so health near the int limit cannot wrap before the cap.
  int64_t h = int64_t(stat->health) + step(hpRegen, stat->maxHealth);
  stat->health = int(std::min<int64_t>(h, stat->maxHealth));
  hpTime = 0;
}

void HpMpRegenC::MPRecovery() {
  if (!stat) return;
  // Three percent of 100 is 3, so 98 mana ends at 100, not 101; 3 percent of 20 truncates to 0 and
  // is raised to 1.
  stat->mana = std::min(stat->mana + float(step(mpRegen, stat->maxMana)), float(stat->maxMana));
  mpTime = 0;
}

}  // namespace sx
