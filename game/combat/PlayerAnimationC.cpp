/*
 * Plays a creature's movement from legacy Animation clips. Start tells the attack and status
 * components that no state machine is used, applies the clip speeds and looks up what the creature
 * needs; Update then picks one movement clip per frame from the stick. Access to the clips goes
 * through legacy(), which looks the Animation up on each call, so a model without one turns
 * playback into a no-op.
 */
#include "game/combat/PlayerAnimationC.h"

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "game/combat/AttackTriggerC.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/StatusC.h"
#include "game/play/GamePlay.h"

namespace sx {
SX_COMPONENT(PlayerAnimationC);

void PlayerAnimationC::describe(Describe<PlayerAnimationC>& d) {
  d.SX_FIELD(runMaxAnimationSpeed)
      .SX_FIELD(backMaxAnimationSpeed)
      .SX_FIELD(sprintAnimationSpeed)
      .SX_FIELD(player)
      .SX_FIELD(mainModel)
      .SX_FIELD(gamePlay)
      .SX_FIELD(idle)
      .SX_FIELD(run)
      .SX_FIELD(right)
      .SX_FIELD(left)
      .SX_FIELD(back)
      .SX_FIELD(jump)
      .SX_FIELD(jumpUp)
      .SX_FIELD(hurt)
      .SX_FIELD(doubleJump)
      .SX_FIELD(runBtn)
      .SX_FIELD(walkBtn)
      .SX_OP(AnimationSpeedSet)
      .SX_OP(DoubleJumpAnimation)
      .SX_OP(runBtnPressed)
      .SX_OP(walkBtnPressed);
}

Animation* PlayerAnimationC::legacy() const { return mainModel ? mainModel->getComponent<Animation>() : nullptr; }

void PlayerAnimationC::Start() {
  if (!player) player = gameObject();
  if (!mainModel) mainModel = gameObject();
  if (auto* attacks = getComponent<AttackTriggerC>()) attacks->useMotivar = false;
  // The status copied the flag when the controller was created; keep both telling the same.
  if (auto* status = getComponent<StatusC>()) status->useMotivar = false;
  if (!legacy()) engine().log().warning("Please assign a model with an Animation to the creature", gameObject()->logPath());
  AnimationSpeedSet();
  gamePlay = getComponent<GamePlay>();
  // Layer 5 keeps hurt apart from the movement clips, whose layer is not touched here, and above
  // the double jump's layer 2.
  if (Animation* a = legacy(); a && !hurt.empty())
    if (AnimationState* s = a->state(hurt)) s->layer = 5;
}

// Skips an unset name and a clip the Animation does not hold, so a creature may leave clips out.
void PlayerAnimationC::setSpeed(const std::string& clip, float speed) {
  Animation* a = legacy();
  if (!a || clip.empty()) return;
  if (AnimationState* s = a->state(clip)) s->speed = speed;
}

// The clip states hold their own copy of the speed, so this must run again after either speed
// field changes. It repeats the mainModel fallback because it can be called before Start.
void PlayerAnimationC::AnimationSpeedSet() {
  if (!mainModel) mainModel = gameObject();
  setSpeed(run, runMaxAnimationSpeed);
  setSpeed(right, runMaxAnimationSpeed);
  setSpeed(left, runMaxAnimationSpeed);
  setSpeed(back, backMaxAnimationSpeed);
}

void PlayerAnimationC::DoubleJumpAnimation() {
  Animation* a = legacy();
  if (!a || doubleJump.empty()) return;
  if (AnimationState* s = a->state(doubleJump)) {
    s->layer = 2;
    a->Play(doubleJump);
  }
}

// Replaces the run speed set in the scene; the backward speed stays as it was.
void PlayerAnimationC::runBtnPressed() {
  runMaxAnimationSpeed = 2.5f;
  isRunning = true;
  if (runBtn) runBtn->setActive(false);
  if (walkBtn) walkBtn->setActive(true);
  AnimationSpeedSet();
}

void PlayerAnimationC::walkBtnPressed() {
  runMaxAnimationSpeed = 1.5f;
  isRunning = false;
  if (runBtn) runBtn->setActive(true);
  if (walkBtn) walkBtn->setActive(false);
  AnimationSpeedSet();
}

void PlayerAnimationC::Update() {
  if (engine().time().timeScale() == 0) return;
  Animation* a = legacy();
  if (!a) return;
  if (GlobalConditionC::freezeAll || GlobalConditionC::freezePlayer) {
    if (!idle.empty()) a->CrossFade(idle);
    return;
  }
  auto* controller = player ? player->getComponent<CharacterController>() : nullptr;
  if (!controller || !controller->isGrounded()) return;  // the clip of the take-off plays on
  Input& in = engine().input();
  float side = in.getAxis("Horizontal"), ahead = in.getAxis("Vertical");
  // Sideways wins over ahead: side 0.5 with ahead 1 plays right. A value of exactly 0.1 still
  // counts as centred, so both axes within 0.1 give idle.
  const std::string& clip = side > 0.1f ? right : side < -0.1f ? left : ahead > 0.1f ? run : ahead < -0.1f ? back : idle;
  if (!clip.empty()) a->CrossFade(clip, 0.2f);
}

}  // namespace sx
