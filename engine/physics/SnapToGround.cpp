#include "engine/physics/SnapToGround.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"

namespace sx {

namespace {

bool inside(const Transform* t, const Transform* root) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
}

}  // namespace

std::optional<RaycastHit> staticGroundBelow(PhysicsWorld& world, Vector3 from, float distance, const Transform* self) {
  static thread_local std::vector<RaycastHit> hits;
  world.raycastAll(from, Vector3(0, -1, 0), distance, {}, hits);
  for (const RaycastHit& h : hits) {
    if (h.rigidbody || !h.collider || dynamic_cast<CharacterController*>(h.collider)) continue;
    if (self && inside(h.transform, self)) continue;
    return h;
  }
  return std::nullopt;
}

void SnapToGround::describe(Describe<SnapToGround>& d) { d.SX_FIELD(offset).op("Snap", &SnapToGround::Snap); }

void SnapToGround::Awake() { startBeforeOthers(); }

void SnapToGround::Start() { Snap(); }

bool SnapToGround::Snap() {
  Transform* own = transform();
  Vector3 at = own->position();
  if (!at.isFinite()) return false;
  auto ground = staticGroundBelow(engine().physics(), at + Vector3::up() * kCastHeight, kCastHeight + kCastDepth, own);
  if (!ground) return false;
  float y = ground->point.y + offset;
  if (auto* cc = gameObject()->getComponent<CharacterController>()) {
    // The capsule's lower sphere rests on the ground along its normal, a hair above it.
    Vector3 s = own->lossyScale();
    float sy = std::fabs(s.y);
    float r = cc->radius * std::max(std::fabs(s.x), std::fabs(s.z));
    float half = std::max(cc->height * sy * 0.5f, r);
    float sphereFromPivot = cc->center.y * sy - half + r;
    // Where a ball of the capsule's radius dropped onto that ground comes to rest; the slope
    // under the ray tells it when something else is in the way.
    float up = std::max(ground->normal.y, 0.2f);
    float sphereAt = ground->point.y + r / up;
    Vector3 from{at.x, ground->point.y + r + kCastHeight * 0.1f, at.z};
    QueryFilter onItsLayer{1u << unsigned(ground->gameObject->layer & 31)};
    if (auto ball = engine().physics().sphereCast(from, r, Vector3(0, -1, 0), kCastHeight, onItsLayer);
        ball && ball->collider == ground->collider)
      sphereAt = from.y - ball->distance;
    y = std::max(y, sphereAt + cc->skinWidth * 0.125f - sphereFromPivot);
  }
  own->setPosition({at.x, y, at.z});
  return true;
}

SX_COMPONENT(SnapToGround);

}  // namespace sx
