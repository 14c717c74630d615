/*
 * One component toggles the minimap camera's object, the other locks and hides the cursor once at
 * start.
 */
#include "game/world/utility/MinimapOnOffC.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace sx {
SX_COMPONENT(MinimapOnOffC);
SX_COMPONENT(LockMouseC);

void MinimapOnOffC::Update() {
  if (engine().input().getKeyDown(KeyCode::M) && minimapCam) OnOffCamera();
}

void MinimapOnOffC::OnOffCamera() {
  // Checked again here because a button can call this without passing through Update.
  if (minimapCam) minimapCam->setActive(!minimapCam->activeSelf());
}

void LockMouseC::Start() {
  Input& in = engine().input();
  in.setCursorLock(CursorLockMode::Locked);
  in.cursorVisible = false;
}

}  // namespace sx
