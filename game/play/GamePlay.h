#pragma once
// The creature's body trigger. Here only what the status needs of it: the popup template
// spawned at enemy deaths and experience gains. The contact behaviour comes with physics.
#include "engine/core/Template.h"

namespace sx {

class GamePlay : public Behaviour {
public:
  float f = 1.5f;          // push strength factor for knocked props
  Template PopUpsPrefab;   // score and damage popup

  static void describe(Describe<GamePlay>& d) {
    d.SX_FIELD(f).SX_FIELD(PopUpsPrefab);
  }

  void Start() override;
};

}  // namespace sx
