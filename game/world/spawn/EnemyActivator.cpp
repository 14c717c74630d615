/*
 * Both trigger events go through cross, which enables or disables the AI to match whether its
 * object is inside, logs the crossing and remembers that AI in enemy.
 */
#include "game/world/spawn/EnemyActivator.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/world/ai/AIsetC.h"

namespace sx {
SX_COMPONENT(EnemyActivator);

void EnemyActivator::OnTriggerEnter(Collider& other) { cross(other, true); }
void EnemyActivator::OnTriggerExit(Collider& other) { cross(other, false); }

void EnemyActivator::cross(Collider& other, bool inside) {
  GameObject& go = *other.gameObject();
  auto* ai = go.getComponent<AIsetC>();
  // Other things crossing the volume leave enemy unchanged.
  if (!ai) return;
  enemy = ai;
  engine().log().info(go.name + (inside ? " ENABLED!" : " DISABLED!"), go.logPath());
  ai->setEnabled(inside);
}

}  // namespace sx
