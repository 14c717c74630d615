#pragma once
// Turns the stick and the jump button into the creature's movement: a forward or backward
// direction along its own heading for the motor (turning is the camera rig's), the walking or
// running speed limit, a refusal to walk into a "Building", and a short powered air jump.
// It also keeps a stamina pool that sprints and dodge rolls spend.
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace sx {

class CharacterMotorC;
class CharacterController;

struct DodgeSetting {
  bool canDodgeRoll = false;
  int staminaUse = 25;
  std::string dodgeForward, dodgeLeft, dodgeRight, dodgeBack;  // clips or states
  static void describe(Describe<DodgeSetting>& d) {
    d.SX_FIELD(canDodgeRoll).SX_FIELD(staminaUse).SX_FIELD(dodgeForward).SX_FIELD(dodgeLeft).SX_FIELD(dodgeRight).SX_FIELD(dodgeBack);
  }
};

class PlayerInputControllerC : public Behaviour {
public:
  float obstructionDistance = 1;  // reach of the building probe, units
  Ref<Transform> castPoint;       // where the probe starts, looking along its forward
  std::array<RaycastHit, 2> rayHits{};
  Ref<GameObject> mainModel;      // the model with the legacy clips (dodge roll)
  float walkSpeed = 6;
  float walkBackSpeed = 6;  // backward limit while running
  float sprintSpeed = 12;   // forward limit while running with the stick at least half way
  bool canSprint = true;    // not read
  bool sprint = false;
  bool recover = false;
  float staminaRecover = 1.4f;  // seconds before recovery starts
  float useStamina = 0.04f;     // seconds per stamina point while sprinting
  bool dodging = false;
  float maxStamina = 100;
  float stamina = 100;
  float recoverStamina = 0;  // recovery timer, seconds
  Vector3 dir{0, 0, 1};      // not read
  bool doubleJump = false;   // may jump once more in the air
  bool airJump = false;      // the air jump is lifting the creature
  bool airMove = false;      // the air jump of this flight is used
  bool useMotivar = true;    // animated by a state machine rather than legacy clips
  DodgeSetting dodgeRollSetting;
  float x = 20;  // not read
  Ref<CharacterMotorC> motor;
  Ref<CharacterController> controller;

  static void describe(Describe<PlayerInputControllerC>& d);
  static void validate(const PlayerInputControllerC& c, LoadContext& ctx);

  void Start() override;
  void Update() override;
  void OnControllerColliderHit(const ControllerColliderHit& hit) override;

  Routine DoubleJumping();
  // True when a "Building" is within reach ahead (vertical > 0) or behind (vertical < 0).
  bool isBiengObstructed(float vertical);
  // One recovered point; recovery ends at the limit.
  void StaminaRecovery();
  Routine Dasher();
  Routine DodgeRoll(std::string clip);

private:
  void recoverOverTime(float dt);
  bool warned_ = false;
};

}  // namespace sx
