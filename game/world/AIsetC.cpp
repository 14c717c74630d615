#include "game/combat/AIsetC.h"

namespace sx {
SX_COMPONENT(AIsetC);
}
