#pragma once
// Drives a vehicle along its VehicleMovement route at `speed`, facing where it goes, and stops
// for good once its VehicleHealth is destroyed. With `loop` it drives the route again after the
// last way point. It waits while another driven vehicle (a wreck too) stands less than `gap`
// units ahead in its lane going its way, so a queue forms instead of cars driving through
// each other.
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

class VehicleMovement;
class VehicleHealth;

class VehicleDriver : public Behaviour {
public:
  float speed = 6;    // units per second
  bool loop = true;
  float gap = 7;      // units kept to the vehicle ahead, centre to centre

  ~VehicleDriver() override;

  static void describe(Describe<VehicleDriver>& d);
  static void validate(const VehicleDriver& c, LoadContext& ctx);

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  // Whether another driver's vehicle stands within `gap` ahead in this lane, going this way.
  bool blocked() const;

private:
  static std::vector<VehicleDriver*>& all();
  Ref<VehicleMovement> route_;
  Ref<VehicleHealth> health_;
};

}  // namespace sx
