/*
 * Picks the closest target whose solid collider touches a search sphere. The first nearest call of
 * a frame fills targets_ through gather, and later calls reuse it while frame_ matches. Membership
 * is fixed at that moment, but activity, colliders and positions are read anew in each search.
 */
#include "game/world/ai/TargetIndex.h"

#include <algorithm>
#include <chrono>

#include "engine/physics/Collider.h"

namespace sx {

namespace {
// Squared distance from a point to a box; 0 inside.
float sqrDistance(const Aabb& b, Vector3 p) {
  // Clamping gives the box's closest point: for x from 0 to 2 and p.x of 5 it is 2, which adds 9
  // to the squared distance.
  Vector3 q{std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), std::clamp(p.z, b.min.z, b.max.z)};
  return (q - p).sqrMagnitude();
}
}  // namespace

TargetIndex& TargetIndex::of(Engine& engine) {
  if (TargetIndex* t = engine.module<TargetIndex>()) return *t;
  return engine.addModule<TargetIndex>(engine);
}

void TargetIndex::gather() {
  frame_ = engine_.time().frameCount();
  targets_.clear();
  engine_.findSceneObject([this](GameObject& o) {
    if ((o.tag == "Player" || o.tag == "Ally") && o.activeInHierarchy()) targets_.push_back(&o);
    return false;  // walk them all
  });
}

GameObject* TargetIndex::nearest(Vector3 centre, float radius) {
  auto start = std::chrono::steady_clock::now();
  if (frame_ != engine_.time().frameCount()) gather();
  GameObject* best = nullptr;
  float bestSq = 0;
  const float r2 = radius * radius;
  for (GameObject* o : targets_) {
    // The object may have been switched off or queued for destruction since the gather.
    if (o->destroyQueued() || !o->activeInHierarchy()) continue;
    scratch_.clear();
    o->getComponents(scratch_);
    bool reaches = false;
    for (Collider* c : scratch_) {
      if (c->isTrigger || !c->isActiveAndEnabled()) continue;
      Aabb b = c->bounds();
      // A collider not yet in the world has no bounds: its object's place stands in.
      if (b.min == b.max) b.min = b.max = c->transform()->position();
      if (sqrDistance(b, centre) <= r2) {
        reaches = true;
        break;
      }
    }
    scratch_.clear();
    if (!reaches) continue;
    // Colliders decide who qualifies, object positions decide who wins: a target centred 7 away
    // that reaches into a radius of 5 loses to a qualifying one centred 6 away.
    float sq = (o->transform()->position() - centre).sqrMagnitude();
    if (!best || sq < bestSq) {
      best = o;
      bestSq = sq;
    }
  }
  searchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ++searches;
  return best;
}

}  // namespace sx
