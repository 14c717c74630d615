#include "game/world/DamageAreaC.h"

#include "engine/physics/Collider.h"
#include "game/combat/StatusC.h"
#include "game/combat/StatusRecords.h"

namespace sx {
SX_COMPONENT(DamageAreaC);

void DamageAreaC::OnTriggerEnter(Collider& other) {
  GameObject& go = *other.gameObject();
  if (!go.compareTag("Player")) return;
  if (auto* status = go.getComponent<StatusC>()) status->OnDamage(damage, int(Elementala::Normal));
}

}  // namespace sx
