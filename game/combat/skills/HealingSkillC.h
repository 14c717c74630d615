#pragma once
// On a skill volume: heals and buffs whoever cast it, shows the amount, and goes at once.
#include "engine/core/Template.h"
#include "game/combat/StatusRecords.h"

namespace sx {

enum class buff { None = 0, Barrier = 1, MagicBarrier = 2, Brave = 3, Faith = 4 };

class HealingSkillC : public Behaviour {
public:
  int hpRestore = 0;  // rolled once; the amount healed is written back
  int variance = 15;  // percent
  Template Popup;
  buff buffs = buff::None;
  int statusAmount = 0;
  float statusDuration = 5.5f;
  std::string shooterTag = "Player";  // not read
  Template hitEffect;
  Ref<GameObject> target;  // the caster

  static void describe(Describe<HealingSkillC>& d);

  void Start() override;
  void ApplyEffect();
};

}  // namespace sx
SX_ENUM(sx::buff, "None", "Barrier", "MagicBarrier", "Brave", "Faith");
