#pragma once
// The creature's attacks: the melee combo, skills paid in mana, aiming the attack point where the
// camera centre looks, flinching when hit, and the refill of the fire-ball button (3 s, or at
// once for a watched video). It also makes the camera rig, tags the creature "Player" and draws
// the crosshair, skill and buff icons.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/combat/CombatRecords.h"

namespace sx {

class QuestManager;
class GamePlay;
class StatusC;
class Text;
class ARPGcameraC;

enum class AimType { Normal = 0, Raycast = 1 };

class AttackTriggerC : public Behaviour {
public:
  Ref<GameObject> mainModel;  // the model; the own object when unset
  Ref<QuestManager> QM;
  Ref<GamePlay> gameplay;
  std::vector<Ref<Text>> AttacksLeft = std::vector<Ref<Text>>(2);
  Ref<GameObject> watchVideoPnl;  // offers a video during the refill
  Ref<Transform> attackPoint;     // where attack volumes appear and which way they face
  Ref<Transform> cameraZoomPoint; // camera target in the aiming mode
  Template attackPrefab;          // the combo's attack volume
  bool useMotivar = false;        // animated by a state machine (true) or legacy clips
  int whileAttack = 0;            // during the combo: 0 dash forward, 1 stand still, 2 move freely
  AimType aimingType = AimType::Normal;
  bool atkDelay = false;          // the pause after a full combo
  bool freeze = false;            // no attack point: attacks off
  int skillIconSize = 80;         // pixels
  bool trig = false;
  float attackSpeed = 0.15f;      // seconds between combo hits
  float nextFire = 0;             // no new attack starts before this time
  float atkDelay1 = 0.1f;         // seconds from a clip's start to its hit
  std::vector<std::string> attackCombo = std::vector<std::string>(3);  // clip or state names
  float attackAnimationSpeed = 1;
  std::vector<SkillSetting> skill = std::vector<SkillSetting>(3);
  float timerMagic0 = 3;          // seconds for the fire-ball button to refill
  float timer = 0;
  Ref<GameObject> SpecialAttack;
  std::string hurt;               // legacy hurt clip
  std::string specialAttackAnimation;
  bool meleefwd = false;          // pushed forward at 5 units per second
  bool callMade = false;
  bool isCasting = false;
  int c = 0;                      // next combo clip
  int conCombo = 0;               // accepted presses not yet delivered
  Ref<Transform> Maincam;         // the camera rig
  Template MaincamPrefab;
  Template attackPointPrefab;
  int str = 0, matk = 0;
  std::string aimIcon;            // texture name
  int aimIconSize = 40;
  bool flinch = false;
  int skillEquip = 0;
  Vector3 knock;
  AtkSound sound;
  Ref<GameObject> pet;
  Ref<GameObject> castEff;
  std::string braveIcon, barrierIcon, faithIcon, magicBarrierIcon;
  int currentAttackId = 0;
  bool isFilling = false;         // the fire-ball button refills

  static inline Ref<AttackTriggerC> ins;  // the last created controller

  static void describe(Describe<AttackTriggerC>& d);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnGUI() override;

  void MagicAttack(int id);
  void watchVideo();
  void watchVideoReward();
  void Flinch(Vector3 direction);
  void WhileAttackSet(int watk);
  void specialAttack();
  void UpdateAttacksLeft();

  Routine AttackCombo();
  Routine MagicSkill(int skillID);
  Routine MeleeDash();
  Routine KnockBack();
  Routine attackDisabler(int id);
  Routine AfterVideoReward();

private:
  StatusC* status() const;
  ARPGcameraC* rig() const;
  void setControl(bool on);
  void playAttack(const std::string& clip, int legacyLayer, bool atSpeed);
  float comboPause(const std::string& clip);
  void aim();
  void faceAim();
  void spawnVolume(const Template& prefab);
  void playVoice(const Asset<AudioClip>& clip);
  void setFireBallFill(float f);
  float fireBallFill() const;
  bool validSkill(int id) const { return id >= 0 && id < int(skill.size()); }

  int videoToken_ = 0;
  float refill_ = 1;  // the fire-ball fill when the scene has no button for it
  std::array<RaycastHit, 16> aimHits_{};  // the aim ray's nearest hits, kept between frames
};

}  // namespace sx

SX_ENUM(sx::AimType, "Normal", "Raycast");
