/*
 * Runs a small state machine on flying and onGround: Update compares the horizontal distance to
 * the target with two ranges, FlyDown or FlyUp sets the state, and later frames move the
 * CharacterController. A descent ends through OnControllerColliderHit, which starts the Landing
 * routine, while a climb ends inside Update once the height is reached. The AIsetC supplies the
 * target and model, and its freeze flag is raised for each manoeuvre and lowered at the end.
 */
#include "game/world/ai/FlyingEnemyC.h"

#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/reflect/Context.h"
#include "game/combat/CharacterMotorC.h"
#include "game/world/ai/AIsetC.h"

namespace sx {
SX_COMPONENT(FlyingEnemyC);

namespace {
constexpr float kFade = 0.2f;  // seconds of a cross-fade to a flight clip

float horizontal(Vector3 a, Vector3 b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}
}  // namespace

void FlyingEnemyC::describe(Describe<FlyingEnemyC>& d) {
  d.SX_FIELD(flying)
      .SX_FIELD(onGround)
      .SX_FIELD(target)
      .SX_FIELD(distance)
      .SX_FIELD(flyDownRange)
      .SX_FIELD(flyUpRange)
      .SX_FIELD(flyingSpeed)
      .SX_FIELD(flyUpHeight)
      .SX_FIELD(landingDelay)
      .SX_FIELD(currentHeight)
      .SX_FIELD(flyDownAnimation)
      .SX_FIELD(flyUpAnimation)
      .SX_FIELD(landingAnimation)
      .SX_FIELD(mainModel)
      .SX_FIELD(useMotivar)
      .SX_FIELD(animator)
      .SX_FIELD(ai)
      .SX_OP(FlyDown)
      .SX_OP(FlyUp)
      .SX_OP(Landing);
}

void FlyingEnemyC::validate(const FlyingEnemyC& c, LoadContext& ctx) {
  auto finite = [&ctx](float v, const char* name, bool positive) {
    // NaN, infinite and negative values fail for every field; zero passes only where positive is
    // false.
    if (std::isfinite(v) && (!positive || v > 0) && v >= 0) return;
    LoadContext::Scope s(ctx, name);
    ctx.failMessage(positive ? "must be a finite number above 0" : "must be a finite number, 0 or more");
  };
  finite(c.flyDownRange, "flyDownRange", false);
  finite(c.flyUpRange, "flyUpRange", false);
  finite(c.flyingSpeed, "flyingSpeed", true);  // 0 would descend or climb for ever
  finite(c.flyUpHeight, "flyUpHeight", false);
  finite(c.landingDelay, "landingDelay", false);
  if (c.flying < 0 || c.flying > 2) {
    LoadContext::Scope s(ctx, "flying");
    ctx.failMessage("must be 0 (cruising), 1 (descending) or 2 (climbing)");
  }
}

// ---- set-up ----------------------------------------------------------------------------------

void FlyingEnemyC::Start() {
  if (!ai) ai = getComponent<AIsetC>();
  if (ai) {
    mainModel = ai->mainModel;
    useMotivar = ai->useMotivar;
  } else {
    engine().log().warning("Please assign an AIsetC to " + gameObject()->name, gameObject()->logPath());
  }
  setMotor(false);
  // Still empty without an AI, or when the AI's own field is unset at this moment.
  if (!mainModel) mainModel = gameObject();
  if (useMotivar) {
    if (ai && ai->animator) animator = ai->animator;
    else if (!animator) animator = mainModel->getComponentInChildren<Animator>();
  }
}

void FlyingEnemyC::setMotor(bool on) {
  if (auto* motor = getComponent<CharacterMotorC>()) motor->setEnabled(on);
}

void FlyingEnemyC::setFreeze(bool on) {
  if (ai) ai->freeze = on;
}

// ---- every frame -----------------------------------------------------------------------------

void FlyingEnemyC::flyAnimation(const std::string& clip, const char* parameter) {
  // A legacy enemy with an empty clip name falls through to the animator branch, which acts only
  // if an animator was assigned.
  if (!useMotivar && !clip.empty()) {
    if (auto* legacy = mainModel ? mainModel->getComponentInChildren<Animation>() : nullptr) legacy->CrossFade(clip, kFade);
  } else if (animator) {
    animator->SetBool(parameter, true);
  }
}

void FlyingEnemyC::Update() {
  // A target already held is kept; the AI's is read only while this one is empty.
  if (!target && ai && ai->followTarget) target = ai->followTarget->transform();
  if (!target) return;
  Transform* t = transform();
  auto* cc = getComponent<CharacterController>();
  const float step = flyingSpeed * engine().time().deltaTime();
  switch (flying) {
    case 1:
      flyAnimation(flyDownAnimation, "flyDown");
      if (cc) cc->Move(-t->up() * step);
      break;
    case 2:
      flyAnimation(flyUpAnimation, "flyUp");
      if (cc) cc->Move(t->up() * step);
      // A climb begun at y = 2 with flyUpHeight 7 ends at y = 9 or just above, as the last step
      // may overshoot.
      if (t->position().y >= currentHeight + flyUpHeight) {
        setFreeze(false);
        flying = 0;
      }
      break;
    default:
      distance = horizontal(t->position(), target->position());
      // The gap between the ranges prevents flapping: with 5.5 and 8.5, a target at 7 changes
      // nothing in the air or on the ground.
      if (distance <= flyDownRange && !onGround) FlyDown();
      if (distance >= flyUpRange && onGround) FlyUp();
      break;
  }
}

void FlyingEnemyC::OnControllerColliderHit(const ControllerColliderHit&) {
  // flying stays 1 during the landing delay and Update keeps pressing down, so more hits can
  // arrive; landing_ lets only the first start the routine.
  if (flying != 1 || landing_) return;
  startRoutine(Landing());
}

Routine FlyingEnemyC::Landing() {
  Ref<FlyingEnemyC> self = this;
  landing_ = true;
  setMotor(true);
  if (!landingAnimation.empty()) {
    if (useMotivar) {
      if (animator) animator->Play(landingAnimation);
    } else if (auto* legacy = mainModel ? mainModel->getComponentInChildren<Animation>() : nullptr) {
      legacy->Play(landingAnimation);
    }
  }
  co_await seconds(landingDelay);
  // The component may be destroyed during the wait, so the reference is tested before any member
  // is touched.
  if (!self) co_return;
  setFreeze(false);
  flying = 0;
  onGround = true;
  landing_ = false;
}

// ---- controls --------------------------------------------------------------------------------

void FlyingEnemyC::FlyDown() {
  setFreeze(true);
  flying = 1;
}

void FlyingEnemyC::FlyUp() {
  onGround = false;
  setMotor(false);
  // Taken before the first upward step, since Update measures the whole climb from it.
  currentHeight = transform()->position().y;
  setFreeze(true);
  flying = 2;
}

Vector3 FlyingEnemyC::GetDestination() const {
  Vector3 p = target ? target->position() : transform()->position();
  // Own height replaces the target's, so the destination is level with the enemy: from y = 7, a
  // target at (3, 0, 4) gives (3, 7, 4).
  p.y = transform()->position().y;
  return p;
}

}  // namespace sx
