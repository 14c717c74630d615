/*
 * Registers the skill, item and character tables as components.
 */
#include "game/combat/CombatRecords.h"

namespace sx {
SX_COMPONENT(SkillDataC);
SX_COMPONENT(ItemDataC);
SX_COMPONENT(CharacterDataC);
}  // namespace sx
