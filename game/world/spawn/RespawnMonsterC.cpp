/*
 * Start hands the whole sequence to the Delay routine, which chooses a tagged point at random,
 * waits, makes the copy and then schedules the removal of its own object. That removal comes on
 * every path, with or without a copy.
 */
#include "game/world/spawn/RespawnMonsterC.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/reflect/Context.h"

namespace sx {
SX_COMPONENT(RespawnMonsterC);

void RespawnMonsterC::validate(const RespawnMonsterC& c, LoadContext& ctx) {
  if (!std::isfinite(c.delay) || c.delay < 0) {
    LoadContext::Scope s(ctx, "delay");
    ctx.failMessage("must be a number of seconds, 0 or more");
  }
  if (!std::isfinite(c.randomPoint) || c.randomPoint < 0 || c.randomPoint > 1e6f) {
    LoadContext::Scope s(ctx, "randomPoint");
    ctx.failMessage("must be a distance in units, 0 or more");
  }
}

void RespawnMonsterC::Start() { startRoutine(Delay()); }

Routine RespawnMonsterC::Delay() {
  std::vector<GameObject*> points = engine().findGameObjectsWithTag(pointName);
  if (points.empty()) {
    // No point means no wait either: with the default delay the object goes after 2.5 s, against
    // 1.5 + 1.5 = 3 s on the usual path.
    engine().destroy(gameObject(), delay + 1);
    co_return;
  }
  // Chosen before the wait and held as a Ref, so a point that is gone by the time the routine
  // resumes is skipped below.
  Ref<GameObject> point = points[size_t(engine().random().range(0, int(points.size())))];
  co_await seconds(kWait);
  if (!enemy) {
    engine().log().warning("Please assign enemy to RespawnMonsterC", gameObject()->logPath());
  } else if (point) {
    Random& random = engine().random();
    // Both offsets run from 0 up, so the copy lands on the +x, +z side of the point, at the
    // point's own height.
    Vector3 offset(random.range(0.0f, randomPoint), 0, random.range(0.0f, randomPoint));
    Transform* at = point->transform();
    if (Ref<GameObject> made = engine().instantiate(enemy, at->position() + offset, at->rotation())) made->name = enemy->name;
  }
  engine().destroy(gameObject(), delay);
}

}  // namespace sx
