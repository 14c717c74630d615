/*
 * Each placement reads the bridge's flag at the moment of the call and none waits for the location
 * check. Until that check clears the flag, banner and interstitial requests are dropped and
 * StartGame goes straight to its action.
 */
#include "game/monetisation/GameAdManager.h"

#include "engine/core/Engine.h"
#include "game/monetisation/AndroidTool.h"
#include "game/monetisation/CheckTouch.h"

namespace sx {

void GameAdManager::Pause() {
  AndroidTool* bridge = AndroidTool::single();
  if (bridge && !bridge->ShieldAddress) bridge->ChaPing(1);
}

void GameAdManager::NewScene() {
  AndroidTool* bridge = AndroidTool::single();
  if (bridge && !bridge->ShieldAddress) bridge->ChaPing(1);
}

void GameAdManager::MainBanner() {
  AndroidTool* bridge = AndroidTool::single();
  if (bridge && !bridge->ShieldAddress) bridge->ShowBanner();
}

void GameAdManager::StartGame(const std::function<void()>& action) {
  AndroidTool* bridge = AndroidTool::single();
  if (bridge && !bridge->ShieldAddress) {
    CheckTouch::Show(action);
    return;
  }
  if (action) action();
}

}  // namespace sx
