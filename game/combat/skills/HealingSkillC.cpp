/*
 * Applies one heal and one buff to the caster as soon as it starts, then destroys its own object,
 * with or without a caster. The caster comes from the hit volume beside it; without such a volume,
 * the target already set is used.
 */
#include "game/combat/skills/HealingSkillC.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/DamagePopupC.h"
#include "game/combat/StatusC.h"
#include "game/combat/skills/SkillRoll.h"

namespace sx {
SX_COMPONENT(HealingSkillC);

void HealingSkillC::describe(Describe<HealingSkillC>& d) {
  d.SX_FIELD(hpRestore)
      .SX_FIELD(variance)
      .SX_FIELD(Popup)
      .SX_FIELD(buffs)
      .SX_FIELD(statusAmount)
      .SX_FIELD(statusDuration)
      .SX_FIELD(shooterTag)
      .SX_FIELD(hitEffect)
      .SX_FIELD(target)
      .SX_OP(ApplyEffect);
}

void HealingSkillC::Start() {
  if (auto* volume = getComponent<BulletStatusC>()) target = volume->shooter;
  ApplyEffect();
}

void HealingSkillC::ApplyEffect() {
  StatusC* status = target ? target->getComponent<StatusC>() : nullptr;
  if (!status) {
    // A caster that died before its heal landed gets nothing; the volume still goes.
    engine().log().info(gameObject()->name + ": healing skill without a caster");
    engine().destroy(gameObject());
    return;
  }
  Vector3 at = target->transform()->position();
  if (hpRestore >= 1) {
    variance = std::clamp(variance, 1, 100);
    // The roll replaces hpRestore, so a second ApplyEffect call would roll around the earlier
    // result. The popup shows this figure, not the health actually gained.
    hpRestore = skill::roll(engine().random(), hpRestore, variance);
    status->Heal(hpRestore, 0);
    if (Ref<GameObject> popup = instantiate(Popup, at, transform()->rotation()))
      if (auto* label = popup->getComponent<DamagePopupC>()) label->damage = std::to_string(hpRestore);
  }
  if (hitEffect) instantiate(hitEffect, at, hitEffect.rotation());
  // The buff numbers double as ApplyBuff ids, so their order must not change.
  if (buffs != buff::None) status->ApplyBuff(int(buffs), statusAmount, statusDuration);
  engine().destroy(gameObject());
}

}  // namespace sx
