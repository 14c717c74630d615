#include "game/world/vehicles/VehicleDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/reflect/Context.h"
#include "game/world/vehicles/VehicleHealth.h"
#include "game/world/vehicles/VehicleMovement.h"

namespace sx {
SX_COMPONENT(VehicleDriver);

void VehicleDriver::describe(Describe<VehicleDriver>& d) { d.SX_FIELD(speed).SX_FIELD(loop); }

void VehicleDriver::validate(const VehicleDriver& c, LoadContext& ctx) {
  if (std::isfinite(c.speed) && c.speed >= 0) return;
  LoadContext::Scope s(ctx, "speed");
  ctx.failMessage("must be a number of units per second, 0 or more");
}

void VehicleDriver::Start() {
  route_ = getComponent<VehicleMovement>();
  health_ = getComponent<VehicleHealth>();
}

void VehicleDriver::Update() {
  if (!route_ || (health_ && health_->temp)) return;
  if (!route_->destination()) {
    bool finished = route_->wayPoints.size() >= 2 && route_->step == int(route_->wayPoints.size());
    if (!loop || !finished) return;
    route_->restart();
  }
  Transform* to = route_->destination();
  if (!to) return;
  Vector3 here = transform()->position();
  Vector3 way = to->position() - here;
  float left = way.magnitude();
  if (left < 1e-4f) return;  // there: the route turns it
  Vector3 flat{way.x, 0, way.z};
  if (flat.magnitude() > 1e-3f) transform()->setForward(flat.normalized());
  // Never past the point, so the arrival test meets it whatever the speed.
  float move = std::min(speed * engine().time().deltaTime(), left);
  transform()->setPosition(here + way * (move / left));
}

}  // namespace sx
