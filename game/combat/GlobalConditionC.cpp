#include "game/combat/GlobalConditionC.h"

namespace sx {
SX_COMPONENT(GlobalConditionC);
}
