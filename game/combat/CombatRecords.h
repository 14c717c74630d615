#pragma once
// Editor data shared by the fighting components: skills, items and equipment, and the
// selectable characters. The three holders are components so a scene object can carry a table.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"
#include "engine/core/Template.h"
#include "game/combat/StatusRecords.h"

namespace sx {

// One castable skill of the creature.
struct SkillSetting {
  std::string skillName;
  std::string icon;                     // texture name
  Template skillPrefab;                 // the skill's hit volume
  Ref<GameObject> skillEffectToEnable;  // switched on when the skill fires
  Ref<Transform> AttackPoint;
  std::string skillAnimation;           // clip or state name
  int manaCost = 10;
  float castTime = 0.5f;                // seconds from the button to the volume
  float skillDelay = 0.3f;              // seconds from the volume until the creature is free
  std::string description;
  Template castEffect;                  // shown on the creature while casting
  std::string sendMsg;                  // sent to the creature's components when cast
  int whileAttack = 1;                  // 0 dash forward, 1 stand still, 2 move freely

  static void describe(Describe<SkillSetting>& d) {
    d.SX_FIELD(skillName)
        .SX_FIELD(icon)
        .SX_FIELD(skillPrefab)
        .SX_FIELD(skillEffectToEnable)
        .SX_FIELD(AttackPoint)
        .SX_FIELD(skillAnimation)
        .SX_FIELD(manaCost)
        .SX_FIELD(castTime)
        .SX_FIELD(skillDelay)
        .SX_FIELD(description)
        .SX_FIELD(castEffect)
        .SX_FIELD(sendMsg)
        .SX_FIELD(whileAttack);
  }
};

class SkillDataC : public Behaviour {
public:
  std::vector<SkillSetting> skill = std::vector<SkillSetting>(3);
  static void describe(Describe<SkillDataC>& d) { d.SX_FIELD(skill); }
};

// A skill of a skill tree: what unlocks it and what it costs.
struct SkillSlot {
  std::string skillName;
  int skillId = 0;
  std::vector<int> unlockConditionId;
  int unlockLevel = 1;
  int skPointUse = 1;
  bool learned = false;
  bool locked = false;

  static void describe(Describe<SkillSlot>& d) {
    d.SX_FIELD(skillName)
        .SX_FIELD(skillId)
        .SX_FIELD(unlockConditionId)
        .SX_FIELD(unlockLevel)
        .SX_FIELD(skPointUse)
        .SX_FIELD(learned)
        .SX_FIELD(locked);
  }
};

// A consumable: what it restores or raises.
struct Usable {
  std::string itemName;
  std::string icon, iconSprite;  // texture and sprite names
  Color spriteColor = Color::white();
  Template model;
  std::string description, description2, description3;
  int price = 10;
  int hpRecover = 0, mpRecover = 0, atkPlus = 0, defPlus = 0, matkPlus = 0, mdefPlus = 0;
  bool unusable = false;
  std::string sendMsg;

  static void describe(Describe<Usable>& d) {
    d.SX_FIELD(itemName)
        .SX_FIELD(icon)
        .SX_FIELD(iconSprite)
        .SX_FIELD(spriteColor)
        .SX_FIELD(model)
        .SX_FIELD(description)
        .SX_FIELD(description2)
        .SX_FIELD(description3)
        .SX_FIELD(price)
        .SX_FIELD(hpRecover)
        .SX_FIELD(mpRecover)
        .SX_FIELD(atkPlus)
        .SX_FIELD(defPlus)
        .SX_FIELD(matkPlus)
        .SX_FIELD(mdefPlus)
        .SX_FIELD(unusable)
        .SX_FIELD(sendMsg);
  }
};

enum class EqType { Weapon = 0, Armor = 1, Accessory = 2 };

// A piece of equipment: its numbers, its attack volume and the clips it brings.
struct Equip {
  std::string itemName;
  std::string icon, iconSprite;
  Color spriteColor = Color::white();
  Template model;
  bool assignAllWeapon = true;
  std::string description, description2, description3;
  int price = 10;
  int weaponType = 0;
  int attack = 5;
  int defense = 0, magicAttack = 0, magicDefense = 0;
  EqType EquipmentType = EqType::Weapon;
  Template attackPrefab;
  std::vector<std::string> attackCombo = std::vector<std::string>(3);  // clip names
  std::string idleAnimation, runAnimation, rightAnimation, leftAnimation, backAnimation, jumpAnimation,
      jumpUpAnimation;
  int whileAttack = 0;
  float attackSpeed = 0.18f;  // seconds between combo hits
  float attackDelay = 0.12f;  // seconds from a clip's start to its hit
  Resist statusResist;
  bool canDoubleJump = false;
  int autoGuard = 0, drainTouch = 0, mpReduce = 0;  // percentages

  static void describe(Describe<Equip>& d) {
    d.SX_FIELD(itemName)
        .SX_FIELD(icon)
        .SX_FIELD(iconSprite)
        .SX_FIELD(spriteColor)
        .SX_FIELD(model)
        .SX_FIELD(assignAllWeapon)
        .SX_FIELD(description)
        .SX_FIELD(description2)
        .SX_FIELD(description3)
        .SX_FIELD(price)
        .SX_FIELD(weaponType)
        .SX_FIELD(attack)
        .SX_FIELD(defense)
        .SX_FIELD(magicAttack)
        .SX_FIELD(magicDefense)
        .SX_FIELD(EquipmentType)
        .SX_FIELD(attackPrefab)
        .SX_FIELD(attackCombo)
        .SX_FIELD(idleAnimation)
        .SX_FIELD(runAnimation)
        .SX_FIELD(rightAnimation)
        .SX_FIELD(leftAnimation)
        .SX_FIELD(backAnimation)
        .SX_FIELD(jumpAnimation)
        .SX_FIELD(jumpUpAnimation)
        .SX_FIELD(whileAttack)
        .SX_FIELD(attackSpeed)
        .SX_FIELD(attackDelay)
        .SX_FIELD(statusResist)
        .SX_FIELD(canDoubleJump)
        .SX_FIELD(autoGuard)
        .SX_FIELD(drainTouch)
        .SX_FIELD(mpReduce);
  }
};

class ItemDataC : public Behaviour {
public:
  std::vector<Usable> usableItem = std::vector<Usable>(3);
  std::vector<Equip> equipment = std::vector<Equip>(3);
  static void describe(Describe<ItemDataC>& d) { d.SX_FIELD(usableItem).SX_FIELD(equipment); }
};

// Lines of a character's introduction; kept as authored.
struct TextDialogue {
  std::vector<std::string> textLine;
  static void describe(Describe<TextDialogue>& d) { d.SX_FIELD(textLine); }
};

// A selectable character.
struct PlayerData {
  std::string playerName;
  Template playerPrefab;
  Ref<GameObject> characterSelectModel;
  TextDialogue description;
  std::string guiDescription;  // texture name

  static void describe(Describe<PlayerData>& d) {
    d.SX_FIELD(playerName)
        .SX_FIELD(playerPrefab)
        .SX_FIELD(characterSelectModel)
        .SX_FIELD(description)
        .SX_FIELD(guiDescription);
  }
};

class CharacterDataC : public Behaviour {
public:
  std::vector<PlayerData> player = std::vector<PlayerData>(3);
  static void describe(Describe<CharacterDataC>& d) { d.SX_FIELD(player); }
};

// Voices of the attack controller.
struct AtkSound {
  std::vector<Asset<AudioClip>> attackComboVoice = std::vector<Asset<AudioClip>>(3);
  Asset<AudioClip> magicCastVoice;
  Asset<AudioClip> hurtVoice;
  static void describe(Describe<AtkSound>& d) {
    d.SX_FIELD(attackComboVoice).SX_FIELD(magicCastVoice).SX_FIELD(hurtVoice);
  }
};

}  // namespace sx

SX_ENUM(sx::EqType, "Weapon", "Armor", "Accessory");
