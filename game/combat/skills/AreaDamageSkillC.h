#pragma once
// On a hit volume: hurts every opposing character within `radius` at the start and then in
// pulses every `delayPerHit` seconds until the volume goes after `duration`.
#include <vector>

#include "engine/core/Template.h"
#include "game/combat/StatusRecords.h"

namespace sx {

class BulletStatusC;
class Collider;

class AreaDamageSkillC : public Behaviour {
public:
  float radius = 5;
  float delayPerHit = 1;
  float duration = 3.1f;  // 0 or less: the volume is left alone
  Elementala element = Elementala::Normal;
  AtkType attackType = AtkType::Physic;
  float wait = 0;
  Ref<BulletStatusC> bl;
  int variance = 15;
  Template popup;
  Template hitEffect;

  static void describe(Describe<AreaDamageSkillC>& d);
  AreaDamageSkillC();

  void Start() override;
  void Update() override;
  void ApplyDamage();
  void Damage(GameObject* target);

private:
  std::vector<Collider*> found_;
  std::vector<GameObject*> hit_;
};

}  // namespace sx
