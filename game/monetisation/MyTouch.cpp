/*
 * Input flows in two stages: the manager raycasts each pointer and leaves the touch plus a mark on
 * the object it hits, and that object's own Update consumes the mark and raises events. Nothing
 * tells an object that a finger has left it, so release is also inferred from several frames
 * without a mark.
 */
#include "game/monetisation/MyTouch.h"

#include <limits>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/monetisation/GameAdManager.h"

namespace sx {
SX_COMPONENT(MyTouch);
SX_COMPONENT(MyTouchManage);

void MyTouch::Start() { GameAdManager::NewScene(); }

void MyTouch::Update() {
  if (!isInUpdate) {
    // The count is tested before it grows: three unmarked frames bring it from 0 to 3, and the
    // fourth raises the release. No click follows, since no Ended phase was seen here.
    if (touchTimeout >= 3 && isTouch) {
      isTouch = false;
      onUp.raise();
    } else if (touchTimeout < std::numeric_limits<int16_t>::max()) {
      // Held at its top: a tracker left alone for long must not wrap round to "just touched".
      ++touchTimeout;
    }
    return;
  }
  touchTimeout = 0;
  isInUpdate = false;
  if (touch.phase == TouchPhase::Began) {
    isTouch = true;
    onDown.raise();
  } else if (isTouch && (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled)) {
    isTouch = false;
    onUp.raise();
    if (touch.phase == TouchPhase::Ended) onClick.raise();
  } else if (!isTouch) {
    // A finger pressed elsewhere and slid onto this object arrives as Moved; it is rewritten as a
    // fresh press so that listeners get onDown before any onUp.
    touch.phase = TouchPhase::Began;
    isTouch = true;
    onDown.raise();
  }
}

void MyTouchManage::Start() {
  int ui = Layers::nameToLayer("UI");
  for (Camera* c : engine().findObjectsOfType<Camera>())
    if (c->gameObject()->layer == ui) {
      uiCamera = c;
      return;
    }
  engine().log().warning("Please assign a camera on the layer \"UI\" for the touch tracker", gameObject()->logPath());
}

void MyTouchManage::route(const Touch& t) {
  Camera* cam = uiCamera.get();
  if (!cam) return;
  auto hit = engine().physics().raycast(cam->screenPointToRay(t.position));
  if (!hit || !hit->gameObject) return;
  if (MyTouch* target = hit->gameObject->getComponent<MyTouch>()) {
    target->touch = t;
    target->isInUpdate = true;
  }
}

void MyTouchManage::Update() {
  Input& in = engine().input();
  for (int i = 0; i < in.touchCount(); ++i) route(in.getTouch(i));
  // The mouse as one more finger while its button is involved.
  bool down = in.getMouseButtonDown(0), up = in.getMouseButtonUp(0), held = in.getMouseButton(0);
  if (down || up || held) {
    Touch t;
    t.fingerId = -1;
    t.position = in.mousePosition();
    // If press and release fall in the same frame, the press wins.
    t.phase = down ? TouchPhase::Began : up ? TouchPhase::Ended : TouchPhase::Moved;
    route(t);
  }
}

}  // namespace sx
