#include "game/combat/CameraObstacles.h"

#include <algorithm>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace sx {

bool CameraObstacles::blocks(const Collider& c) const {
  if (c.isTrigger) return false;
  const GameObject* go = c.gameObject();
  if (go->compareTag("Wall")) return true;
  if (dynamic_cast<const CharacterController*>(&c)) return false;
  if (const Rigidbody* body = c.attachedRigidbody(); body && !body->isKinematic) return false;
  for (const char* moving : {"Props", "Player", "Enemy", "Ally", "insect"})
    if (go->compareTag(moving)) return false;
  return true;
}

float CameraObstacles::clearDistance(PhysicsWorld& world, Vector3 from, Vector3 dir, float reach, float radius, RaycastHit* hit) {
  float clear = reach;
  const RaycastHit* nearest = nullptr;
  RaycastHit swept;
  // The sphere first. What it meets that does not count is stepped into: a sweep does not see
  // what it starts inside, so the next one goes on past it.
  float travelled = 0;
  for (int tries = 0; tries < 8 && travelled < reach; ++tries) {
    auto h = world.sphereCast(from + dir * travelled, radius, dir, reach - travelled);
    if (!h) break;
    if (blocks(*h->collider)) {
      clear = travelled + h->distance;
      swept = *h;
      nearest = &swept;
      break;
    }
    travelled += h->distance + 0.01f;
  }
  // Then the line itself: it finds a surface the sphere already touched at the start, as when
  // the pivot stands closer than `radius` to a wall.
  world.raycastAll(from, dir, clear, {}, rays_);
  for (const RaycastHit& r : rays_) {
    if (!blocks(*r.collider)) continue;
    if (r.distance - radius < clear) {
      clear = r.distance - radius;
      nearest = &r;
    }
    break;
  }
  if (hit) *hit = nearest ? *nearest : RaycastHit{};
  return std::max(0.0f, clear);
}

float CameraObstacles::ease(float& current, float wanted, float dt, float speed) {
  if (current < 0 || wanted <= current) current = wanted;
  else current = std::min(wanted, current + (wanted - current) * std::min(1.0f, speed * dt) + 1e-3f);
  return current;
}

bool CameraObstacles::inside(PhysicsWorld& world, Vector3 p, float radius) {
  world.overlapSphere(p, radius, {}, touching_);
  return std::any_of(touching_.begin(), touching_.end(), [this](const Collider* c) { return c && blocks(*c); });
}

}  // namespace sx
