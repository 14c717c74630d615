#include "game/world/utility/ExpPickupC.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

namespace sx {
SX_COMPONENT(ExpPickupC);

void ExpPickupC::OnTriggerEnter(Collider& other) {
  if (taken_ || !other.gameObject()->compareTag("Player")) return;
  taken_ = true;  // two colliders of one creature touch on the same step
  if (Ref<GameObject> copy = instantiate(reward, transform()->position(), transform()->rotation()))
    engine().destroy(copy.get(), rewardLife);
  engine().destroy(gameObject());
}

}  // namespace sx
