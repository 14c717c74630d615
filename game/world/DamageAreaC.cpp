/*
 * Keeps a count of overlapping colliders for each Player-tagged object, and deals damage only when
 * an object gets a new entry.
 */
#include "game/world/DamageAreaC.h"

#include "engine/physics/Collider.h"
#include "game/combat/StatusC.h"
#include "game/combat/StatusRecords.h"

namespace sx {
SX_COMPONENT(DamageAreaC);

void DamageAreaC::OnTriggerEnter(Collider& other) {
  GameObject& go = *other.gameObject();
  if (!go.compareTag("Player")) return;
  std::erase_if(inside_, [](const auto& e) { return !e.first; });
  for (auto& [who, colliders] : inside_)
    if (who.get() == &go) {
      ++colliders;
      return;
    }
  inside_.emplace_back(&go, 1);
  if (auto* status = go.getComponent<StatusC>()) status->OnDamage(damage, int(Elementala::Normal));
}

void DamageAreaC::OnTriggerExit(Collider& other) {
  GameObject* go = other.gameObject();
  // With two colliders inside, the first exit leaves 1 and the second reaches 0, dropping the
  // entry so that the next step in hurts again.
  std::erase_if(inside_, [go](auto& e) { return !e.first || (e.first.get() == go && --e.second <= 0); });
}

}  // namespace sx
