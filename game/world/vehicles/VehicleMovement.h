#pragma once
// A vehicle's route: placed at the first way point, turned towards the next each time it
// arrives at one (within 0.2 units). Something else drives it forward (VehicleDriver in the
// city). A route needs two way points; with fewer the vehicle stays where it stands.
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

class VehicleMovement : public Behaviour {
public:
  static constexpr float kArrival = 0.2f;

  std::vector<Ref<Transform>> wayPoints;
  bool begin = false;  // way points are left to reach
  int step = 0;        // the way point it heads for
  bool temp = false;   // set while the next destination is chosen

  static void describe(Describe<VehicleMovement>& d);

  void Start() override;
  void Update() override;

  // The way point it heads for, or null once the route is done (or the point is gone).
  Transform* destination() const;
  // Starts the route again from its first way point, where the vehicle heads next.
  void restart();

private:
  void chooseNext();
  int announced_ = -1;  // the leg whose "moving" line is written
};

}  // namespace sx
