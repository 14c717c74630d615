#pragma once
// Experience for the player, given once when the object carrying it first runs: a pickup is a
// copy of a prefab with this component, spawned where the player should collect it.
#include "engine/core/GameObject.h"

namespace sx {

class GainEXPC : public Behaviour {
public:
  int expGain = 20;
  Ref<GameObject> player;  // the object tagged "Player", found before the first frame

  static void describe(Describe<GainEXPC>& d) { d.SX_FIELD(expGain).SX_FIELD(player); }

  void Start() override;
};

}  // namespace sx
