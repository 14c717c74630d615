#pragma once
// Makes an enemy AI fly: it cruises with its motor off (no gravity, so the chase keeps its
// height), descends when its target comes within flyDownRange, lands on the first thing its
// controller touches, fights on the ground with the motor on, and climbs flyUpHeight again when
// the target gets flyUpRange away. Descending, landing and climbing hold the AI still.
#include <string>

#include "engine/core/Component.h"

namespace sx {

class AIsetC;
class Animator;

class FlyingEnemyC : public Behaviour {
public:
  int flying = 0;  // 0 cruising or on the ground, 1 descending, 2 climbing
  bool onGround = false;
  Ref<Transform> target;  // the AI's chase target
  float distance = 0;     // last horizontal distance to the target
  float flyDownRange = 5.5f;
  float flyUpRange = 8.5f;
  float flyingSpeed = 8;  // units per second, up or down
  float flyUpHeight = 7;
  float landingDelay = 0.4f;  // seconds from touching ground to fighting
  float currentHeight = 0;    // where the last climb started
  std::string flyDownAnimation, flyUpAnimation, landingAnimation;  // legacy clips; landing also a state
  Ref<GameObject> mainModel;  // holds the legacy animation; the AI's, else the own object
  bool useMotivar = false;    // copied from the AI
  Ref<Animator> animator;     // the AI's, else found on mainModel
  Ref<AIsetC> ai;

  static void describe(Describe<FlyingEnemyC>& d);
  static void validate(const FlyingEnemyC& c, LoadContext& ctx);

  void Start() override;
  void Update() override;
  void OnControllerColliderHit(const ControllerColliderHit& hit) override;

  void FlyDown();
  void FlyUp();
  Vector3 GetDestination() const;

  Routine Landing();

  bool landing() const { return landing_; }

private:
  void setMotor(bool on);
  void setFreeze(bool on);
  void flyAnimation(const std::string& clip, const char* parameter);

  bool landing_ = false;  // a Landing routine runs: further touches must not start another
};

}  // namespace sx
