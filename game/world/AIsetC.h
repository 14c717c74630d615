#pragma once
// The enemy AI. Only its chase target is here so far: the quest driver clears it when the
// player is untagged, so no enemy keeps chasing an untouchable creature.
#include "engine/core/GameObject.h"

namespace sx {

class AIsetC : public Behaviour {
public:
  Ref<GameObject> followTarget;

  static void describe(Describe<AIsetC>& d) { d.SX_FIELD(followTarget); }
};

}  // namespace sx
