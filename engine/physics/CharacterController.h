#pragma once
// An upright capsule moved only by Move: collide and slide along walls, step up small ledges,
// walk up slopes up to slopeLimit and stand still on them, never pass through walls however fast
// it goes, and get pushed out when it starts inside something. It is a collider: it blocks
// bodies, rays and other controllers, and sets off triggers.
//
// Each surface a Move runs into is reported to the object's components through
// OnControllerColliderHit, after the next physics step with the other physics callbacks.
//
// Scene fields: "center" [0,1,0] (feet at the object's origin), "height" 2, "radius" 0.5,
//   "slopeLimit" 45 (degrees), "stepOffset" 0.3, "skinWidth" 0.08, "minMoveDistance" 0.001.
// The capsule keeps a gap of skinWidth / 8 to what it touches; a surface within skinWidth / 2
// below counts as ground.
#include <array>
#include <span>

#include "engine/physics/Collider.h"

class btCollisionShape;

namespace sx {

class CharacterController final : public Collider {
public:
  float height = 2.0f;
  float radius = 0.5f;
  float slopeLimit = 45.0f;
  float stepOffset = 0.3f;
  float skinWidth = 0.08f;
  float minMoveDistance = 0.001f;

  CharacterController();
  static void describe(Describe<CharacterController>& d);
  static void validate(const CharacterController& c, LoadContext& ctx);

  // Moves by `motion` (world units) as far as the world allows. A disabled controller does nothing.
  CollisionFlags Move(Vector3 motion);
  // Walks at `speed` units per second (y ignored), falling under gravity; true when grounded.
  bool SimpleMove(Vector3 speed);

  bool isGrounded() const { return has(flags_, CollisionFlags::Below); }
  // Ground with this normal can be walked up and stood on (no steeper than slopeLimit); what a
  // motor calls too steep to climb is exactly what this refuses.
  bool walkable(Vector3 normal) const;
  CollisionFlags collisionFlags() const { return flags_; }
  // How fast the last Move actually went.
  Vector3 velocity() const { return velocity_; }
  // The surfaces the last Move ran into, at once (OnControllerColliderHit brings the same
  // hits after the next physics step). Valid until the next Move.
  std::span<const ControllerColliderHit> lastMoveHits() const { return {lastHits_.data(), size_t(lastHitCount_)}; }

protected:
  std::unique_ptr<btCollisionShape> makeShape(Vector3 scale, bool convex) override;
  int shapeParams(float* out) const override;

private:
  friend class PhysicsWorld;
  struct Sweep;
  struct MoveState;

  float scaledRadius() const;
  float scaledHalfHeight() const;  // centre to the tip of a cap
  float gap() const;
  Sweep sweep(Vector3 from, Vector3 to) const;
  // Walkable ground, or the edge of something with a walkable top no higher than maxTop.
  bool standable(const Sweep& s, Vector3 centre, float maxTop) const;
  bool recover(Vector3& centre);
  Vector3 slide(Vector3 centre, Vector3 motion, MoveState& st, bool horizontal);
  Vector3 moveVertical(Vector3 centre, float dy, float snap, MoveState& st);

  CollisionFlags flags_ = CollisionFlags::None;
  std::array<ControllerColliderHit, 8> lastHits_{};
  int lastHitCount_ = 0;
  Vector3 velocity_;
  float fallSpeed_ = 0;
  bool needsRecover_ = true;
};

}  // namespace sx
