#pragma once
// Drives a vehicle along its VehicleMovement route at `speed`, facing where it goes, and stops
// for good once its VehicleHealth is destroyed. With `loop` it drives the route again after the
// last way point.
#include "engine/core/GameObject.h"

namespace sx {

class VehicleMovement;
class VehicleHealth;

class VehicleDriver : public Behaviour {
public:
  float speed = 6;    // units per second
  bool loop = true;

  static void describe(Describe<VehicleDriver>& d);
  static void validate(const VehicleDriver& c, LoadContext& ctx);

  void Start() override;
  void Update() override;

private:
  Ref<VehicleMovement> route_;
  Ref<VehicleHealth> health_;
};

}  // namespace sx
