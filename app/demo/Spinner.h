#pragma once
#include "engine/core/Engine.h"

namespace sx {

// Turns its object steadily; shows scaled time and the transform at work.
class Spinner : public Behaviour {
public:
  Vector3 degreesPerSecond{0, 90, 0};
  static void describe(Describe<Spinner>& d) { d.SX_FIELD(degreesPerSecond); }
  void Update() override;
};

}  // namespace sx
