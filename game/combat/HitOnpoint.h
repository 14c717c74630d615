#pragma once
// The super attack: the super button slows the game down and marks every enemy that can be
// picked, taps pick up to four of them, and the attack button spends one stored super attack,
// plays the creature's first skill animation and kills the picked enemies one after another.
// The stored count lives in the preferences under "S_Atk" (a fresh install has one); with none
// left the super button offers a refill for a watched video.
#include <array>

#include "engine/core/Template.h"
#include "engine/physics/PhysicsTypes.h"

namespace sx {

class Animator;
class QuestManager;
class Text;
class Button;

class HitOnpoint : public Behaviour {
public:
  static constexpr int kMaxPicks = 4;
  // A saved count above this reads as the default: nobody earns that many, and adding to it
  // must never wrap.
  static constexpr int kMaxStored = 1000000;

  Ref<Animator> anim;              // the own state machine, found before the first frame
  bool Attack = false;
  Vector2 Pos;                     // last tap on the screen
  RaycastHit hit;                  // what the last tap's ray met
  bool GetTarget = false;          // picking mode
  Ref<GameObject> CastEffect;      // shown while the super attack runs
  int AttackLeft = 0;              // stored super attacks
  Ref<GameObject> WatchVideoMsg;   // the refill offer
  Ref<Text> AttackLeftText;
  Template SpecialAttackPrefab;    // spawned on the creature when the attack starts
  Ref<QuestManager> QM;
  std::array<Ref<GameObject>, kMaxPicks> EnemiesPicked;
  int noOfEnemies = 0;
  Ref<Button> attackBtn;           // starts the attack; shown after the first pick
  Ref<GameObject> pickPanel;       // the hint and cancel control shown while picking

  static void describe(Describe<HitOnpoint>& d);
  // A scene that starts with more picks than slots (or fewer than none) stops at load.
  static void validate(const HitOnpoint& c, LoadContext& ctx);

  void Awake() override;
  void Start() override;
  void Update() override;

  void GetTargets();
  void BeginSuperAttack();
  void CancelAttack();
  void EndAttack();
  void watchVideo();
  void watchVideoReward();
  void UpdateAttacks(int x);

  Routine AttackInProgress();

  bool attacking() const { return attacking_; }
  bool videoPending() const { return videoPending_; }

private:
  void showCount();
  void storeCount();
  void gameButtons(bool on);
  void pickTap(Vector2 screen);
  void clearPicks();

  bool attacking_ = false;     // AttackInProgress is running
  bool videoPending_ = false;  // a refill video was asked for and has not paid yet
};

}  // namespace sx
