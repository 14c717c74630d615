#pragma once
// Wander and flee beside an AIsetC: while the AI is idle the character stands, then walks (or,
// fleeing, runs) on a random heading, then stands again. The AI sets and clears Run from the
// distance to the player; the area-hit attack uses Target and SelectedParticles as its marker.
#include <string>

#include "engine/core/GameObject.h"

namespace sx {

class AIsetC;
class Animator;
class CharacterController;

class PatrollingAiC : public Behaviour {
public:
  float walkSpeed = 1.5f;  // units per second while wandering
  float runSpeed = 2.5f;   // while fleeing
  float speed = 4;         // current; walkSpeed or runSpeed at each new heading
  Ref<AIsetC> ai;          // the AI on the same object; found before the first frame
  int state = 0;           // 0 standing, 1 moving
  std::string movingAnimation, walkAnimation, idleAnimation;  // copied from ai
  Ref<GameObject> mainModel;  // copied from ai, else own object
  float idleDuration = 2;  // seconds standing before the next move (0 while fleeing)
  float moveDuration = 3;  // seconds moving before standing again
  float random = 0;        // lengthens standing and shortens moving
  float Duration = 0;      // standing time restored when fleeing ends
  bool useMotivar = false; // copied from ai
  Ref<Animator> animator;  // copied from ai, else found on mainModel
  bool Run = false;        // fleeing; set and cleared by the AI
  float wait = 0;          // seconds in the current state
  Ref<GameObject> Target;  // area-hit marker; switched off before the first frame
  Ref<Transform> SelectedParticles;  // area-hit selection effect
  int i = 0;               // 1 once the first flee turn of a flee episode is made

  static void describe(Describe<PatrollingAiC>& d);

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnControllerColliderHit(const ControllerColliderHit& hit) override;

  // A new random heading (0..359 degrees) and start moving.
  void RandomTurning();

private:
  void stop();
  CharacterController* controller() const;
  void setBool(const char* name, bool v);
  void crossFade(const std::string& clip);
};

}  // namespace sx
