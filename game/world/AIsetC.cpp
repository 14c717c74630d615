/*
 * Registers the enemy AI component, whose code is in its header.
 */
#include "game/world/AIsetC.h"

namespace sx {
SX_COMPONENT(AIsetC);
}
