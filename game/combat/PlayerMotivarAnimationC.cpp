/*
 * Feeds the creature's Animator from input and from the attack component. Start settles the
 * references and tells the attack and status components to use the state machine. Update copies
 * the casting and flinch flags, writes hurt, and goes on to movement, the run toggle and the jump
 * only when neither flag nor a freeze holds the creature. Other components play states through
 * AttackAnimation, PlayAnim and SetWeaponType.
 */
#include "game/combat/PlayerMotivarAnimationC.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "game/combat/AttackTriggerC.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/StatusC.h"

namespace sx {
SX_COMPONENT(PlayerMotivarAnimationC);

void PlayerMotivarAnimationC::describe(Describe<PlayerMotivarAnimationC>& d) {
  d.SX_FIELD(player)
      .SX_FIELD(mainModel)
      .SX_FIELD(animator)
      .SX_FIELD(controller)
      .SX_FIELD(moveHorizontalState)
      .SX_FIELD(moveVerticalState)
      .SX_FIELD(jumpState)
      .SX_FIELD(hurtState)
      .SX_FIELD(attacking)
      .SX_FIELD(flinch)
      .SX_OP(AttackAnimation)
      .SX_OP(PlayAnim)
      .SX_OP(RunOrWalk);
}

Animator* PlayerMotivarAnimationC::findAnimator() {
  // The search repeats on each call until it succeeds, so an Animator that appears after Start is
  // still picked up; children are tried after the model itself.
  if (!animator && mainModel) {
    animator = mainModel->getComponent<Animator>();
    if (!animator) animator = mainModel->getComponentInChildren<Animator>(true);
  }
  return animator.get();
}

void PlayerMotivarAnimationC::Start() {
  if (!player) player = gameObject();
  AttackTriggerC* attacks = getComponent<AttackTriggerC>();
  // The attack component's model is preferred over this object as the default.
  if (!mainModel && attacks) mainModel = attacks->mainModel;
  if (!mainModel) mainModel = gameObject();
  if (attacks) attacks->useMotivar = true;
  // The status copied the flag when the controller was created; keep both telling the same.
  if (auto* status = getComponent<StatusC>()) status->useMotivar = true;
  if (!findAnimator()) engine().log().warning("Please assign an Animator to the creature's model", gameObject()->logPath());
  if (!controller && player) controller = player->getComponent<CharacterController>();
  // The flag is static and would otherwise carry over from an earlier scene.
  isRunning = false;
}

void PlayerMotivarAnimationC::Update() {
  if (auto* attacks = getComponent<AttackTriggerC>()) {
    attacking = attacks->isCasting;
    flinch = attacks->flinch;
  }
  Animator* a = findAnimator();
  // Written before the early returns so that hurt is also cleared on the frame the flinch ends.
  if (a) a->SetBool(hurtState, flinch);
  if (attacking || flinch) return;
  if (GlobalConditionC::freezeAll || GlobalConditionC::freezePlayer) return;
  Input& in = engine().input();
  if (a && controller && controller->isGrounded()) {
    // In the air the blend keeps the gait the creature took off with.
    a->SetFloat(moveHorizontalState, in.getAxis("Horizontal"));
    a->SetFloat(moveVerticalState, in.getAxis("Vertical"));
  }
  if (in.getKeyDown(KeyCode::R)) RunOrWalk();
  // Jump counts from either the button or the axis.
  if (a && (in.getButton("Jump") || in.getAxis("Jump") != 0) && !a->currentState().isName(jumpState)) {
    // Started once per jump: replaying it every held frame would hold it on its first pose.
    engine().log().info("btn");
    a->Play(jumpState);
  }
}

void PlayerMotivarAnimationC::AttackAnimation(std::string anim) {
  if (Animator* a = findAnimator()) {
    a->SetBool(jumpState, false);
    a->Play(anim);
  }
}

void PlayerMotivarAnimationC::PlayAnim(std::string anim) {
  if (Animator* a = findAnimator()) a->Play(anim);
}

void PlayerMotivarAnimationC::SetWeaponType(int val, const std::string& idle) {
  if (Animator* a = findAnimator()) {
    a->SetInteger("weaponType", val);
    a->Play(idle);
  }
}

// This flag is separate from the one of the same name in PlayerAnimationC; the movement controller
// reads this one.
void PlayerMotivarAnimationC::RunOrWalk() {
  isRunning = !isRunning;
  if (Animator* a = findAnimator()) a->SetBool("isRunning", isRunning);
}

}  // namespace sx
