#pragma once
// Turns the creature on display: by the pointer while the secondary button is held, else slowly
// about its own vertical axis.
#include "engine/core/GameObject.h"

namespace sx {

class RotateObjectWithSwipe : public Behaviour {
public:
  float horizontalSpeed = 1;   // degrees per unit of "Mouse X"
  float verticalSpeed = 1;     // degrees per unit of "Mouse Y"
  float rotationSpeed = 0.25f; // degrees per physics step (12.5 per second) while untouched

  static void describe(Describe<RotateObjectWithSwipe>& d) {
    d.SX_FIELD(horizontalSpeed).SX_FIELD(verticalSpeed).SX_FIELD(rotationSpeed);
  }

  void FixedUpdate() override;
};

}  // namespace sx
