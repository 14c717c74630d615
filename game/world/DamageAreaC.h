#pragma once
// A hazard (fire, a live wire, a spill) that hurts the player once each time the player steps in.
// The creature brings more than one collider (its body and its trigger shell): it counts as in
// while any of them is, so one step in is one hit.
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

class Collider;

class DamageAreaC : public Behaviour {
public:
  int damage = 50;

  static void describe(Describe<DamageAreaC>& d) { d.SX_FIELD(damage); }

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnDisable() override { inside_.clear(); }

private:
  std::vector<std::pair<Ref<GameObject>, int>> inside_;  // players in the area, by colliders inside
};

}  // namespace sx
