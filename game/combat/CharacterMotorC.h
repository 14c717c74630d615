#pragma once
// Moves a character that stands in a CharacterController: its driver writes a wanted direction
// and the jump button every frame, and the motor turns them into velocity under speed and
// acceleration limits, gravity and the jump rules. It follows slopes, slides down ground that is
// too steep, rides moving platforms and tells the object's components "OnJump", "OnFall",
// "OnLand" (and "PlayLandingAnim" when asked) as they happen. Speeds are units per second,
// accelerations units per second squared, heights units.
#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace sx {
class CharacterController;
// What happens to a platform's velocity when the character leaves it.
enum class MovementTransferOnJump { None, InitTransfer, PermaTransfer, PermaLocked };
}  // namespace sx

SX_ENUM(sx::MovementTransferOnJump, "None", "InitTransfer", "PermaTransfer", "PermaLocked");

namespace sx {

// A curve of straight segments between keys, held flat past the first and last key.
struct CurveKey {
  float time = 0;
  float value = 0;
  static void describe(Describe<CurveKey>& d) { d.SX_FIELD(time).SX_FIELD(value); }
};

struct FloatCurve {
  std::vector<CurveKey> keys;
  float Evaluate(float t) const;
  static void describe(Describe<FloatCurve>& d) { d.SX_FIELD(keys); }
};

struct CharacterMotorMovement {
  float maxForwardSpeed = 6;
  float maxSidewaysSpeed = 6;
  float maxBackwardsSpeed = 6;
  // Speed factor over the slope walked, in degrees (up is positive).
  FloatCurve slopeSpeedMultiplier{{{-90, 1}, {0, 1}, {90, 0}}};
  float maxGroundAcceleration = 30;
  float maxAirAcceleration = 20;
  float gravity = 10;
  float maxFallSpeed = 20;
  CollisionFlags collisionFlags = CollisionFlags::None;  // of the last move
  Vector3 velocity;
  Vector3 frameVelocity;  // carried from a platform that was left
  Vector3 hitPoint;
  Vector3 lastHitPoint{std::numeric_limits<float>::infinity(), 0, 0};

  static void describe(Describe<CharacterMotorMovement>& d) {
    d.SX_FIELD(maxForwardSpeed)
        .SX_FIELD(maxSidewaysSpeed)
        .SX_FIELD(maxBackwardsSpeed)
        .SX_FIELD(slopeSpeedMultiplier)
        .SX_FIELD(maxGroundAcceleration)
        .SX_FIELD(maxAirAcceleration)
        .SX_FIELD(gravity)
        .SX_FIELD(maxFallSpeed)
        .SX_FIELD(velocity)
        .SX_FIELD(frameVelocity)
        .SX_FIELD(hitPoint);
  }
};

struct CharacterMotorJumping {
  bool enabled = true;
  float baseHeight = 1.0f;   // reached with a tap of the button
  float extraHeight = 4.1f;  // added while the button is held
  float perpAmount = 0;          // how far a jump leans toward the ground normal (0 = straight up)
  float steepPerpAmount = 0.5f;  // the same on ground too steep to stand on
  bool jumping = false;
  bool holdingJumpButton = false;
  float lastStartTime = 0;
  float lastButtonDownTime = -100;
  Vector3 jumpDir = Vector3::up();

  static void describe(Describe<CharacterMotorJumping>& d) {
    d.SX_FIELD(enabled)
        .SX_FIELD(baseHeight)
        .SX_FIELD(extraHeight)
        .SX_FIELD(perpAmount)
        .SX_FIELD(steepPerpAmount)
        .SX_FIELD(jumping)
        .SX_FIELD(holdingJumpButton)
        .SX_FIELD(lastStartTime)
        .SX_FIELD(lastButtonDownTime)
        .SX_FIELD(jumpDir);
  }
};

struct CharacterMotorMovingPlatform {
  bool enabled = true;
  MovementTransferOnJump movementTransfer = MovementTransferOnJump::PermaTransfer;
  Ref<Transform> hitPlatform;     // stood on during the last move
  Ref<Transform> activePlatform;  // ridden
  Vector3 activeLocalPoint, activeGlobalPoint;
  Quaternion activeLocalRotation, activeGlobalRotation;
  Vector3 platformVelocity;  // of the contact point, units per second
  Vector3 lastPlatformPosition;
  Quaternion lastPlatformRotation;
  bool newPlatform = false;

  static void describe(Describe<CharacterMotorMovingPlatform>& d) {
    d.SX_FIELD(enabled).SX_FIELD(movementTransfer).SX_FIELD(activePlatform).SX_FIELD(platformVelocity);
  }
};

struct CharacterMotorSliding {
  bool enabled = true;
  float slidingSpeed = 15;
  float sidewaysControl = 1;  // share of the sideways input kept while sliding
  float speedControl = 0.4f;  // share of the input along the slide kept while sliding

  static void describe(Describe<CharacterMotorSliding>& d) {
    d.SX_FIELD(enabled).SX_FIELD(slidingSpeed).SX_FIELD(sidewaysControl).SX_FIELD(speedControl);
  }
};

class CharacterMotorC : public Behaviour {
public:
  bool canControl = true;
  float limitVelocityY = 5;  // cap on the upward speed in the air
  bool bounce = false;
  float boucingForce = 5, backForce = 5;  // up and back speeds of a bounce
  bool freezeGravity = false;             // no gravity and no jumping while set
  bool stability = false;                 // refuses bounces
  bool playerLandingAnim = false;
  bool useFixedUpdate = true;  // step with physics (true) or once a frame
  Vector3 inputMoveDirection;  // world space, length 0 to 1
  bool inputJump = false;
  CharacterMotorMovement movement;
  CharacterMotorJumping jumping;
  CharacterMotorMovingPlatform movingPlatform;
  CharacterMotorSliding sliding;
  bool grounded = true;
  Vector3 groundNormal, lastGroundNormal;
  Ref<Transform> tr;
  Ref<CharacterController> controller;

  static void describe(Describe<CharacterMotorC>& d);
  static void validate(const CharacterMotorC& c, LoadContext& ctx);

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;

  bool IsJumping() const { return jumping.jumping; }
  bool IsSliding() const;
  bool IsTouchingCeiling() const { return has(movement.collisionFlags, CollisionFlags::Above); }
  bool IsGrounded() const { return grounded; }
  bool TooSteep() const;
  Vector3 GetDirection() const { return inputMoveDirection; }
  float MaxSpeedInDirection(Vector3 desiredMovementDirection) const;
  void SetControllable(bool on) { canControl = on; }
  void SetVelocity(Vector3 velocity);
  // Throws the character up and back for `seconds` unless `stability` is set.
  Routine Bounce(float seconds);

  // One step of `dt` seconds; the physics step or the frame update calls it.
  void step(float dt);

private:
  bool findParts();
  void updatePlatform(float dt);
  bool moveWithPlatform() const;
  Vector3 applyInputVelocityChange(Vector3 v, float dt);
  Vector3 applyGravityAndJumping(Vector3 v, float dt);
  void readHits();
  float jumpSpeed() const;
  float tooSteepCos() const;

  bool subtractPlatformVelocity_ = false;
  float bounceUp_ = 0, bounceBack_ = 0;
  bool warned_ = false;
};

}  // namespace sx
