/*
 * Moves the object by a random step in x and z after each frame's updates, and rejects at load a
 * step size that is negative or not finite.
 */
#include "game/world/vehicles/Shaker.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/reflect/Context.h"

namespace sx {
SX_COMPONENT(Shaker);

void Shaker::describe(Describe<Shaker>& d) { d.SX_FIELD(shakeMagnitude); }

void Shaker::validate(const Shaker& s, LoadContext& ctx) {
  if (std::isfinite(s.shakeMagnitude) && s.shakeMagnitude >= 0) return;
  LoadContext::Scope scope(ctx, "shakeMagnitude");
  ctx.failMessage("must be a number of units, 0 or more");
}

void Shaker::LateUpdate() {
  Random& rng = engine().random();
  Vector3 a = rng.insideUnitSphere();
  Vector3 b = rng.insideUnitSphere();
  // Two samples keep the axes independent; y stays 0, leaving height alone.
  Vector3 step = Vector3{a.x, 0, b.z} * shakeMagnitude;
  transform()->setLocalPosition(transform()->localPosition() + step);
}

}  // namespace sx
