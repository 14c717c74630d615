#pragma once
// The start button: pulses between two scales in real time (a paused game still pulses) and
// opens the scene at build position 2.
#include "engine/core/GameObject.h"

namespace sx {

class MyStartGame : public Behaviour {
public:
  float lastTime = 0;       // seconds into the current half-cycle
  float animationTime = 1;  // seconds of one half-cycle
  Vector3 from{1, 1, 1};    // local scale at the start of the half-cycle
  Vector3 to{1.25f, 1.25f, 1.25f};

  static void describe(Describe<MyStartGame>& d) {
    d.SX_FIELD(lastTime).SX_FIELD(animationTime).SX_FIELD(from).SX_FIELD(to).SX_OP(startGame);
  }

  void Update() override;
  void startGame();
};

}  // namespace sx
