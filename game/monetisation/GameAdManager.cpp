#include "game/monetisation/GameAdManager.h"

#include "engine/core/Engine.h"
#include "game/monetisation/AndroidTool.h"

namespace sx {

void GameAdManager::Pause() {
  AndroidTool* bridge = AndroidTool::single();
  if (bridge && !bridge->ShieldAddress) bridge->ChaPing(1);
}

void GameAdManager::NewScene() {
  AndroidTool* bridge = AndroidTool::single();
  if (bridge && !bridge->ShieldAddress) bridge->ChaPing(1);
}

void GameAdManager::StartGame(const std::function<void()>& action) {
  AndroidTool* bridge = AndroidTool::single();
  if (bridge && !bridge->ShieldAddress)
    bridge->engine().log().info("GameAdManager: no chest box in this build; the level starts at once");
  if (action) action();
}

}  // namespace sx
