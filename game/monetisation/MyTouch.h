#pragma once
// The publisher's touch tracker: MyTouchManage casts each touch (or the mouse while its button
// is involved) from the interface camera and hands it to the MyTouch it hits; MyTouch turns the
// touches it gets into pressed, released and clicked events. A MyTouch also asks for a
// publisher interstitial when it starts.
#include <cstdint>
#include <functional>
#include <map>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

namespace sx {

// An event without arguments with add and remove, as the tracker's listeners use it.
class TouchEvent {
public:
  int add(std::function<void()> f) {
    handlers_[next_] = std::move(f);
    return next_++;
  }
  void remove(int token) { handlers_.erase(token); }
  void raise() {
    auto now = handlers_;
    for (auto& [token, f] : now)
      if (handlers_.count(token) && f) f();
  }

private:
  std::map<int, std::function<void()>> handlers_;
  int next_ = 1;
};

class MyTouch : public Behaviour {
public:
  Touch touch;              // the last touch routed here
  bool isInUpdate = false;  // a touch was routed this frame
  bool isTouch = false;     // pressed
  int16_t touchTimeout = 0;  // frames since the last routed touch
  TouchEvent onClick, onDown, onUp;

  static void describe(Describe<MyTouch>& d) { d.SX_FIELD(isInUpdate).SX_FIELD(isTouch).SX_FIELD(touchTimeout); }

  void Start() override;
  void Update() override;
};

class MyTouchManage : public Behaviour {
public:
  Ref<Camera> uiCamera;  // the camera of the interface layer

  static void describe(Describe<MyTouchManage>& d) { d.SX_FIELD(uiCamera); }

  void Start() override;
  void Update() override;

private:
  void route(const Touch& t);
};

}  // namespace sx
