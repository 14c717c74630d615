#pragma once
// Decorations that move on their own: a bob up and down (or along any local direction) and a spin.
#include "engine/core/GameObject.h"

namespace sx {

// Moves along its own axes at (moveX, moveY, moveZ) units per second and turns back every
// `duration` seconds. With duration 0 it turns back every frame, so it stays where it is.
class UpDownObjectC : public Behaviour {
public:
  float moveX = 0, moveY = 5, moveZ = 0;  // units per second, local
  float wait = 0;                         // seconds since the last turn
  float duration = 1;                     // seconds between turns

  static void describe(Describe<UpDownObjectC>& d) {
    d.SX_FIELD(moveX).SX_FIELD(moveY).SX_FIELD(moveZ).SX_FIELD(wait).SX_FIELD(duration);
  }
  static void validate(const UpDownObjectC& c, LoadContext& ctx);

  void Update() override;
};

// Spins about its own axes at (rotateX, rotateY, rotateZ) degrees per second.
class RotateObjectC : public Behaviour {
public:
  float rotateX = 0, rotateY = 5, rotateZ = 0;  // degrees per second

  static void describe(Describe<RotateObjectC>& d) { d.SX_FIELD(rotateX).SX_FIELD(rotateY).SX_FIELD(rotateZ); }
  static void validate(const RotateObjectC& c, LoadContext& ctx);

  void Update() override;
};

}  // namespace sx
