#include "game/monetisation/GameAdManager.h"

#include "game/monetisation/AndroidTool.h"

namespace sx {

void GameAdManager::Pause() {
  AndroidTool* bridge = AndroidTool::single();
  if (bridge && !bridge->ShieldAddress) bridge->ChaPing(1);
}

}  // namespace sx
