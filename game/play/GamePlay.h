#pragma once
// The creature's body trigger: walking into a loose prop knocks it over and breaks it, walking
// into a soldier or a weakened enemy kills it outright. It also carries the popup template the
// status spawns at enemy deaths and experience gains.
#include "engine/core/Template.h"

namespace sx {

class Collider;

class GamePlay : public Behaviour {
public:
  float f = 1.5f;          // push strength factor for knocked props
  Template PopUpsPrefab;   // score and damage popup

  // A knocked prop is pushed with f x forward x kPropForce and turned by forward x kPropTorque.
  static constexpr float kPropForce = 500, kPropTorque = 180;
  // Enemies at or below this health die on contact, whatever their name.
  static constexpr int kWeakHealth = 25;

  static void describe(Describe<GamePlay>& d) {
    d.SX_FIELD(f).SX_FIELD(PopUpsPrefab);
  }

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace sx
