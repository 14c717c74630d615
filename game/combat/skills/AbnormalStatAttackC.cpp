/*
 * Draws against a percent chance and passes a status effect to the target's StatusC, once per
 * character when the volume touches it, or on a direct call to InflictAbnormalStats.
 */
#include "game/combat/skills/AbnormalStatAttackC.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/StatusC.h"
#include "game/combat/skills/SkillRoll.h"

namespace sx {
SX_COMPONENT(AbnormalStatAttackC);

void AbnormalStatAttackC::describe(Describe<AbnormalStatAttackC>& d) {
  d.SX_FIELD(inflictStatus).SX_FIELD(chance).SX_FIELD(statusDuration).SX_FIELD(shooterTag).SX_OP(InflictAbnormalStats);
}

void AbnormalStatAttackC::Start() {
  if (auto* volume = getComponent<BulletStatusC>()) shooterTag = volume->shooterTag;
}

void AbnormalStatAttackC::OnTriggerEnter(Collider& other) {
  GameObject* target = other.gameObject();
  // The side is tested first, so an ally is never recorded; a failed draw still uses up the
  // character's one try.
  if (skill::opposes(shooterTag, target->tag) && struck_.strike(StruckSet::owner(*target))) InflictAbnormalStats(target);
}

void AbnormalStatAttackC::InflictAbnormalStats(GameObject* target) {
  if (!target || !inflicts(chance, engine().random().range(0, 100))) return;
  // AbStat values match the ids ApplyAbnormalStat takes, for example WebbedUp is 3, web.
  if (auto* status = target->getComponent<StatusC>()) status->ApplyAbnormalStat(int(inflictStatus), statusDuration);
}

}  // namespace sx
