#include "game/combat/HealthBarCanvasC.h"

namespace sx {
SX_COMPONENT(HealthBarCanvasC);
}
