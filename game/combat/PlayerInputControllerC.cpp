/*
 * Turns player input into motor commands and runs the stamina timers. Each Update first advances
 * recovery, then either lifts the creature through an air jump or hands the motor a direction, the
 * jump button and speed limits. The coroutines work beside it through shared flags: DoubleJumping
 * raises airJump and airMove, DodgeRoll holds dodging and takes canControl from the motor, and
 * Dasher drains stamina while sprint is set. A landing contact clears airMove and so allows the
 * next air jump.
 */
#include "game/combat/PlayerInputControllerC.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/CharacterMotorC.h"
#include "game/combat/PlayerMotivarAnimationC.h"

namespace sx {
SX_COMPONENT(PlayerInputControllerC);

void PlayerInputControllerC::describe(Describe<PlayerInputControllerC>& d) {
  d.SX_FIELD(obstructionDistance)
      .SX_FIELD(castPoint)
      .SX_FIELD(mainModel)
      .SX_FIELD(walkSpeed)
      .SX_FIELD(walkBackSpeed)
      .SX_FIELD(sprintSpeed)
      .SX_FIELD(canSprint)
      .SX_FIELD(sprint)
      .SX_FIELD(recover)
      .SX_FIELD(staminaRecover)
      .SX_FIELD(useStamina)
      .SX_FIELD(dodging)
      .SX_FIELD(maxStamina)
      .SX_FIELD(stamina)
      .SX_FIELD(recoverStamina)
      .SX_FIELD(dir)
      .SX_FIELD(doubleJump)
      .SX_FIELD(airJump)
      .SX_FIELD(airMove)
      .SX_FIELD(useMotivar)
      .SX_FIELD(dodgeRollSetting)
      .SX_FIELD(x)
      .SX_FIELD(motor)
      .SX_FIELD(controller)
      .SX_OP(DoubleJumping)
      .SX_OP(StaminaRecovery)
      .SX_OP(Dasher)
      .SX_OP(DodgeRoll);
}

void PlayerInputControllerC::validate(const PlayerInputControllerC& c, LoadContext& ctx) {
  auto check = [&](bool ok, const char* field, const char* message) {
    if (ok) return;
    LoadContext::Scope s(ctx, field);
    ctx.failMessage(message);
  };
  check(c.obstructionDistance >= 0, "obstructionDistance", "must not be negative");
  check(c.maxStamina >= 0, "maxStamina", "must not be negative");
  // StaminaRecovery rewinds the timer to staminaRecover - 0.02, which must not fall below zero.
  check(c.staminaRecover >= 0.02f, "staminaRecover", "must be at least 0.02 seconds");
  check(c.useStamina > 0, "useStamina", "must be greater than zero");
}

void PlayerInputControllerC::Start() {
  if (!motor) motor = getComponent<CharacterMotorC>();
  if (!controller) controller = getComponent<CharacterController>();
  stamina = maxStamina;
}

// Leaves the timer 0.02 s short of the threshold, so the next point needs only that long. At the
// limit the timer returns to zero and the next recovery waits the full delay again.
void PlayerInputControllerC::StaminaRecovery() {
  stamina += 1;
  if (stamina >= maxStamina) {
    stamina = maxStamina;
    recover = false;
    recoverStamina = 0;
  } else {
    recoverStamina = staminaRecover - 0.02f;
  }
}

void PlayerInputControllerC::recoverOverTime(float dt) {
  // Sprinting and dodging hold the timer where it is rather than resetting it.
  if (!recover || sprint || dodging) return;
  if (!std::isfinite(recoverStamina)) recoverStamina = 0;
  recoverStamina += dt;
  // The first point after staminaRecover seconds, then one every 0.02 s whatever the frame
  // rate: a long frame catches up.
  for (int guard = 0; recover && recoverStamina >= staminaRecover && guard < 10000; ++guard) {
    // The time beyond the threshold is carried over. With staminaRecover 1.4 and the timer at
    // 1.45, points fall at 1.45, 1.43 and 1.41, and the timer stops at 1.39. The guard limits one
    // frame to 10000 points.
    float over = recoverStamina - staminaRecover;
    StaminaRecovery();
    if (recover) recoverStamina += over;
  }
}

void PlayerInputControllerC::Update() {
  Time& time = engine().time();
  float dt = time.deltaTime();
  recoverOverTime(dt);
  if (time.timeScale() == 0) return;
  if (!motor || !controller) {
    if (!warned_) engine().log().warning("Please assign a CharacterMotorC and a CharacterController to the creature", gameObject()->logPath());
    warned_ = true;
    return;
  }
  Input& in = engine().input();
  float v = in.getAxis("Vertical");
  if (airJump) {
    // Moves the controller directly, past the motor: 8 units a second upward, so about 2 units
    // over the 0.25 s that DoubleJumping keeps airJump set, plus up to 4 units a second along the
    // heading.
    controller->Move(transform()->transformDirection({0, 2, v}) * 4 * dt);
    return;
  }
  if (in.getButtonDown("Jump") && !motor->grounded && doubleJump) startRoutine(DoubleJumping());

  Vector3 m{0, 0, v};
  if (m != Vector3::zero()) {
    // Finer control near the centre of the stick.
    float len = m.magnitude();
    // Length is capped at 1 and then squared, with the direction kept: a stick at 0.5 asks for
    // 0.25 of the speed, a full stick for all of it.
    float shaped = std::min(1.0f, len);
    m = m / len * (shaped * shaped);
  }
  // The probe gets the shaped forward value, whose sign chooses the side to test. The direction is
  // turned from the creature's own axes into world axes for the motor.
  motor->inputMoveDirection = isBiengObstructed(m.z) ? Vector3::zero() : transform()->rotation() * m;
  motor->inputJump = in.getButton("Jump");

  CharacterMotorMovement& mv = motor->movement;
  auto set = [](float& field, float value) {
    if (field != value) field = value;
  };
  if (!PlayerMotivarAnimationC::isRunning) {
    set(mv.maxForwardSpeed, walkSpeed);
  } else {
    set(mv.maxBackwardsSpeed, walkBackSpeed);
    set(mv.maxForwardSpeed, v >= 0.5f || v <= -0.5f ? sprintSpeed : walkSpeed);
  }
}

bool PlayerInputControllerC::isBiengObstructed(float vertical) {
  // The second test is true only for NaN, which has no direction to probe.
  if (vertical == 0 || !(vertical == vertical)) return false;
  Transform* from = castPoint.get();
  if (!from) {
    if (!warned_) engine().log().warning("Please assign castPoint for the building probe", gameObject()->logPath());
    warned_ = true;
    return false;
  }
  auto* physics = engine().module<PhysicsWorld>();
  if (!physics) return false;
  Vector3 direction = vertical > 0 ? from->forward() : -from->forward();
  // Clears the last probe's hits so that no old entry lingers in the array.
  rayHits = {};
  size_t n = physics->raycastAll(from->position(), direction, obstructionDistance, {}, std::span<RaycastHit>(rayHits));
  // The creature's own colliders are not in the way.
  Transform* self = transform();
  for (size_t i = 0; i < n; ++i) {
    const RaycastHit& h = rayHits[i];
    // The first hit that is not part of the creature decides the answer; later ones are not looked
    // at.
    if (!h.gameObject || h.transform->isChildOf(self)) continue;
    return h.gameObject->compareTag("Building");
  }
  return false;
}

Routine PlayerInputControllerC::DoubleJumping() {
  // airMove stays set after the lift ends, which limits a flight to one air jump until
  // OnControllerColliderHit sees the ground.
  if (airMove || !motor) co_return;
  airJump = true;
  airMove = true;
  motor->freezeGravity = true;
  co_await seconds(0.25);
  // Tested again because the motor may have gone during the wait.
  if (motor) motor->freezeGravity = false;
  airJump = false;
}

void PlayerInputControllerC::OnControllerColliderHit(const ControllerColliderHit& hit) {
  if (!airMove || !controller) return;
  // A contact on the lower cap: the creature has landed.
  const CharacterController& c = *controller;
  float scale = std::fabs(transform()->lossyScale().y);
  // World height where the lower cap meets the straight side. With centre 1, height 2, radius 0.5
  // and scale 1 it lies 0.5 above the position; contacts higher up are walls, and a downward
  // normal is a ceiling.
  float lowCapTop = transform()->position().y + (c.center.y - c.height * 0.5f + c.radius) * scale;
  if (hit.normal.y > 0 && hit.point.y <= lowCapTop) {
    airMove = false;
    if (motor) motor->freezeGravity = false;
  }
}

Routine PlayerInputControllerC::Dasher() {
  while (sprint) {
    // Waits before it charges, so a sprint shorter than useStamina still costs one point. At 0.04
    // s that makes 25 points a second; the lower bound keeps the loop from spinning without a
    // wait.
    co_await seconds(std::max(useStamina, 0.001f));
    stamina = std::max(0.0f, stamina - 1);
  }
}

Routine PlayerInputControllerC::DodgeRoll(std::string clip) {
  // Refuses while another roll runs or something else has taken control of the motor.
  if (stamina < 25 || dodging || !motor || !motor->canControl) co_return;
  if (useMotivar) {
    auto* anim = getComponent<PlayerMotivarAnimationC>();
    if (!anim && mainModel) anim = mainModel->getComponent<PlayerMotivarAnimationC>();
    if (anim) anim->AttackAnimation(clip);
  } else if (mainModel) {
    if (auto* legacy = mainModel->getComponent<Animation>()) {
      if (AnimationState* s = legacy->state(clip)) s->layer = 18;
      legacy->Play(clip);
    }
  }
  dodging = true;
  stamina -= float(dodgeRollSetting.staminaUse);
  motor->canControl = false;
  co_await seconds(0.5);
  // Recovery is asked for here but held back by dodging until the flag clears below; the zeroed
  // timer then makes it wait the whole staminaRecover.
  recover = true;
  if (motor) motor->canControl = true;
  dodging = false;
  recoverStamina = 0;
}

}  // namespace sx
