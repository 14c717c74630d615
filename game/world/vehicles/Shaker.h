#pragma once
// A horizontal random walk of the object's local position: every frame, after the updates, a
// step of up to shakeMagnitude units in x and z. The steps add up; the object does not return.
#include "engine/core/GameObject.h"

namespace sx {

class Shaker : public Behaviour {
public:
  float shakeMagnitude = 2;  // units per frame at most, along each axis

  static void describe(Describe<Shaker>& d);
  static void validate(const Shaker& s, LoadContext& ctx);

  void LateUpdate() override;
};

}  // namespace sx
