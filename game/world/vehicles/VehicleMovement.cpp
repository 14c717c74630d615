#include "game/world/vehicles/VehicleMovement.h"

#include "engine/core/Engine.h"

namespace sx {
SX_COMPONENT(VehicleMovement);

void VehicleMovement::describe(Describe<VehicleMovement>& d) {
  d.SX_FIELD(wayPoints).SX_FIELD(begin).SX_FIELD(step).SX_FIELD(temp);
}

void VehicleMovement::Start() {
  if (wayPoints.size() < 2 || !wayPoints[0] || !wayPoints[1]) {
    // A route of one point has nowhere to go: the vehicle stays put rather than run off the list.
    engine().log().warning("Please assign at least two way points to VehicleMovement", gameObject()->logPath());
    begin = false;
    step = int(wayPoints.size());
    return;
  }
  transform()->setPosition(wayPoints[0]->position());
  step = 1;
  begin = true;
  engine().log().info(wayPoints[1]->gameObject()->name, gameObject()->logPath());
}

Transform* VehicleMovement::destination() const {
  if (step < 0 || step >= int(wayPoints.size())) return nullptr;
  return wayPoints[size_t(step)].get();
}

void VehicleMovement::restart() {
  if (wayPoints.size() < 2) return;
  step = 0;
  begin = true;
  temp = false;
}

void VehicleMovement::Update() {
  if (step < 0 || step >= int(wayPoints.size())) return;
  // Once per leg, not every frame: a dozen cars would otherwise bury the log.
  if (begin && announced_ != step) {
    announced_ = step;
    engine().log().info("moving", gameObject()->logPath());
  }
  Transform* to = wayPoints[size_t(step)].get();
  // A way point removed from the scene is passed over.
  bool arrived = !to || Vector3::Distance(transform()->position(), to->position()) < kArrival;
  if (arrived && !temp) {
    temp = true;
    chooseNext();
  }
}

void VehicleMovement::chooseNext() {
  ++step;
  if (step == int(wayPoints.size())) begin = false;
  else if (Transform* next = wayPoints[size_t(step)].get()) transform()->lookAt(next->position());
  engine().log().info("function", gameObject()->logPath());
  temp = false;
}

}  // namespace sx
