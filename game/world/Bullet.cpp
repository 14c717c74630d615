/*
 * Moves a bullet every frame until its lifetime ends or it hits a cube, and fills a secondary
 * volume's damage and shooter tag from its master once, at start.
 */
#include "game/world/Bullet.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/combat/BulletStatusC.h"

namespace sx {
SX_COMPONENT(Bullet);
SX_COMPONENT(BulletChildGetDamageC);

void Bullet::Start() { engine().destroy(gameObject(), kLifetime); }

void Bullet::Update() { transform()->translate(Vector3(0, 0, kStep)); }

void Bullet::OnTriggerEnter(Collider& other) {
  GameObject* target = other.gameObject();
  // The queued check limits a bullet to one cube, even if it enters two before it is removed.
  if (target->name != "Cube" || gameObject()->destroyQueued()) return;
  engine().destroy(target);
  engine().destroy(gameObject());
}

void BulletChildGetDamageC::Start() {
  auto* own = getComponent<BulletStatusC>();
  auto* from = master ? master->getComponent<BulletStatusC>() : nullptr;
  if (!own || !from) {
    engine().log().warning("Please assign master with a BulletStatusC to BulletChildGetDamageC", gameObject()->logPath());
    return;
  }
  own->totalDamage = from->totalDamage;
  own->shooterTag = from->shooterTag;
}

}  // namespace sx
