#pragma once
// A self-contained wanderer for simple things such as cars: stands, then drives straight ahead
// on a new random heading, then stands again. Moves a character controller or a rigid body.
// Any collision but the layer-0 ground turns it.
#include <string>

#include "engine/core/GameObject.h"

namespace sx {

class MyPatrollingAIScript : public Behaviour {
public:
  float speed = 4;         // units per second while moving
  int state = 0;           // 0 standing, 1 moving
  std::string movingAnimation, idleAnimation;  // legacy clip names
  Ref<GameObject> mainModel;  // holder of the clips; own object when unset
  float idleDuration = 2;  // seconds standing before the next move
  float moveDuration = 3;  // seconds moving before standing again
  float wait = 0;          // seconds in the current state
  bool freeze = false;     // stands still while set

  static void describe(Describe<MyPatrollingAIScript>& d) {
    d.SX_FIELD(speed).SX_FIELD(state).SX_FIELD(movingAnimation).SX_FIELD(idleAnimation)
        .SX_FIELD(mainModel).SX_FIELD(idleDuration).SX_FIELD(moveDuration).SX_FIELD(wait)
        .SX_FIELD(freeze).SX_OP(RandomTurning);
  }

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const Collision& c) override;
  void OnControllerColliderHit(const ControllerColliderHit& hit) override;

  // A new random heading (45..134 degrees) and start moving.
  void RandomTurning();

private:
  void stop();
  void turnUnlessGround(const GameObject* other);
  void crossFade(const std::string& clip);

  bool loggedMove_ = false;
  bool pendingMove_ = false;         // a body move not yet taken by a physics step
  Vector3 pendingFrom_, pendingTo_;  // the body's position then, and where it goes
};

}  // namespace sx
