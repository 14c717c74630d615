#pragma once
// Plain values the physics layer hands to game code: query filters and hits, collision and
// controller-hit reports, force modes and controller flags.
#include <limits>

#include "engine/math/Math.h"
#include "engine/math/Matrix.h"

namespace sx {

class Collider;
class Rigidbody;
class CharacterController;
class GameObject;
class Transform;

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

// What a query looks at: one bit per layer (all by default); triggers only when asked.
struct QueryFilter {
  unsigned layerMask = ~0u;
  bool hitTriggers = false;
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
};

// Axis-aligned box in world space.
struct Aabb {
  Vector3 min, max;
  Vector3 center() const { return (min + max) * 0.5f; }
  Vector3 extents() const { return (max - min) * 0.5f; }
  Vector3 size() const { return max - min; }
  bool contains(Vector3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
};

// Sent to both objects when two colliders begin touching (at least one on a moving body).
// Everything is seen from the receiver: `collider` is the other one.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // the other collider's object
  Transform* transform = nullptr;
  Rigidbody* rigidbody = nullptr;     // the other's body, may be null
  Collider* thisCollider = nullptr;  // the receiver's own collider
  Vector3 point;                     // a contact point in world space
  Vector3 normal;                    // points from the other collider toward the receiver
  Vector3 relativeVelocity;          // the other's velocity minus the receiver's, at first touch
};

// Sent to the controller's object for each surface a Move ran into.
struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vector3 point;
  Vector3 normal;
  Vector3 moveDirection;  // direction of the whole Move
  float moveLength = 0;   // how far the Move had gone when it hit
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Bits; test with has(flags, CollisionFlags::Below).
enum class CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) { return CollisionFlags(unsigned(a) | unsigned(b)); }
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) { return CollisionFlags(unsigned(a) & unsigned(b)); }
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool has(CollisionFlags f, CollisionFlags bit) { return (unsigned(f) & unsigned(bit)) != 0; }

// Per-axis freezes of a body, as bits.
enum RigidbodyConstraints : unsigned {
  ConstraintsNone = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(unsigned(a) | unsigned(b));
}

}  // namespace sx
