/*
 * Copies attacker, side and attack value from the hit volume beside it at start, then hands them
 * to each volume it releases on a timer. The hit volume must therefore be armed before Start, as
 * later changes to it are not picked up. After the last release the object destroys itself.
 */
#include "game/combat/skills/BulletMultipleSpawnC.h"

#include "engine/core/Engine.h"
#include "game/combat/BulletStatusC.h"

namespace sx {
SX_COMPONENT(BulletMultipleSpawnC);

void BulletMultipleSpawnC::describe(Describe<BulletMultipleSpawnC>& d) {
  d.SX_FIELD(spawnPrefab)
      .SX_FIELD(randomSpawnPoint)
      .SX_FIELD(continuous)
      .SX_FIELD(continuousDelay)
      .SX_FIELD(setRotation)
      .SX_FIELD(shooterTag)
      .SX_FIELD(shooter)
      .SX_FIELD(wait)
      .SX_FIELD(sp)
      .SX_FIELD(playerAttack)
      .SX_OP(SpawnBullet);
}

void BulletMultipleSpawnC::Start() {
  if (setRotation) {
    Vector3 e = transform()->eulerAngles();
    transform()->setEulerAngles({0, e.y, 0});
  }
  if (auto* volume = getComponent<BulletStatusC>()) {
    shooterTag = volume->shooterTag;
    shooter = volume->shooter;
    playerAttack = volume->playerAttack;
  }
}

void BulletMultipleSpawnC::Update() {
  // The timer starts at 0 by default, so the first release comes after one full delay: with 3
  // releases and 0.5, at about 0.5, 1.0 and 1.5 seconds.
  if (wait >= continuousDelay) {
    SpawnBullet();
    wait = 0;
  } else {
    wait += engine().time().deltaTime();
  }
}

void BulletMultipleSpawnC::SpawnBullet() {
  if (!spawnPrefab) {
    engine().log().warning("Please assign a spawnPrefab", gameObject()->logPath());
    engine().destroy(gameObject());
    return;
  }
  // An empty or missing point releases from the volume itself.
  Transform* from = transform();
  if (!randomSpawnPoint.empty()) {
    int i = engine().random().range(0, int(randomSpawnPoint.size()));
    if (Transform* t = randomSpawnPoint[size_t(i)].get()) from = t;
  }
  if (Ref<GameObject> released = instantiate(spawnPrefab, from->position(), from->rotation()))
    if (auto* volume = released->getComponent<BulletStatusC>())
      volume->Setting(playerAttack, playerAttack, shooterTag, shooter.get());
  // A failed spawn also counts, so the object still ends; a continuous of 0 releases once.
  if (++sp >= continuous) engine().destroy(gameObject());
}

}  // namespace sx
