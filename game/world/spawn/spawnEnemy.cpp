/*
 * A repeating timer calls Spawn, which draws a point and a template, makes the copy as a child of
 * this object and counts it. The count belongs to the instance, but the stop flag it raises is
 * static, so one spawner's limit silences the others too. The timer is not cancelled then: later
 * calls run and return at the flag.
 */
#include "game/world/spawn/spawnEnemy.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Context.h"
#include "game/play/QuestManager.h"

namespace sx {
SX_COMPONENT(spawnEnemy);

namespace {
// Quests in which spawned insects get their body collider switched on.
bool insectsSolid(int quest) { return quest == 20 || quest == 21; }
}  // namespace

void spawnEnemy::validate(const spawnEnemy& c, LoadContext& ctx) {
  // A repeating call every 0 seconds would never let the frame end.
  if (!std::isfinite(c.spawnTime) || c.spawnTime <= 0) {
    LoadContext::Scope s(ctx, "spawnTime");
    ctx.failMessage("must be a number of seconds above 0");
  }
}

void spawnEnemy::Start() {
  questManager = QuestManager::of(engine());
  // A static outlives the scene, so a flag left raised by an earlier run would otherwise keep this
  // one from spawning.
  stopEnemy = false;
  invokeRepeating("Spawn", spawnTime, spawnTime);
}

void spawnEnemy::Spawn() {
  if (enemy.empty() || spawnPoints.empty()) {
    if (!warned_) engine().log().warning("Please assign enemy templates and spawnPoints to spawnEnemy", gameObject()->logPath());
    warned_ = true;
    return;
  }
  Random& random = engine().random();
  size_t point = size_t(random.range(0, int(spawnPoints.size())));
  size_t kind = size_t(random.range(0, int(enemy.size())));
  // Tested after the two draws, so a stopped spawner still advances the engine's random sequence
  // on each tick.
  if (stopEnemy) return;
  Transform* at = spawnPoints[point].get();
  const Template& chosen = enemy[kind];
  // Lists that are not empty can still hold an empty entry. Such a tick makes nothing and does not
  // count towards SpawnLimit.
  if (!at || !chosen) {
    engine().log().warning("Please assign spawnEnemy entries: a spawn point or template is missing", gameObject()->logPath());
    return;
  }
  Ref<GameObject> made = engine().instantiate(chosen, at->position(), at->rotation(), transform());
  ++count;
  if (made && made->compareTag("insect") && questManager && insectsSolid(questManager->currentQuest))
    if (auto* body = made->getComponentInChildren<CapsuleCollider>(true)) body->setEnabled(true);
  // Tested after the increment: with SpawnLimit 3 the third copy is made and then the flag goes
  // up. Counting from 0, a limit of 0 is never matched, since count is already 1 here.
  if (count == SpawnLimit) stopEnemy = true;
}

}  // namespace sx
