#pragma once
// On a hit volume: a chance to inflict a status effect on what it touches or damages.
#include <string>

#include "engine/core/GameObject.h"
#include "game/combat/StruckSet.h"

namespace sx {

class Collider;

enum class AbStat { Poison = 0, Silence = 1, Stun = 2, WebbedUp = 3 };

class AbnormalStatAttackC : public Behaviour {
public:
  AbStat inflictStatus = AbStat::Poison;
  int chance = 100;              // percent
  float statusDuration = 5.5f;   // seconds; for poison the number of 0.7 s ticks
  std::string shooterTag = "Player";

  static void describe(Describe<AbnormalStatAttackC>& d);

  void OnReuse() override { struck_.clear(); }
  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void InflictAbnormalStats(GameObject* target);

  // Whether a percent draw in [0, 100) passes `chance`: at most the chance, and never at 0.
  static bool inflicts(int chance, int draw) { return chance >= 1 && draw <= chance; }

private:
  StruckSet struck_;  // a touch through a character's second collider tries no second time
};

}  // namespace sx

SX_ENUM(sx::AbStat, "Poison", "Silence", "Stun", "WebbedUp");
