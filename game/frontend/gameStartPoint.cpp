/*
 * Swaps the main-menu and shop panels, turning one off before the other on; Start opens on the
 * main menu.
 */
#include "game/frontend/gameStartPoint.h"

#include "engine/core/Engine.h"
#include "game/play/PrefKeys.h"

namespace sx {
SX_COMPONENT(gameStartPoint);

void gameStartPoint::Start() {
  if (MainMenu) MainMenu->setActive(true);
  if (InApp) InApp->setActive(false);
  // Read once here, so an unlock stored later shows only when this Start runs again.
  if (jungleLock) jungleLock->setActive(pref::get(engine().prefs(), pref::jungleLock) != 1);
}

void gameStartPoint::gotoInApp() {
  if (MainMenu) MainMenu->setActive(false);
  if (InApp) InApp->setActive(true);
}

void gameStartPoint::gotoMainMenu() {
  if (InApp) InApp->setActive(false);
  if (MainMenu) MainMenu->setActive(true);
}

}  // namespace sx
