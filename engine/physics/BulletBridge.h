#pragma once
// Inside the physics layer only: conversions between engine and Bullet values, and the
// broadphase categories that decide which kinds of objects are ever paired.
// Both sides use the same numbers for the same rotation, so conversion is a plain copy.
#include <btBulletDynamicsCommon.h>

#include "engine/math/Math.h"

namespace sx::phys {

inline btVector3 toBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform toBt(Vector3 p, Quaternion q) { return btTransform(toBt(q), toBt(p)); }
inline Vector3 toSx(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline Quaternion toSx(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }

inline bool finite(Vector3 v) { return v.isFinite(); }
inline bool finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// Marks Bullet objects that belong to a PhysicsWorld (user index), and what they are (index 2).
inline constexpr int kTag = 0x53584F42;
inline constexpr int kKindCollider = 1;
inline constexpr int kKindBody = 2;

// Broadphase categories. Pairs only form where something can happen: a dynamic body with
// anything, a trigger with anything that has a body or is a controller. Static and kinematic
// things never pair with each other, nor controllers with static geometry (controllers sweep).
enum Category : int {
  CatStatic = 1 << 0,         // solid collider without a body (static or moved by its transform)
  CatStaticTrigger = 1 << 1,  // trigger without a body
  CatDynamic = 1 << 2,
  CatKinematic = 1 << 3,
  CatBodyTrigger = 1 << 4,  // trigger on an object with a body
  CatController = 1 << 5,
};
inline constexpr int kAllCategories = 0x3f;

inline int maskFor(int category) {
  switch (category) {
    case CatStatic: return CatDynamic | CatBodyTrigger;
    case CatStaticTrigger: return CatDynamic | CatKinematic | CatBodyTrigger | CatController;
    case CatKinematic: return CatDynamic | CatStaticTrigger | CatBodyTrigger;
    case CatController: return CatDynamic | CatStaticTrigger | CatBodyTrigger;
    default: return kAllCategories;  // dynamic bodies and body triggers
  }
}

}  // namespace sx::phys
