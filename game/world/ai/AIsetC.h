#pragma once
// The enemy and bystander AI. An aggressive character looks for the nearest player or ally
// about once a second, chases it, attacks from striking distance with its bullet prefab,
// flinches when hit and gives up (healing fully) when the target gets too far away. A
// non-aggressive one never looks for targets: it tells its PatrollingAiC to flee while the
// player is near. The quest driver clears followTarget when the player is untagged.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"
#include "engine/core/Template.h"

namespace sx {

class Animator;
class StatusC;
class PatrollingAiC;
class CharacterController;
class Animation;
class BulletStatusC;

enum class AIState { Moving = 0, Pausing = 1, Idle = 2, Patrol = 3 };

class AIsetC : public Behaviour {
public:
  bool isAuto = false;     // false: switched off before the first frame until activated
  bool Agressive = false;  // seeks and attacks; false: flees from the player
  Ref<GameObject> mainModel;     // legacy clips or the state machine; own object when unset
  Ref<GameObject> followTarget;  // current target
  float approachDistance = 2;    // striking distance
  float detectRange = 15;        // search and notice radius
  float lostSight = 100;         // the chase is given up this far away
  float speed = 4;               // chase speed, units per second
  float FleeAwayDistance = 20;   // flee radius when not aggressive
  bool useMotivar = false;       // state machine (true) or legacy clips
  Ref<Animator> animator;        // found on mainModel when unset
  std::string movingAnimation, walkAnimation, idleAnimation;  // clip or state names
  std::vector<std::string> attackAnimation;
  std::string hurtAnimation;
  bool flinch = false;     // flinching now
  bool stability = false;  // never flinches
  bool freeze = false;     // busy with an attack or a skill: no movement
  Template bulletPrefab;   // projectile or strike volume of the attack
  Ref<Transform> attackPoint;  // where attacks start; own transform when unset
  Ref<GameObject> CastEffect;  // shown for 0.5 s after each attack
  float attackCast = 0.3f;     // seconds from the attack clip to the projectile
  float attackDelay = 0.5f;    // recovery after the projectile
  AIState followState = AIState::Idle;
  float distance = 0;          // last horizontal distance to the target
  int atk = 0, matk = 0;       // copied from the status before the first frame
  Vector3 knock;               // knock-back velocity while flinching
  bool cancelAttack = false;   // a flinch aborts the attack in progress
  bool attacking = false, castSkill = false;
  Ref<GameObject> gos;         // the player, as the flee check found it
  Asset<AudioClip> attackVoice, hurtVoice;
  std::vector<Asset<AudioClip>> hurtNoises;  // flinch noises when there is no hurtVoice
  float noiseVol = 0.8f;
  bool aimAtTarget = true;     // turn attackPoint towards the target before firing
  float aimUpward = 0.8f;      // height added to the aim point
  float distance1 = 0;         // distance to the player measured by the flee check
  float lastFindTime = 0;      // seconds, time of the last target search

  static void describe(Describe<AIsetC>& d);

  void Start() override;
  void Update() override;

  // A hit: cancel the attack, knock back, flinch clip, chase. `dir` is not used.
  void Flinch(Vector3 dir);
  // Casts `skill` with the AI's own attackCast and attackDelay in place of castTime and delay.
  void ActivateSkill(const Template& skill, float castTime, float delay, const std::string& anim,
                     float MinDist, float MaxDist);
  // The target's position at the character's own height (own position without a target).
  Vector3 GetDestination() const;

  Routine Attack();
  Routine KnockBack();
  // Reads the skill and clip name kept by ActivateSkill: one cast at a time, and the frame
  // carries no copies.
  Routine UseSkill(const Template& skill, float castTime, float delay, const std::string& anim, float MinDist,
                   float MaxDist);

  // The nearest player or ally in range becomes followTarget; run at most once a second, each
  // character at its own moment of the second.
  void FindTarget();

private:
  StatusC* status() const;
  PatrollingAiC* mover() const;
  CharacterController* controller() const;
  Animation* legacy() const;
  void goIdle();
  void runAnimation();
  void idleAnimationPlay();
  void fleeCheck();
  void lookAtTarget();
  void aim();
  void checkDistance();
  void spawnAttack(const Template& prefab, const char* what);
  void playClip(const std::string& clip, bool immediately);
  void crossFade(const std::string& clip);
  void setBool(const char* name, bool v);
  void playVoice(const Asset<AudioClip>& clip, float volume);

  float playerRetry_ = -1;                 // last search for a missing player
  Template castingSkill_;                  // what UseSkill casts, kept while it runs
  std::string castingClip_;
  std::vector<BulletStatusC*> armScratch_;  // hit volumes of the attack just spawned
};

}  // namespace sx

SX_ENUM(sx::AIState, "Moving", "Pausing", "Idle", "Patrol");
