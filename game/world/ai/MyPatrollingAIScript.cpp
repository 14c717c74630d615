#include "game/world/ai/MyPatrollingAIScript.h"

#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/GlobalConditionC.h"

namespace sx {

namespace {
constexpr float kFade = 0.2f;           // seconds of every cross-fade
constexpr float kGroundNormal = 0.7f;  // a hit this flat is the ground under a controller
constexpr int kMinHeading = 45, kMaxHeading = 135;  // degrees, the upper bound excluded
}  // namespace

void MyPatrollingAIScript::Start() {
  if (!mainModel) mainModel = gameObject();
}

void MyPatrollingAIScript::Update() {
  if (freeze || GlobalConditionC::freezeAll) {
    stop();
    return;
  }
  const float dt = engine().time().deltaTime();
  if (state == 1) {
    Vector3 step = transform()->forward() * (speed * dt);
    if (auto* cc = getComponent<CharacterController>()) {
      cc->Move(step);
    } else if (auto* body = getComponent<Rigidbody>()) {
      // A body moves at the next physics step; frames between two steps add to the same move.
      Vector3 now = body->position();
      Vector3 base = pendingMove_ && now == pendingFrom_ ? pendingTo_ : now;
      pendingFrom_ = now;
      pendingTo_ = base + step;
      pendingMove_ = true;
      body->MovePosition(pendingTo_);
      // Once per move rather than every frame, so a driving car does not fill the log.
      if (!loggedMove_) engine().log().info("run", gameObject()->logPath());
      loggedMove_ = true;
    }
  }
  if (wait >= idleDuration && state == 0) RandomTurning();
  if (wait >= moveDuration && state == 1) stop();
  wait += dt;
}

void MyPatrollingAIScript::RandomTurning() {
  Vector3 e = transform()->eulerAngles();
  e.y = float(engine().random().range(kMinHeading, kMaxHeading));
  transform()->setEulerAngles(e);
  crossFade(movingAnimation);
  wait = 0;
  state = 1;
  loggedMove_ = false;
}

void MyPatrollingAIScript::stop() {
  crossFade(idleAnimation);
  wait = 0;
  state = 0;
}

void MyPatrollingAIScript::turnUnlessGround(const GameObject* other) {
  if (!other) return;
  if (other->name.find("Terrain") != std::string::npos && other->layer == 0) return;
  RandomTurning();
}

void MyPatrollingAIScript::OnCollisionEnter(const Collision& c) { turnUnlessGround(c.gameObject); }

// A controller touches whatever it stands on at every move; only what it runs into turns it.
void MyPatrollingAIScript::OnControllerColliderHit(const ControllerColliderHit& hit) {
  if (std::fabs(hit.normal.y) > kGroundNormal) return;
  turnUnlessGround(hit.gameObject);
}

void MyPatrollingAIScript::crossFade(const std::string& clip) {
  if (clip.empty() || !mainModel) return;
  if (auto* a = mainModel->getComponentInChildren<Animation>(); a && !a->IsPlaying(clip)) a->CrossFade(clip, kFade);
}

SX_COMPONENT(MyPatrollingAIScript);

}  // namespace sx
