/*
 * Start adds expGain to the tagged player's StatusC; without a player or a StatusC nothing is
 * given.
 */
#include "game/world/utility/GainEXPC.h"

#include "engine/core/Engine.h"
#include "game/combat/StatusC.h"

namespace sx {
SX_COMPONENT(GainEXPC);

void GainEXPC::Start() {
  player = engine().findWithTag("Player");
  if (!player) return;
  if (auto* status = player->getComponent<StatusC>()) status->gainEXP(expGain);
}

}  // namespace sx
