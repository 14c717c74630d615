#pragma once
// Switches on, one every `Activetime` seconds and in list order, enemies the level holds
// switched off; walks its list once.
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

class LoadContext;

class ActiveEnemyAfterTime : public Behaviour {
public:
  float Activetime = 10;             // seconds before the first and between activations
  std::vector<Ref<GameObject>> Enemy;  // in activation order
  int i = 0;                         // the next one to switch on

  static void describe(Describe<ActiveEnemyAfterTime>& d) {
    d.SX_FIELD(Activetime).SX_FIELD(Enemy).SX_FIELD(i).SX_OP(Spawn);
  }
  static void validate(const ActiveEnemyAfterTime& c, LoadContext& ctx);

  void Start() override;
  void Spawn();
};

}  // namespace sx
