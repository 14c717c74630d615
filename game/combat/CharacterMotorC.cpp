/*
 * Moves a character by walking, sliding, jumping, falling and riding platforms. Each step builds a
 * velocity from input, then gravity and jumping, hands the offset to the CharacterController, and
 * derives from the contacts and the distance really covered what the next step starts with.
 * Platform speed is measured in FixedUpdate, even when the step itself runs in Update. The state
 * that links steps is movement.velocity, grounded, the ground normals and the platform anchor, so
 * the order inside step matters. While bounce is set, Update moves the controller directly.
 */
#include "game/combat/CharacterMotorC.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"

namespace sx {
SX_COMPONENT(CharacterMotorC);

// Straight lines between keys, held flat outside them, and 1 with no keys. With keys (0, 1) and
// (90, 0), t = 45 gives 0.5.
float FloatCurve::Evaluate(float t) const {
  if (keys.empty()) return 1;
  if (!(t > keys.front().time)) return keys.front().value;  // also NaN
  for (size_t i = 1; i < keys.size(); ++i) {
    const CurveKey& a = keys[i - 1];
    const CurveKey& b = keys[i];
    if (t <= b.time) {
      float span = b.time - a.time;
      return span > 0 ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
    }
  }
  return keys.back().value;
}

void CharacterMotorC::describe(Describe<CharacterMotorC>& d) {
  d.SX_FIELD(canControl)
      .SX_FIELD(limitVelocityY)
      .SX_FIELD(bounce)
      .SX_FIELD(boucingForce)
      .SX_FIELD(backForce)
      .SX_FIELD(freezeGravity)
      .SX_FIELD(stability)
      .SX_FIELD(playerLandingAnim)
      .SX_FIELD(useFixedUpdate)
      .SX_FIELD(inputMoveDirection)
      .SX_FIELD(inputJump)
      .SX_FIELD(movement)
      .SX_FIELD(jumping)
      .SX_FIELD(movingPlatform)
      .SX_FIELD(sliding)
      .SX_FIELD(grounded)
      .SX_FIELD(groundNormal)
      .SX_FIELD(lastGroundNormal)
      .SX_OP(SetControllable)
      .SX_OP(SetVelocity)
      .SX_OP(Bounce);
}

// A limit that is negative, or NaN, which also fails v >= 0, is reported under its record and
// field.
void CharacterMotorC::validate(const CharacterMotorC& c, LoadContext& ctx) {
  auto atLeastZero = [&](float v, const char* record, const char* field) {
    if (v >= 0) return;
    LoadContext::Scope r(ctx, record);
    LoadContext::Scope f(ctx, field);
    ctx.failMessage("must not be negative");
  };
  const CharacterMotorMovement& m = c.movement;
  atLeastZero(m.maxForwardSpeed, "movement", "maxForwardSpeed");
  atLeastZero(m.maxSidewaysSpeed, "movement", "maxSidewaysSpeed");
  atLeastZero(m.maxBackwardsSpeed, "movement", "maxBackwardsSpeed");
  atLeastZero(m.maxGroundAcceleration, "movement", "maxGroundAcceleration");
  atLeastZero(m.maxAirAcceleration, "movement", "maxAirAcceleration");
  atLeastZero(m.gravity, "movement", "gravity");
  atLeastZero(m.maxFallSpeed, "movement", "maxFallSpeed");
  atLeastZero(c.jumping.baseHeight, "jumping", "baseHeight");
  atLeastZero(c.jumping.extraHeight, "jumping", "extraHeight");
  atLeastZero(c.sliding.slidingSpeed, "sliding", "slidingSpeed");
  const std::vector<CurveKey>& keys = m.slopeSpeedMultiplier.keys;
  // Times must strictly rise, as Evaluate scans the keys in order and takes the first segment that
  // ends at or after t. An empty list passes.
  for (size_t i = 0; i < keys.size(); ++i) {
    if (std::isfinite(keys[i].time) && std::isfinite(keys[i].value) && (i == 0 || keys[i].time > keys[i - 1].time)) continue;
    LoadContext::Scope a(ctx, "movement");
    LoadContext::Scope b(ctx, "slopeSpeedMultiplier");
    LoadContext::Scope k(ctx, "keys");
    LoadContext::Scope n(ctx, i);
    ctx.failMessage("keys need finite values and rising times");
  }
}

void CharacterMotorC::Awake() {
  tr = transform();
  controller = getComponent<CharacterController>();
}

bool CharacterMotorC::findParts() {
  if (!tr) tr = transform();
  if (!controller) controller = getComponent<CharacterController>();
  if (controller) return true;
  if (!warned_) {
    engine().log().warning("Please assign a CharacterController to move this character", gameObject()->logPath());
    warned_ = true;
  }
  return false;
}

void CharacterMotorC::FixedUpdate() {
  if (bounce) return;
  float dt = engine().time().deltaTime();
  updatePlatform(dt);
  if (useFixedUpdate) step(dt);
}

void CharacterMotorC::Update() {
  float dt = engine().time().deltaTime();
  if (bounce && findParts()) {
    bounceUp_ -= 10 * dt;
    bounceBack_ -= 10 * dt;
    controller->Move(tr->transformDirection({0, bounceUp_, -bounceBack_}) * dt);
  }
  if (!useFixedUpdate) step(dt);
}

// A call during a running bounce, or with stability set, ends at once, so durations do not add up.
// The flag stays set until the wait is over.
Routine CharacterMotorC::Bounce(float duration) {
  if (stability || bounce) co_return;
  bounce = true;
  bounceUp_ = boucingForce;
  bounceBack_ = backForce;
  co_await seconds(duration);
  bounce = false;
}

// The measure TooSteep falls back on without a controller: 45 degrees gives a cosine of 0.707, and
// a normal with y at or below that is too steep.
float CharacterMotorC::tooSteepCos() const {
  float limit = controller ? controller->slopeLimit : 45.0f;
  return std::cos(limit * Mathf::Deg2Rad);
}

// The controller's own measure, so that ground right at the slope limit is not walked by the
// controller and slid on by the motor in turns, from one step to the next.
bool CharacterMotorC::TooSteep() const {
  if (controller) return !controller->walkable(groundNormal);
  return groundNormal.y <= tooSteepCos();
}

bool CharacterMotorC::IsSliding() const { return grounded && sliding.enabled && TooSteep(); }

// A base height of 1 under gravity 8 needs sqrt(2 * 1 * 8) = 4 units per second at take-off.
float CharacterMotorC::jumpSpeed() const {
  // From the height to reach and the gravity that slows the rise.
  return std::sqrt(std::max(0.0f, 2 * jumping.baseHeight * movement.gravity));
}

// The top speeds form two half ellipses, ahead and behind, in the character's own axes. With 10
// forward and 5 sideways, the direction (1, 0, 1) gives m = 2, t = (0.89, 0, 0.45) and a speed of
// about 6.3. The length of d does not matter, only its direction.
float CharacterMotorC::MaxSpeedInDirection(Vector3 d) const {
  if (d == Vector3::zero()) return 0;
  float sideways = movement.maxSidewaysSpeed;
  float ahead = d.z > 0 ? movement.maxForwardSpeed : movement.maxBackwardsSpeed;
  // Also keeps m from dividing by zero. With one limit at zero a diagonal gets no speed at all,
  // while the pure open axis keeps its own.
  if (!(sideways > 0 && ahead > 0)) {
    // A limit of zero closes that way entirely.
    if (std::fabs(d.z) < 1e-6f) return std::max(0.0f, sideways);
    if (std::fabs(d.x) < 1e-6f) return std::max(0.0f, ahead);
    return 0;
  }
  float m = ahead / sideways;
  Vector3 t = Vector3{d.x, 0, d.z / m}.normalized();
  return Vector3{t.x, 0, t.z * m}.magnitude() * sideways;
}

void CharacterMotorC::SetVelocity(Vector3 velocity) {
  if (!velocity.isFinite()) return;
  // Must leave the ground state: on the ground the next step would cut any upward speed to zero.
  grounded = false;
  movement.velocity = velocity;
  movement.frameVelocity = {};
  gameObject()->sendMessage("OnExternalVelocity");
}

bool CharacterMotorC::moveWithPlatform() const {
  return movingPlatform.enabled && (grounded || movingPlatform.movementTransfer == MovementTransferOnJump::PermaLocked) &&
         movingPlatform.activePlatform;
}

void CharacterMotorC::updatePlatform(float dt) {
  CharacterMotorMovingPlatform& p = movingPlatform;
  if (!p.enabled) {
    p.platformVelocity = {};
    return;
  }
  if (Transform* platform = p.activePlatform.get()) {
    if (!p.newPlatform && dt > 0) {
      // Where the standing point was with the platform's last pose. Comparing that point, not the
      // platform's centre, includes its turning: 0.1 units in 0.02 s is 5 units per second.
      Vector3 was = p.lastPlatformPosition + p.lastPlatformRotation * Vector3::Scale(platform->lossyScale(), p.activeLocalPoint);
      p.platformVelocity = (platform->transformPoint(p.activeLocalPoint) - was) / dt;
      if (subtractPlatformVelocity_) {
        // Landed on it: from now on the platform carries the character, not its own speed.
        movement.velocity -= p.platformVelocity;
        subtractPlatformVelocity_ = false;
      }
    }
    p.lastPlatformPosition = platform->position();
    p.lastPlatformRotation = platform->rotation();
  } else {
    p.platformVelocity = {};
  }
  p.newPlatform = false;
}

// Moves v toward the velocity the input asks for, by no more than the allowed acceleration. In the
// air the old vertical speed is dropped here and taken up again from movement.velocity by
// applyGravityAndJumping.
Vector3 CharacterMotorC::applyInputVelocityChange(Vector3 v, float dt) {
  if (!canControl) inputMoveDirection = {};
  Vector3 desired;
  if (IsSliding()) {
    // The horizontal part of the ground normal points downhill. Input along it is scaled by
    // speedControl and input across it by sidewaysControl, so the slide stays steerable.
    Vector3 s = Vector3{groundNormal.x, 0, groundNormal.z}.normalized();
    Vector3 along = Vector3::Project(inputMoveDirection, s);
    desired = s + along * sliding.speedControl + (inputMoveDirection - along) * sliding.sidewaysControl;
    desired *= sliding.slidingSpeed;
  } else {
    Vector3 local = tr->inverseTransformDirection(inputMoveDirection);
    float maxSpeed = MaxSpeedInDirection(local);
    if (grounded) {
      // The climb is taken from the last achieved velocity: a normalized y of 0.5 is 30 degrees
      // uphill, a negative one is downhill. The clamp keeps rounding from handing asin a value
      // outside its range, which would give NaN.
      float rise = Mathf::Clamp(movement.velocity.normalized().y, -1.0f, 1.0f);
      maxSpeed *= movement.slopeSpeedMultiplier.Evaluate(std::asin(rise) * Mathf::Rad2Deg);
    }
    desired = tr->transformDirection(local * maxSpeed);
  }
  if (movingPlatform.enabled && movingPlatform.movementTransfer == MovementTransferOnJump::PermaTransfer) {
    desired += movement.frameVelocity;
    desired.y = 0;
  }
  if (grounded) {
    // Along the ground, same speed.
    Vector3 side = Vector3::Cross(Vector3::up(), desired);
    desired = Vector3::Cross(side, groundNormal).normalized() * desired.magnitude();
  } else {
    v.y = 0;
  }
  float maxChange = (grounded ? movement.maxGroundAcceleration : movement.maxAirAcceleration) * dt;
  Vector3 change = desired - v;
  if (change.sqrMagnitude() > maxChange * maxChange) change = change.normalized() * maxChange;
  // Without control a character on the ground is still braked, while in the air it keeps its
  // horizontal speed.
  if (grounded || canControl) v += change;
  if (grounded) v.y = std::min(v.y, 0.0f);
  return v;
}

namespace {
// The direction `t` of the way from unit vector a to unit vector b.
Vector3 slerpDirection(Vector3 a, Vector3 b, float t) {
  if (b.sqrMagnitude() < 1e-8f) return a;
  b = b.normalized();
  float cosAngle = Mathf::Clamp(Vector3::Dot(a, b), -1.0f, 1.0f);
  float angle = std::acos(cosAngle);
  if (angle < 1e-4f) return a;
  float s = std::sin(angle);
  if (s < 1e-4f) return (a * (1 - t) + b * t).normalized();
  return (a * (std::sin((1 - t) * angle) / s) + b * (std::sin(t * angle) / s)).normalized();
}
}  // namespace

Vector3 CharacterMotorC::applyGravityAndJumping(Vector3 v, float dt) {
  if (freezeGravity) return v;
  // Update moves a bouncing character itself, so a step in between adds nothing.
  if (bounce) return {};
  float now = float(engine().time().time());
  CharacterMotorJumping& j = jumping;
  // -100 stands for no press on record. The time is stamped only then, so a button held for longer
  // than 0.2 s before landing does not jump again.
  if (!inputJump || !canControl) {
    j.holdingJumpButton = false;
    j.lastButtonDownTime = -100;
  }
  if (inputJump && j.lastButtonDownTime < 0 && canControl) j.lastButtonDownTime = now;

  if (!grounded) {
    movement.velocity.y = std::min(movement.velocity.y, limitVelocityY);
    v.y = movement.velocity.y - movement.gravity * dt;
    // Holding the button carries the rise on at constant speed until the extra height is used.
    float speed = jumpSpeed();
    // At take-off speed 4 an extraHeight of 2 lasts 0.5 s. Gravity given back along jumpDir
    // cancels what was just applied; on a tilted jump it cancels only part and pushes sideways.
    if (j.jumping && j.holdingJumpButton && speed > 0 && now < j.lastStartTime + j.extraHeight / speed)
      v += j.jumpDir * movement.gravity * dt;
    v.y = std::max(v.y, -movement.maxFallSpeed);
    return v;
  }
  v.y = std::min(0.0f, v.y) - movement.gravity * dt;
  // A press shortly before landing still counts.
  if (j.enabled && canControl && now - j.lastButtonDownTime < 0.2f) {
    grounded = false;
    j.jumping = true;
    j.lastStartTime = now;
    j.lastButtonDownTime = -100;
    j.holdingJumpButton = true;
    // An amount of 0 jumps straight up and 1 along the ground normal; 0.5 on a 40 degree slope
    // leans the jump by 20 degrees.
    j.jumpDir = slerpDirection(Vector3::up(), groundNormal, TooSteep() ? j.steepPerpAmount : j.perpAmount);
    v.y = 0;
    v += j.jumpDir * jumpSpeed();
    if (movingPlatform.enabled && (movingPlatform.movementTransfer == MovementTransferOnJump::InitTransfer ||
                                   movingPlatform.movementTransfer == MovementTransferOnJump::PermaTransfer)) {
      movement.frameVelocity = movingPlatform.platformVelocity;
      v += movingPlatform.platformVelocity;
    }
    gameObject()->sendMessage("OnJump");
  } else {
    j.holdingJumpButton = false;
  }
  return v;
}

// Needs groundNormal cleared beforehand, because each contact competes with the best one so far.
// When none qualifies it stays zero, which step takes as no ground.
void CharacterMotorC::readHits() {
  for (const ControllerColliderHit& hit : controller->lastMoveHits()) {
    // Ground: faces up, more upright than what was found so far, met while moving down.
    if (!(hit.normal.y > 0 && hit.normal.y > groundNormal.y && hit.moveDirection.y < 0)) continue;
    if ((hit.point - movement.lastHitPoint).sqrMagnitude() > 0.001f || lastGroundNormal == Vector3::zero())
      groundNormal = hit.normal;
    else
      groundNormal = lastGroundNormal;  // same contact as last step: keep the normal steady
    movingPlatform.hitPlatform = hit.transform;
    movement.hitPoint = hit.point;
    movement.frameVelocity = {};
  }
}

void CharacterMotorC::step(float dt) {
  // dt must be above zero, as the distance covered is divided by it below.
  if (!findParts() || !(dt > 0)) return;
  if (!inputMoveDirection.isFinite()) inputMoveDirection = {};
  if (!movement.velocity.isFinite()) movement.velocity = {};

  // The order matters: the input part clears the vertical speed in the air and cuts it on the
  // ground, so gravity and the jump have to follow.
  Vector3 velocity = applyInputVelocityChange(movement.velocity, dt);
  velocity = applyGravityAndJumping(velocity, dt);

  CharacterMotorMovingPlatform& p = movingPlatform;
  if (moveWithPlatform()) {
    Transform* platform = p.activePlatform.get();
    Vector3 carried = platform->transformPoint(p.activeLocalPoint) - p.activeGlobalPoint;
    // Made before lastPosition is taken, so the ride does not count as the character's own speed.
    if (carried != Vector3::zero()) controller->Move(carried);
    Quaternion turned = (platform->rotation() * p.activeLocalRotation) * p.activeGlobalRotation.inverse();
    float yaw = turned.eulerAngles().y;
    if (yaw != 0) tr->rotate({0, yaw, 0});
  }

  Vector3 lastPosition = tr->position();
  Vector3 offset = velocity * dt;
  // Read now, as the normal it depends on is cleared before the move.
  const bool slid = IsSliding();
  // Keeps the character on descending ground and steps.
  float pushDown = std::max(controller->stepOffset, Vector3{offset.x, 0, offset.z}.magnitude());
  if (grounded) offset -= Vector3::up() * pushDown;

  p.hitPlatform = nullptr;
  groundNormal = {};
  movement.collisionFlags = controller->Move(offset);
  if (slid) {
    // On ground too steep to stand on, the controller turns the push toward the ground into
    // more sliding down the fall line; the slide goes no further down it than the motor's own
    // velocity takes it. The way back runs along the slope, so the feet stay on it.
    Vector3 n = lastGroundNormal.normalized();
    Vector3 fall = (Vector3::down() - n * Vector3::Dot(Vector3::down(), n)).normalized();
    Vector3 moved = tr->position() - lastPosition;
    float extra = Vector3::Dot(moved - velocity * dt, fall);
    if (extra > 0 && fall.isFinite()) tr->setPosition(tr->position() - fall * extra);
  }
  readHits();
  movement.lastHitPoint = movement.hitPoint;
  lastGroundNormal = groundNormal;

  if (p.enabled && p.hitPlatform && p.activePlatform != p.hitPlatform) {
    p.activePlatform = p.hitPlatform;
    // Starts from the new platform's pose, so the next measurement does not compare with the old
    // platform.
    p.lastPlatformPosition = p.hitPlatform->position();
    p.lastPlatformRotation = p.hitPlatform->rotation();
    p.newPlatform = true;
  }

  // What the move achieved becomes the velocity.
  Vector3 oldHorizontal{velocity.x, 0, velocity.z};
  movement.velocity = (tr->position() - lastPosition) / dt;
  Vector3 newHorizontal{movement.velocity.x, 0, movement.velocity.z};
  // Nothing was asked for, so being shoved aside gives no speed; this also avoids a division by
  // zero.
  if (oldHorizontal == Vector3::zero()) {
    movement.velocity = {0, movement.velocity.y, 0};
  } else {
    // Asked for (4, 0, 0) and blocked to 1, the share is 0.25 and the new speed 1. Sideways
    // deflection is dropped, and the clamp allows neither gain nor reversal.
    float share = Vector3::Dot(newHorizontal, oldHorizontal) / oldHorizontal.sqrMagnitude();
    movement.velocity = oldHorizontal * Mathf::Clamp01(share) + Vector3::up() * movement.velocity.y;
  }
  if (movement.velocity.y < velocity.y - 0.001f) {
    if (movement.velocity.y < 0)
      movement.velocity.y = velocity.y;  // went down further (ground pushed to): not a fall speed
    else
      jumping.holdingJumpButton = false;  // a ceiling stopped the rise
  }

  bool onGround = groundNormal.y > 0.01f;
  bool carries = p.enabled && (p.movementTransfer == MovementTransferOnJump::InitTransfer ||
                               p.movementTransfer == MovementTransferOnJump::PermaTransfer);
  if (grounded && !onGround) {
    grounded = false;
    if (carries) {
      movement.frameVelocity = p.platformVelocity;
      movement.velocity += p.platformVelocity;
    }
    gameObject()->sendMessage("OnFall");
    tr->setPosition(tr->position() + Vector3::up() * pushDown);  // undo the push toward ground that was not there
  } else if (!grounded && onGround) {
    grounded = true;
    jumping.jumping = false;
    // The subtraction waits for updatePlatform, which has yet to measure the new platform's speed.
    if (carries && p.hitPlatform) subtractPlatformVelocity_ = true;
    gameObject()->sendMessage("OnLand");
    if (playerLandingAnim) gameObject()->sendMessage("PlayLandingAnim");
  }

  if (moveWithPlatform()) {
    // Where the feet touch the platform, in its space and in the world.
    CharacterController& c = *controller;
    float feet = c.center.y - c.height * 0.5f + c.radius;
    // The same point and rotation are kept in both spaces; the next step derives from them how far
    // the platform has moved and turned.
    p.activeGlobalPoint = tr->position() + Vector3::up() * feet;
    p.activeLocalPoint = p.activePlatform->inverseTransformPoint(p.activeGlobalPoint);
    p.activeGlobalRotation = tr->rotation();
    p.activeLocalRotation = p.activePlatform->rotation().inverse() * p.activeGlobalRotation;
  }
}

}  // namespace sx
