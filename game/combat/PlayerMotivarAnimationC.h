#pragma once
// Animates the creature through its state machine: the stick axes become the "horizontal" and
// "vertical" parameters while it stands on ground, the flinch flag becomes "hurt", the jump
// button plays the jump state, and R toggles running. The running flag is shared by every
// creature: the movement controller raises the forward speed limit from it.
#include <string>

#include "engine/core/Component.h"

namespace sx {

class Animator;
class CharacterController;

class PlayerMotivarAnimationC : public Behaviour {
public:
  Ref<GameObject> player;     // the creature's root; this object when unset
  Ref<GameObject> mainModel;  // the model; this object when unset
  Ref<Animator> animator;     // found on mainModel when unset
  Ref<CharacterController> controller;  // the player's
  std::string moveHorizontalState = "horizontal";
  std::string moveVerticalState = "vertical";
  std::string jumpState = "jump";  // the jump state and a bool cleared before attacks
  std::string hurtState = "hurt";
  bool attacking = false;  // an attack or skill is playing
  bool flinch = false;     // the creature is flinching
  static inline bool isRunning = false;

  static void describe(Describe<PlayerMotivarAnimationC>& d);

  void Start() override;
  void Update() override;

  // Clears the jump flag so the attack is not cut short, then plays the attack state.
  void AttackAnimation(std::string anim);
  void PlayAnim(std::string anim);
  void SetWeaponType(int val, const std::string& idle);
  void RunOrWalk();

private:
  Animator* findAnimator();
};

}  // namespace sx
