#include "game/world/ai/MyPatrollingAIScript.h"

namespace sx {

void MyPatrollingAIScript::Start() {}
void MyPatrollingAIScript::Update() {}
void MyPatrollingAIScript::OnCollisionEnter(const Collision&) {}
void MyPatrollingAIScript::OnControllerColliderHit(const ControllerColliderHit&) {}
void MyPatrollingAIScript::RandomTurning() {}

SX_COMPONENT(MyPatrollingAIScript);

}  // namespace sx
