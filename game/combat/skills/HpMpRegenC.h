#pragma once
// On a character: gives back a percent of its health and mana limits at fixed intervals.
#include "engine/core/GameObject.h"

namespace sx {

class StatusC;

class HpMpRegenC : public Behaviour {
public:
  int hpRegen = 0;  // percent of maxHealth per step
  int mpRegen = 3;  // percent of maxMana per step
  float hpRegenDelay = 3, mpRegenDelay = 3;  // seconds between steps
  float hpTime = 0, mpTime = 0;
  Ref<StatusC> stat;

  static void describe(Describe<HpMpRegenC>& d);

  void Start() override;
  void Update() override;
  void HPRecovery();
  void MPRecovery();
};

}  // namespace sx
