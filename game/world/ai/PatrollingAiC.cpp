#include "game/world/ai/PatrollingAiC.h"

#include "engine/anim/Animator.h"
#include "game/world/ai/AIsetC.h"

namespace sx {

void PatrollingAiC::describe(Describe<PatrollingAiC>& d) {
  d.SX_FIELD(walkSpeed).SX_FIELD(runSpeed).SX_FIELD(speed).SX_FIELD(ai).SX_FIELD(state)
      .SX_FIELD(movingAnimation).SX_FIELD(walkAnimation).SX_FIELD(idleAnimation)
      .SX_FIELD(mainModel).SX_FIELD(idleDuration).SX_FIELD(moveDuration).SX_FIELD(random)
      .SX_FIELD(Duration).SX_FIELD(useMotivar).SX_FIELD(animator).SX_FIELD(Run).SX_FIELD(wait)
      .SX_FIELD(Target).SX_FIELD(SelectedParticles).SX_FIELD(i).SX_OP(RandomTurning);
}

void PatrollingAiC::Start() {}
void PatrollingAiC::Update() {}
void PatrollingAiC::FixedUpdate() {}
void PatrollingAiC::OnControllerColliderHit(const ControllerColliderHit&) {}
void PatrollingAiC::RandomTurning() {}

SX_COMPONENT(PatrollingAiC);

}  // namespace sx
