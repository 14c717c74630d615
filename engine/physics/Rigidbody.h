#pragma once
// A body moved by the physics world. Its shape is made of the non-trigger colliders on its object
// and children (those without a nearer body). A dynamic body writes its pose to the transform
// after every step; a kinematic one follows its transform, or MovePosition/MoveRotation, and
// pushes dynamic bodies out of the way. isKinematic and the other fields can change at any time.
//
// Scene fields: "mass" 1, "drag" 0, "angularDrag" 0.05, "useGravity" true, "isKinematic" false,
//   "constraints" (a number, a name or a list of names: "FreezePositionX", ..., "FreezeRotation",
//   "FreezeAll"), "collisionDetectionMode" ("Discrete", "Continuous", "ContinuousDynamic",
//   "ContinuousSpeculative"; any continuous mode sweeps fast single-shape bodies).
// Non-finite positions, forces and velocities are refused with a log line; the body stays.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsTypes.h"

class btRigidBody;
class btCompoundShape;
class btCollisionShape;

namespace sx {

class PhysicsWorld;

class Rigidbody final : public Behaviour {
public:
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = ConstraintsNone;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

  Rigidbody();
  ~Rigidbody() override;
  static void describe(Describe<Rigidbody>& d);
  static void validate(const Rigidbody& b, LoadContext& ctx);

  Vector3 velocity() const;
  void setVelocity(Vector3 v);
  Vector3 angularVelocity() const;  // radians per second
  void setAngularVelocity(Vector3 w);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // A push away from `position` fading to nothing at `radius`; upwardsModifier lifts the push
  // as if the explosion were that far below.
  void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // Moves a kinematic body at the next step, pushing what is in the way; a dynamic one jumps.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  Vector3 position() const;  // of the transform it drives
  Quaternion rotation() const;
  Vector3 worldCenterOfMass() const;

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  bool inWorld() const { return world_ != nullptr; }
  const std::vector<Collider*>& colliders() const { return attached_; }

  void OnEnable() override;
  void OnDisable() override;

private:
  friend class PhysicsWorld;
  friend class Collider;
  struct Applied {
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = false, isKinematic = false;
    unsigned constraints = ~0u;
    CollisionDetectionMode mode = CollisionDetectionMode::Discrete;
    bool operator==(const Applied&) const = default;
  };

  bool refuse(bool ok, const char* what) const;
  void refresh();  // applies changed fields
  void applyParams(bool readd);
  void rebuildShape();
  void clearCompound();  // drops every reference to collider shapes
  void attach(Collider* c);
  void detach(Collider* c, bool quiet);
  Collider* colliderAt(int childIndex) const;
  bool dynamic() const { return !applied_.isKinematic; }
  float activeMass() const;
  void placeBody(Vector3 pos, Quaternion rot);
  void syncFromTransform();
  void writeToTransform();

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCompoundShape> compound_;
  // Kept from the last time in the world, so switching the body off and on again reuses them.
  std::unique_ptr<btRigidBody> keptBody_;
  std::unique_ptr<btCompoundShape> keptCompound_;
  std::vector<Collider*> attached_;
  std::vector<Collider*> children_;  // attached colliders with a shape, in child order
  bool compoundUsed_ = false;
  bool shapeDirty_ = false;
  bool inBullet_ = false;
  bool wasActive_ = false;
  uint32_t serial_ = 0;
  size_t slot_ = 0;
  uint32_t version_ = ~0u;
  Vector3 com_;  // centre of mass in the body's (rotated, unscaled) frame
  Applied applied_;
  bool hasTargetPos_ = false, hasTargetRot_ = false;
  Vector3 targetPos_;
  Quaternion targetRot_;
};

// Constraints in scene files: a number, one name or a list of names.
template <>
struct Codec<RigidbodyConstraints, void> : PlainCodec<RigidbodyConstraints> {
  static void load(const Json& j, RigidbodyConstraints& out, LoadContext& ctx);
  static Json save(RigidbodyConstraints v, const SaveContext&);
};

}  // namespace sx

SX_ENUM(sx::CollisionDetectionMode, "Discrete", "Continuous", "ContinuousDynamic", "ContinuousSpeculative");
