#pragma once
// The pet's mind: follows its master, takes the nearest enemy anywhere as its target, chases it
// while it stays near the master, strikes it in chains armed as the player's own attacks, and
// goes back when it has strayed too far.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsTypes.h"

namespace sx {

class Animator;
class Collider;
class QuestManager;
class StatusC;

enum class AIStatef { Moving = 0, Pausing = 1, Escape = 2, Idle = 3, FollowMaster = 4 };
enum class AIatkType { Immobile = 0, MeleeDash = 1 };

class AIfriendC : public Behaviour {
public:
  Ref<Transform> master;
  Ref<GameObject> mainModel;
  bool useMotivar = false;
  Ref<Animator> animator;
  Ref<Transform> followTarget;
  Ref<Transform> Mate;
  float approachDistance = 30;
  float detectRange = 100;
  float lostSight = 200;
  float speed = 4;
  std::string movingAnimation, idleAnimation, eatAnimation;
  std::vector<std::string> attackAnimation = std::vector<std::string>(1);
  std::string hurtAnimation;
  bool stayWithMate = false;  // not read
  bool flinch = false;
  bool stability = false;
  bool freeze = false;
  Template attackPrefab;
  Ref<Transform> attackPoint;
  float attackCast = 0.5f;
  float attackDelay = 1.0f;
  int continueAttack = 1;
  float continueAttackDelay = 0.8f;
  AIStatef followState = AIStatef::FollowMaster;
  float distance = 0;
  float masterDistance = 0;
  int atk = 0, mag = 0;
  bool cancelAttack = false;
  bool meleefwd = false;
  AIatkType attackType = AIatkType::Immobile;
  std::vector<Asset<AudioClip>> attackVoice = std::vector<Asset<AudioClip>>(3);
  Asset<AudioClip> hurtVoice;
  Ref<GameObject> castEffect;
  Ref<QuestManager> Quest;

  static void describe(Describe<AIfriendC>& d);

  void Start() override;
  void Update() override;

  void Flinch(Vector3 dir);
  Vector3 GetDestination() const;
  Vector3 GetMasterPosition() const;
  void FindClosest();
  void CheckDistance();

private:
  StatusC* status() const;
  void playRun();
  void playIdle();
  void playClip(const std::string& clip, bool queued);
  void turnTowards(Vector3 point);
  void moveForward(float units);
  float horizontalTo(Vector3 point) const;
  void engage();
  void startChain();
  Routine Attack();
  Routine MeleeDash();
  Routine KnockBack();
  // The leash: straight at the master through whatever is in the way.
  void carry(float dt);
  bool insideSomething();
  void standOnGround();

  bool carried_ = false;     // the leash moved it lately; it is set down on the ground after
  bool passingThrough_ = false;  // inside an obstacle now: no controller move may push it back
  std::vector<Collider*> overlaps_;
  std::vector<RaycastHit> groundHits_;
};

}  // namespace sx

SX_ENUM(sx::AIStatef, "Moving", "Pausing", "Escape", "Idle", "FollowMaster");
SX_ENUM(sx::AIatkType, "Immobile", "MeleeDash");
