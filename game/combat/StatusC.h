#pragma once
// The numbers of every fighting character and what a hit, a death, a status effect or a buff
// does to them. Hits enter through OnDamage / OnMagicDamage, which answer with the damage dealt
// as decimal text or a refusal ("Evaded", "Invulnerable", "Guard").
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Template.h"
#include "game/combat/StatusRecords.h"

namespace sx {

class QuestManager;
class GamePlay;

// Whether a dead enemy of this name counts as a kill for quest index `quest`.
bool killCountsForQuest(int quest, std::string_view objectName);

class StatusC : public Behaviour {
public:
  std::string characterName;
  int characterId = 0;  // not used here
  int level = 1;
  int atk = 0, def = 0, matk = 0, mdef = 0;
  int exp = 0;
  int maxExp = 100;  // display only
  int maxHealth = 0, health = 0;
  int maxMana = 100;
  float mana = 100;
  int statusPoint = 0, skillPoint = 0;  // not used here
  bool dead = false;
  bool immortal = false;  // every hit refused with "Invulnerable"
  bool temp = false;      // not used here
  Ref<QuestManager> Quest;   // looked up before the first frame
  Ref<GamePlay> manager;     // gives the score popup template
  Ref<GameObject> player;    // the object tagged "Player"
  std::string popDamage;     // text of the last ice damage
  Template Popup;            // popup used by the ice effect
  Ref<GameObject> mainModel; // visible model with the legacy clip player
  int addAtk = 0, addDef = 0, addMatk = 0, addMdef = 0;  // totals
  int skinAtk = 0;  // attack the creature's skin adds; part of addAtk through every recompute
  Template deathBody;        // corpse or wreck left at death
  std::string DeathAnimation;  // not used here
  std::string spawnPointName;  // where the player is placed
  int buffAtk = 0, buffDef = 0, buffMatk = 0, buffMdef = 0;
  int weaponAtk = 0, weaponMatk = 0;
  bool poison = false, iced = false, silence = false, web = false, stun = false;
  bool freeze = false;  // webbed, stunned or iced: attacks cannot start
  bool dodge = false;   // every hit refused with "Evaded"
  bool brave = false, barrier = false, mbarrier = false, faith = false;
  Template poisonEffect, silenceEffect, stunEffect, webbedUpEffect;
  std::string stunAnimation, webbedUpAnimation, icedUpAnimation;  // clip or state names
  std::vector<elem> elementEffective = std::vector<elem>(5);  // one per Elementala value
  Resist statusResist, eqResist, totalResist;
  HiddenStat hiddenStatus;
  bool useMotivar = false;  // animated by a state machine (true) or legacy clips on mainModel
  std::string sendMsgWhenDead;  // message sent to the own components at death

  static void describe(Describe<StatusC>& d);

  void Start() override;
  // Takes the character off the minimap.
  void OnDisable() override;

  std::string OnDamage(int amount, int element);
  std::string OnMagicDamage(int amount, int element);
  void Heal(int hp, int mp);
  void Death();
  void gainEXP(int gain);
  Routine LevelUp(int);
  void CalculateStatus();

  // 0 poison, 1 silence, 2 stun, 3 web, 4 ice; duration in seconds (ticks for poison and ice).
  void ApplyAbnormalStat(int statId, float duration);
  // 1 barrier, 2 magic barrier, 3 brave, 4 faith.
  void ApplyBuff(int statId, int amount, float duration);

  Routine OnPoison(int ticks);
  Routine OnSilence(float duration);
  Routine OnWebbedUp(float duration);
  Routine OnStun(float duration);
  Routine OnIced(int ticks);
  Routine OnBarrier(int amount, float duration);
  Routine OnMagicBarrier(int amount, float duration);
  Routine OnBrave(int amount, float duration);
  Routine OnFaith(int amount, float duration);

  // Percent of damage taken from an element; an index outside the table counts as 100.
  int elementPercent(int element);

private:
  std::string applyHit(int amount, int element, int defence, bool magic);
  bool resisted(int resist);
  GameObject* spawnEffect(const Template& effect, bool ownRotation);
  void spawnPopup(const Template& popup, const std::string& text);
  void playEffectClip(const std::string& clip, bool asState);
  void stopEffectClip(const std::string& clip);
  void endEffect(GameObject* effect);
};

}  // namespace sx
