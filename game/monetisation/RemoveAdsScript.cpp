#include "game/monetisation/RemoveAdsScript.h"

namespace sx {
SX_COMPONENT(RemoveAdsScript);
}
