#include "game/world/vehicles/DestroyObjectC.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Context.h"

namespace sx {
SX_COMPONENT(DestroyObjectC);

namespace {
constexpr float kEffectAfter = 3, kColliderAfter = 3, kRemovedAfter = 3;
}

void DestroyObjectC::describe(Describe<DestroyObjectC>& d) { d.SX_FIELD(duration).SX_FIELD(DestroyEffect); }

void DestroyObjectC::validate(const DestroyObjectC& c, LoadContext& ctx) {
  if (std::isfinite(c.duration) && c.duration >= 0) return;
  LoadContext::Scope s(ctx, "duration");
  ctx.failMessage("must be a number of seconds, 0 or more");
}

// Switched on only when its vehicle is wrecked: the wreck's effect is made with the vehicle, so
// the wreck itself allocates nothing.
void DestroyObjectC::Awake() { engine().reservePooled(DestroyEffect); }

void DestroyObjectC::Start() { startRoutine(run()); }

Routine DestroyObjectC::run() {
  if (!DestroyEffect) {
    engine().destroy(gameObject(), duration);
    co_return;
  }
  co_await seconds(kEffectAfter);
  engine().instantiatePooled(DestroyEffect, transform()->position(), DestroyEffect.rotation());
  co_await seconds(kColliderAfter);
  if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
  engine().destroy(gameObject(), kRemovedAfter);
}

}  // namespace sx
