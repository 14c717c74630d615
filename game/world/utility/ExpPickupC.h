#pragma once
// An orb the player walks through: on the first touch by the object tagged "Player" it leaves
// its reward (a copy of a template, usually one carrying GainEXPC) where it stood and goes.
#include "engine/core/Template.h"

namespace sx {

class ExpPickupC : public Behaviour {
public:
  Template reward;          // copied at the orb's place on the touch
  float rewardLife = 1;     // seconds the copy stays before it is removed

  static void describe(Describe<ExpPickupC>& d) { d.SX_FIELD(reward).SX_FIELD(rewardLife); }
  static void validate(const ExpPickupC& c, LoadContext& ctx);

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

private:
  bool taken_ = false;
};

}  // namespace sx
