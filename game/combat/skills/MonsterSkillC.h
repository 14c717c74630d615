#pragma once
// On an enemy: every few seconds offers one of its skills to its AI, which decides whether the
// target is in reach for it.
#include <string>
#include <vector>

#include "engine/core/Template.h"

namespace sx {

class MonsterSkillC : public Behaviour {
public:
  // One skill of a monster.
  struct SkillSetting {
    std::string skillName;
    Template skillPrefab;
    std::string skillAnimation;  // clip or state name
    Template castEffect;
    float castTime = 0.5f;
    float delayTime = 1.5f;
    static void describe(Describe<SkillSetting>& d) {
      d.SX_FIELD(skillName)
          .SX_FIELD(skillPrefab)
          .SX_FIELD(skillAnimation)
          .SX_FIELD(castEffect)
          .SX_FIELD(castTime)
          .SX_FIELD(delayTime);
    }
  };

  Ref<GameObject> mainModel;
  float skillMinDistance = 4.5f;
  float skillMaxDistance = 4.5f;
  float delay = 2;
  bool begin = false;
  bool onSkill = false;
  float wait = 0;
  Ref<GameObject> eff;
  std::vector<SkillSetting> skillSet = std::vector<SkillSetting>(1);

  static void describe(Describe<MonsterSkillC>& d);

  void Start() override;
  void Update() override;

private:
  Routine Begin();
  Routine UseSkill();
};

}  // namespace sx
