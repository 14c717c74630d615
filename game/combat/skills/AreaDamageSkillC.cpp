/*
 * Finds the colliders in a sphere, reduces them to distinct opposing objects and deals each one a
 * rolled hit. Start takes the hit settings from the BulletStatusC on the same object, and Update
 * repeats the pulse on a timer. Without that component no pulse does anything, though the object
 * is still destroyed after a positive duration.
 */
#include "game/combat/skills/AreaDamageSkillC.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/DamagePopupC.h"
#include "game/combat/StatusC.h"
#include "game/combat/skills/AbnormalStatAttackC.h"
#include "game/combat/skills/SkillRoll.h"

namespace sx {
SX_COMPONENT(AreaDamageSkillC);

void AreaDamageSkillC::describe(Describe<AreaDamageSkillC>& d) {
  d.SX_FIELD(radius)
      .SX_FIELD(delayPerHit)
      .SX_FIELD(duration)
      .SX_FIELD(element)
      .SX_FIELD(attackType)
      .SX_FIELD(wait)
      .SX_FIELD(bl)
      .SX_FIELD(variance)
      .SX_FIELD(popup)
      .SX_FIELD(hitEffect)
      .SX_OP(ApplyDamage)
      .SX_OP(Damage);
}

// Room for a crowd, made with the skill (or its pooled copy), so a quake in the middle of a
// hundred enemies adds to no list.
AreaDamageSkillC::AreaDamageSkillC() {
  found_.reserve(128);
  hit_.reserve(64);
}

void AreaDamageSkillC::Start() {
  bl = getComponent<BulletStatusC>();
  if (bl) {
    // These copies replace whatever the scene set, and must be made before the first pulse below,
    // since Damage reads them.
    hitEffect = bl->hitEffect;
    popup = bl->Popup;
    attackType = bl->AttackType;
    element = bl->element;
    variance = bl->variance;
  } else {
    engine().log().warning("Please assign a hit volume beside the area damage", gameObject()->logPath());
  }
  ApplyDamage();
  if (duration > 0) engine().destroy(gameObject(), duration);
}

void AreaDamageSkillC::Update() {
  // The time is tested before it is added, so with a delay of 1 and frames of 0.25 s four frames
  // fill the timer and the fifth pulses. That frame's own time is not counted.
  if (wait >= delayPerHit) {
    ApplyDamage();
    wait = 0;
  } else {
    wait += engine().time().deltaTime();
  }
}

void AreaDamageSkillC::ApplyDamage() {
  if (!bl) return;
  found_.clear();
  hit_.clear();
  engine().physics().overlapSphere(transform()->position(), radius, {}, found_);
  GameObject* shooter = bl->shooter.get();
  for (Collider* c : found_) {
    GameObject* target = c->gameObject();
    // A character with several colliders is one target per pulse.
    if (target == shooter || std::find(hit_.begin(), hit_.end(), target) != hit_.end()) continue;
    if (!skill::opposes(bl->shooterTag, target->tag)) continue;
    hit_.push_back(target);
  }
  // Targets are damaged only after the search results have been gone through, so nothing a hit
  // sets off runs during that loop.
  for (GameObject* target : hit_) Damage(target);
}

void AreaDamageSkillC::Damage(GameObject* target) {
  if (!target || !bl) return;
  StatusC* status = target->getComponent<StatusC>();
  // Leaving here means an object without its own status gets no effect, popup or flinch.
  if (!status) return;
  Vector3 at = target->transform()->position();
  // Every pulse hits every enemy round it: effects and popups are reused copies.
  if (hitEffect) engine().instantiatePooled(hitEffect, at, transform()->rotation());
  // The clamp keeps the spread within 1 to 100, so a variance of 0 rolls as 1.
  int amount = skill::roll(engine().random(), bl->totalDamage, std::clamp(variance, 1, 100));
  std::string result = attackType == AtkType::Magic ? status->OnMagicDamage(amount, int(element))
                                                    : status->OnDamage(amount, int(element));
  if (Ref<GameObject> p = engine().instantiatePooled(popup, at, transform()->rotation()))
    if (auto* label = p->getComponent<DamagePopupC>()) label->damage = result;
  // The direction points from the volume's centre to the target, and is sent even when the hit was
  // refused.
  if (bl->flinch) target->sendMessage("Flinch", Value((at - transform()->position()).normalized()));
  // A refused hit brings no status effect.
  if (auto* inflict = getComponent<AbnormalStatAttackC>(); inflict && !skill::refused(result))
    inflict->InflictAbnormalStats(target);
}

}  // namespace sx
