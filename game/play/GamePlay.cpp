#include "game/play/GamePlay.h"

#include "engine/core/Engine.h"

namespace sx {
SX_COMPONENT(GamePlay);

void GamePlay::Start() { engine().time().setTimeScale(1); }

}  // namespace sx
