#include "game/world/utility/ExpPickupC.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/reflect/Context.h"
#include "engine/physics/Collider.h"

namespace sx {
SX_COMPONENT(ExpPickupC);

void ExpPickupC::validate(const ExpPickupC& c, LoadContext& ctx) {
  if (std::isfinite(c.rewardLife) && c.rewardLife >= 0) return;
  LoadContext::Scope s(ctx, "rewardLife");
  ctx.failMessage("must be a number of seconds, 0 or more");
}

void ExpPickupC::Start() { engine().reservePooled(reward); }  // the reward it shows, made with it

void ExpPickupC::OnTriggerEnter(Collider& other) {
  if (taken_ || !other.gameObject()->compareTag("Player")) return;
  taken_ = true;  // two colliders of one creature touch on the same step
  if (Ref<GameObject> copy = engine().instantiatePooled(reward, transform()->position(), transform()->rotation()))
    engine().destroy(copy.get(), rewardLife);
  engine().destroy(gameObject());
}

}  // namespace sx
