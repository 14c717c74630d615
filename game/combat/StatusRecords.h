#pragma once
// Plain records a character status holds: its element table, resistances and hidden values.
#include <string>

#include "engine/reflect/Describe.h"

namespace sx {

// Element of a hit; indexes a status's element table.
enum class Elementala { Normal = 0, Fire = 1, Ice = 2, Earth = 3, Lightning = 4 };
// Which damage call a hit uses.
enum class AtkType { Physic = 0, Magic = 1 };

// Damage taken from one element, in percent.
struct elem {
  std::string elementName;
  int effective = 100;
  static void describe(Describe<elem>& d) {
    d.SX_FIELD(elementName).SX_FIELD(effective);
  }
};

// Percentages (0..100) that lower the chance of each status effect.
struct Resist {
  int poisonResist = 0;
  int silenceResist = 0;
  int webResist = 0;
  int stunResist = 0;
  static void describe(Describe<Resist>& d) {
    d.SX_FIELD(poisonResist)
        .SX_FIELD(silenceResist)
        .SX_FIELD(webResist)
        .SX_FIELD(stunResist);
  }
};

struct HiddenStat {
  bool doubleJump = false;
  int drainTouch = 0;  // percent of dealt damage healed back
  int autoGuard = 0;   // percent chance to refuse a hit with "Guard"
  int mpReduce = 0;    // percent off skill mana costs
  static void describe(Describe<HiddenStat>& d) {
    d.SX_FIELD(doubleJump)
        .SX_FIELD(drainTouch)
        .SX_FIELD(autoGuard)
        .SX_FIELD(mpReduce);
  }
};

}  // namespace sx

SX_ENUM(sx::Elementala, "Normal", "Fire", "Ice", "Earth", "Lightning");
SX_ENUM(sx::AtkType, "Physic", "Magic");
