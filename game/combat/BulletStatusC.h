#pragma once
// The short-lived trigger volume that carries one attack: the swipe of a combo, a fireball, a
// soldier's bullet. Armed once by Setting with the attacker's numbers and side; a touch then
// decides by tags what happens to the target.
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "game/combat/StatusRecords.h"
#include "game/combat/StruckSet.h"

namespace sx {

class QuestManager;
class Collider;

// What a drain of `percent` gives back for a damage answer: 0 for a refusal or anything that is
// not a whole number, 1 for a product of 99 or less, else the product / 100.
int drainHeal(const std::string& popDamage, int percent);

class BulletStatusC : public Behaviour {
public:
  int damage = 10;       // lowest random bonus (inclusive)
  int damageMax = 20;    // highest random bonus (exclusive)
  int playerAttack = 5;  // the attacker's value, set when armed
  int totalDamage = 0;   // what the target's status is handed
  int variance = 15;     // spread of the roll in percent; 1..100 once spawned
  std::string shooterTag = "Player";  // "Player" or "Enemy"
  Ref<GameObject> shooter;
  Template Popup;       // shown on an enemy the player hits
  Template hitEffect;
  Template BurnEffect;  // magic hits, and vehicles, buildings and props
  Template CastEffect;  // shown when the volume appears
  bool flinch = false;
  bool penetrate = false;  // survives a hit on a character
  std::string popDamage;   // answer of the last damage call
  AtkType AttackType = AtkType::Physic;
  Elementala element = Elementala::Normal;
  Ref<QuestManager> Quest;
  int drainHp = 0;  // percent of dealt damage healed back to the shooter

  static void describe(Describe<BulletStatusC>& d);
  BulletStatusC();

  // Arms the volume: side, attacker and the damage roll.
  void Setting(int atk, int matk, std::string tag, GameObject* shooterObject);

  void OnReuse() override { struck_.clear(); }
  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  // What this volume has struck so far: each character (or prop, vehicle, building) once.
  const StruckSet& struck() const { return struck_; }

private:
  StruckSet struck_;
  std::string logPath_;  // kept between hits, so a pooled volume's log line reuses its storage
  std::vector<Component*> flinchScratch_;  // the same for the components a hit flinches
  Value soundArg_;                          // and for the name a hit sounds
  void hitWorld(GameObject& target);
  bool hitEnemy(GameObject& target);
  bool hitPlayerSide(GameObject& target);
  void drain();
  void sound(const GameObject& target);
  void shakeQuestCamera();
  void parentedBurn(GameObject& target);
  void spawnFacing(const Template& effect, Vector3 at, bool ownRotation, const GameObject& target);
  int rollBonus();
  Vector3 shooterForward() const;
  Vector3 towards(const GameObject& target) const;
};

}  // namespace sx
