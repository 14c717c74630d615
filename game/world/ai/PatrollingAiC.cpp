/*
 * Alternates a character between standing and moving on a random heading. Update runs the clock in
 * wait and calls RandomTurning or stop once the current state has lasted long enough; those two
 * change the state and the animation. FixedUpdate does the moving, straight ahead while state is
 * 1, and a controller hit changes nothing but the heading. Start copies the AI's settings first,
 * since the animation calls depend on them.
 */
#include "game/world/ai/PatrollingAiC.h"

#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/combat/GlobalConditionC.h"
#include "game/world/ai/AIsetC.h"

namespace sx {

namespace {
constexpr float kFade = 0.2f;          // seconds of every cross-fade
constexpr float kGroundNormal = 0.7f;  // a hit this flat is the ground under the walker

void setHeading(Transform* t, float degrees) {
  // The yaw alone is replaced; pitch and roll stay as they were.
  Vector3 e = t->eulerAngles();
  e.y = degrees;
  t->setEulerAngles(e);
}
}  // namespace

void PatrollingAiC::describe(Describe<PatrollingAiC>& d) {
  d.SX_FIELD(walkSpeed).SX_FIELD(runSpeed).SX_FIELD(speed).SX_FIELD(ai).SX_FIELD(state)
      .SX_FIELD(movingAnimation).SX_FIELD(walkAnimation).SX_FIELD(idleAnimation)
      .SX_FIELD(mainModel).SX_FIELD(idleDuration).SX_FIELD(moveDuration).SX_FIELD(random)
      .SX_FIELD(Duration).SX_FIELD(useMotivar).SX_FIELD(animator).SX_FIELD(Run).SX_FIELD(wait)
      .SX_FIELD(Target).SX_FIELD(SelectedParticles).SX_FIELD(i).SX_OP(RandomTurning);
}

CharacterController* PatrollingAiC::controller() const { return getComponent<CharacterController>(); }

void PatrollingAiC::Start() {
  if (Target) Target->setActive(false);
  ai = getComponent<AIsetC>();
  if (AIsetC* a = ai.get()) {
    mainModel = a->mainModel;
    useMotivar = a->useMotivar;
    movingAnimation = a->movingAnimation;
    idleAnimation = a->idleAnimation;
    walkAnimation = a->walkAnimation;
    if (useMotivar) animator = a->animator;
  }
  // The fallback model must be settled first, because the search for an animator starts from it.
  if (!mainModel) mainModel = gameObject();
  if (useMotivar && !animator && mainModel) animator = mainModel->getComponentInChildren<Animator>();
}

void PatrollingAiC::Update() {
  const float dt = engine().time().deltaTime();
  if (Run && i == 0) {
    RandomTurning();
    // Keeps the first flee turn from repeating every frame; a later walking turn in RandomTurning
    // sets i back to 0.
    i = 1;
  }
  // stop runs in every frozen frame and zeroes wait, so a wanderer stands a full idle period after
  // the freeze ends.
  if (GlobalConditionC::freezeAll) {
    stop();
    return;
  }
  if (ai && ai->followState != AIState::Idle) return;
  // With idleDuration 2, moveDuration 3 and random 0.5 it stands for about 2.5 seconds and then
  // moves for about 2.5.
  if (wait >= idleDuration + random && state == 0) {
    RandomTurning();
  } else if (wait >= moveDuration - random && state == 1) {
    stop();
    wait = dt;
  } else {
    wait += dt;
  }
}

void PatrollingAiC::FixedUpdate() {
  if (GlobalConditionC::freezeAll || state != 1) return;
  if (CharacterController* cc = controller())
    cc->Move(transform()->forward() * (speed * engine().time().deltaTime()));
}

void PatrollingAiC::OnControllerColliderHit(const ControllerColliderHit& hit) {
  if (!hit.gameObject) return;
  // What the walker stands on is reported at every move; only what it runs into may turn it.
  if (std::fabs(hit.normal.y) > kGroundNormal) return;
  const std::string& other = hit.gameObject->name;
  // The ground and the streets do not turn a walker; anything else does.
  if (other == "Terrain" || other.find("Road") != std::string::npos) return;
  // This is a world yaw of 0 to 179 degrees, not a turn relative to the old heading; wait and
  // state run on.
  setHeading(transform(), float(engine().random().range(0, 180)));
}

void PatrollingAiC::RandomTurning() {
  setHeading(transform(), float(engine().random().range(0, 360)));
  // Without a moving clip the heading and state still change, but speed, idleDuration and i keep
  // their values.
  if (movingAnimation.empty()) {
    wait = 0;
    state = 1;
    return;
  }
  if (Run) {
    // With random at 0 a fleeing character stands for a single frame: stop leaves wait at dt,
    // which already passes the zero limit in the next Update.
    idleDuration = 0;
    speed = runSpeed;
    if (useMotivar) {
      setBool("run", true);
      setBool("walk", false);
    } else {
      crossFade(movingAnimation);
    }
  } else {
    i = 0;
    speed = walkSpeed;
    idleDuration = Duration;
    if (useMotivar) {
      setBool("run", false);
      setBool("walk", true);
    } else {
      crossFade(walkAnimation);
    }
  }
  wait = 0;
  state = 1;
}

void PatrollingAiC::stop() {
  if (useMotivar) {
    setBool("run", false);
    setBool("walk", false);
  } else if (!idleAnimation.empty()) {
    crossFade(idleAnimation);
  }
  wait = 0;
  state = 0;
}

void PatrollingAiC::setBool(const char* name, bool v) {
  if (animator) animator->SetBool(name, v);
}

void PatrollingAiC::crossFade(const std::string& clip) {
  if (clip.empty() || !mainModel) return;
  // The IsPlaying test matters because stop can ask for the same clip every frame, which would
  // keep restarting the fade.
  if (auto* a = mainModel->getComponentInChildren<Animation>(); a && !a->IsPlaying(clip)) a->CrossFade(clip, kFade);
}

SX_COMPONENT(PatrollingAiC);

}  // namespace sx
