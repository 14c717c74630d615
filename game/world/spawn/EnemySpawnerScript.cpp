/*
 * Spawns a batch of kBatch enemies near the player, one after another. Start launches a single
 * routine that uses the first entry of enemyToSpawn; each round picks a place and a template,
 * waits the delay and then creates the enemy. DetectGround lowers the chosen place onto whatever
 * lies below it.
 */
#include "game/world/spawn/EnemySpawnerScript.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/Context.h"

namespace sx {
SX_COMPONENT(EnemySpawnerScript);

void EnemySpawnerScript::validate(const EnemySpawnerScript& c, LoadContext& ctx) {
  LoadContext::Scope list(ctx, "enemyToSpawn");
  for (size_t i = 0; i < c.enemyToSpawn.size(); ++i) {
    LoadContext::Scope at(ctx, i);
    const EnemyData& e = c.enemyToSpawn[i];
    // A small or negative Radius passes, because spawnEnemy raises it to kMinOffset.
    if (!std::isfinite(e.Radius) || e.Radius > 1e6f) {
      LoadContext::Scope s(ctx, "Radius");
      ctx.failMessage("must be a finite distance in units");
    }
    if (!std::isfinite(e.delay) || e.delay < 0) {
      LoadContext::Scope s(ctx, "delay");
      ctx.failMessage("must be a number of seconds, 0 or more");
    }
  }
}

void EnemySpawnerScript::Start() {
  if (!Player) Player = engine().findWithTag("Player");
  startRoutine(spawnEnemy());
}

Routine EnemySpawnerScript::spawnEnemy() {
  Log& log = engine().log();
  if (enemyToSpawn.empty() || enemyToSpawn.front().Enemies.empty()) {
    log.warning("Please assign Enemies to spawn in EnemySpawnerScript", gameObject()->logPath());
    co_return;
  }
  const EnemyData e = enemyToSpawn.front();  // a copy: the routine outlives any one frame
  float radius = e.Radius;
  if (radius < kMinOffset) {
    log.warning("EnemySpawnerScript Radius is below 50; spawning 50 units off", gameObject()->logPath());
    radius = kMinOffset;
  }
  Random& random = engine().random();
  for (int spawned = 0; spawned < kBatch; ++spawned) {
    // Tested every round, since the player can disappear during the wait.
    if (!Player) {
      log.warning("Please assign Player to EnemySpawnerScript", gameObject()->logPath());
      co_return;
    }
    // Both offsets are positive, so enemies appear on the +x, +z side of the player; at a radius
    // of 50 each offset is 50, about 71 units away on the flat.
    float dx = random.range(kMinOffset, radius), dz = random.range(kMinOffset, radius);
    // The place is fixed before the wait, so it does not follow a player who moves during the
    // delay.
    Vector3 at = DetectGround(Player->transform()->position() + Vector3(dx, kDropHeight, dz));
    // Every template can come up, the last one too.
    Template chosen = e.Enemies[size_t(random.range(0, int(e.Enemies.size())))];
    co_await seconds(e.delay);
    // An empty template still uses up its turn and its delay.
    if (chosen) engine().instantiate(chosen, at, chosen->transform()->rotation());
  }
}

Vector3 EnemySpawnerScript::DetectGround(Vector3 position) {
  QueryFilter filter;
  filter.layerMask = ~(1u << 2);  // "Ignore Raycast"
  if (auto hit = engine().physics().raycast(position, Vector3(0, -1, 0), kGroundSearch, filter)) return hit->point;
  // With no ground in reach the raised start point is returned, so the enemy appears kDropHeight
  // above the player's height.
  return position;
}

}  // namespace sx
