#pragma once
// Moves its object like a free camera: "Horizontal"/"Vertical" walk it over the ground,
// "Mouse X"/"Mouse Y" turn it, "Jump" lifts it and left shift lowers it. For sandboxes and
// tools; the game's own cameras follow the creature.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace sx {

class FlyCamera final : public Behaviour {
public:
  float moveSpeed = 12;   // metres per second at a full axis
  float climbSpeed = 6;   // metres per second
  float lookSpeed = 3;    // degrees per unit of "Mouse X" / "Mouse Y"
  float minHeight = 0.5f; // metres above y = 0

  static void describe(Describe<FlyCamera>& d) {
    d.SX_FIELD(moveSpeed)
        .SX_FIELD(climbSpeed)
        .SX_FIELD(lookSpeed)
        .SX_FIELD(minHeight)
        .op("Reset", &FlyCamera::reset);
  }

  // Back to where the camera stood and looked when it started.
  void reset();

  void Start() override;
  void Update() override;

private:
  float yaw_ = 0, pitch_ = 0;  // degrees
  Vector3 startPosition_;
  float startYaw_ = 0, startPitch_ = 0;
};

}  // namespace sx
