#pragma once
// A hazard (fire, a live wire, a spill) that hurts the player once each time the player steps in.
#include "engine/core/GameObject.h"

namespace sx {

class Collider;

class DamageAreaC : public Behaviour {
public:
  int damage = 50;

  static void describe(Describe<DamageAreaC>& d) { d.SX_FIELD(damage); }

  void OnTriggerEnter(Collider& other) override;
};

}  // namespace sx
