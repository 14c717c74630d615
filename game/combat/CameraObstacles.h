#pragma once
// What a camera must never enter, and how far it can go before it would. Solid colliders that
// stand (no body, or a kinematic one: buildings, vehicles, walls, the play area's edges) are
// obstacles; characters, triggers, bodies that fly about and street furniture, which is small
// and breaks, are not. A collider tagged "Wall" always is.
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace sx {

class PhysicsWorld;

struct CameraObstacles {
  bool blocks(const Collider& c) const;

  // How far a sphere of `radius` goes from `from` along the unit direction `dir`, at most
  // `reach`, before it touches an obstacle; `hit` gets the obstacle when there is one.
  float clearDistance(PhysicsWorld& world, Vector3 from, Vector3 dir, float reach, float radius, RaycastHit* hit = nullptr);

  // Whether the point lies inside (or within `radius` of) an obstacle.
  bool inside(PhysicsWorld& world, Vector3 p, float radius = 0.01f);

  // The distance a camera stands at: `current` drops to `wanted` at once (below 0 it is not
  // placed yet) and climbs back toward it by `speed` (share of the gap per second).
  static float ease(float& current, float wanted, float dt, float speed);

private:
  std::vector<RaycastHit> rays_;
  std::vector<Collider*> touching_;
};

}  // namespace sx
