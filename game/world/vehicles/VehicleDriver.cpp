#include "game/world/vehicles/VehicleDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/reflect/Context.h"
#include "game/world/vehicles/VehicleHealth.h"
#include "game/world/vehicles/VehicleMovement.h"

namespace sx {
SX_COMPONENT(VehicleDriver);

void VehicleDriver::describe(Describe<VehicleDriver>& d) { d.SX_FIELD(speed).SX_FIELD(loop).SX_FIELD(gap); }

namespace {
// Half a lane: a vehicle further to the side is in another lane.
constexpr float kLaneHalfWidth = 1.3f;
// Forward axes this close (cosine) go the same way.
constexpr float kSameWay = 0.5f;
}  // namespace

std::vector<VehicleDriver*>& VehicleDriver::all() {
  static std::vector<VehicleDriver*> drivers;
  return drivers;
}

void VehicleDriver::OnEnable() { all().push_back(this); }

void VehicleDriver::OnDisable() { std::erase(all(), this); }

// However the component goes (an engine torn down without disabling it too), it leaves the list.
VehicleDriver::~VehicleDriver() { std::erase(all(), this); }

bool VehicleDriver::blocked() const {
  Vector3 here = transform()->position();
  Vector3 fwd = transform()->forward();
  fwd.y = 0;
  fwd = fwd.normalized();
  for (const VehicleDriver* other : all()) {
    if (other == this || &other->engine() != &engine()) continue;
    Vector3 ahead = other->transform()->position() - here;
    ahead.y = 0;
    float along = Vector3::Dot(ahead, fwd);
    if (along <= 0 || along >= gap) continue;
    Vector3 side = ahead - fwd * along;
    if (side.magnitude() > kLaneHalfWidth) continue;
    Vector3 theirs = other->transform()->forward();
    if (Vector3::Dot(Vector3{theirs.x, 0, theirs.z}.normalized(), fwd) >= kSameWay) return true;
  }
  return false;
}

void VehicleDriver::validate(const VehicleDriver& c, LoadContext& ctx) {
  if (!std::isfinite(c.speed) || c.speed < 0) {
    LoadContext::Scope s(ctx, "speed");
    ctx.failMessage("must be a number of units per second, 0 or more");
  }
  if (!std::isfinite(c.gap) || c.gap < 0) {
    LoadContext::Scope s(ctx, "gap");
    ctx.failMessage("must be a number of units, 0 or more");
  }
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
  if (blocked()) return;
  // Never past the point, so the arrival test meets it whatever the speed.
  float move = std::min(speed * engine().time().deltaTime(), left);
  transform()->setPosition(here + way * (move / left));
}

}  // namespace sx
