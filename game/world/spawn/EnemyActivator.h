#pragma once
// A trigger volume that wakes an enemy's AI while the enemy is inside it and puts it to sleep
// when it leaves; enemies placed with isAuto off wait for one.
#include "engine/core/GameObject.h"

namespace sx {

class AIsetC;
class Collider;

class EnemyActivator : public Behaviour {
public:
  Ref<AIsetC> enemy;  // the last enemy seen crossing

  static void describe(Describe<EnemyActivator>& d) { d.SX_FIELD(enemy); }

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

private:
  void cross(Collider& other, bool inside);
};

}  // namespace sx
