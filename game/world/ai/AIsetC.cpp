#include "game/world/ai/AIsetC.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "game/combat/StatusC.h"
#include "game/world/ai/PatrollingAiC.h"

namespace sx {

void AIsetC::describe(Describe<AIsetC>& d) {
  d.SX_FIELD(isAuto).SX_FIELD(Agressive).SX_FIELD(mainModel).SX_FIELD(followTarget)
      .SX_FIELD(approachDistance).SX_FIELD(detectRange).SX_FIELD(lostSight).SX_FIELD(speed)
      .SX_FIELD(FleeAwayDistance).SX_FIELD(useMotivar).SX_FIELD(animator)
      .SX_FIELD(movingAnimation).SX_FIELD(walkAnimation).SX_FIELD(idleAnimation)
      .SX_FIELD(attackAnimation).SX_FIELD(hurtAnimation).SX_FIELD(flinch).SX_FIELD(stability)
      .SX_FIELD(freeze).SX_FIELD(bulletPrefab).SX_FIELD(attackPoint).SX_FIELD(CastEffect)
      .SX_FIELD(attackCast).SX_FIELD(attackDelay).SX_FIELD(followState).SX_FIELD(distance)
      .SX_FIELD(atk).SX_FIELD(matk).SX_FIELD(knock).SX_FIELD(cancelAttack).SX_FIELD(attacking)
      .SX_FIELD(castSkill).SX_FIELD(gos).SX_FIELD(attackVoice).SX_FIELD(hurtVoice)
      .SX_FIELD(hurtNoises).SX_FIELD(noiseVol).SX_FIELD(aimAtTarget).SX_FIELD(aimUpward)
      .SX_FIELD(distance1).SX_FIELD(lastFindTime).SX_OP(Flinch);
}

void AIsetC::Start() {}
void AIsetC::Update() {}
void AIsetC::OnDestroy() {}
void AIsetC::Flinch(Vector3) {}
void AIsetC::ActivateSkill(const Template&, float, float, const std::string&, float, float) {}
Vector3 AIsetC::GetDestination() const { return transform()->position(); }
Routine AIsetC::Attack() { co_return; }
Routine AIsetC::KnockBack() { co_return; }
Routine AIsetC::UseSkill(Template, float, float, std::string, float, float) { co_return; }
void AIsetC::FindTarget() {}

SX_COMPONENT(AIsetC);

}  // namespace sx
