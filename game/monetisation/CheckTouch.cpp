/*
 * A tap game stands between a request to start a level and the continuation that starts it. Show
 * stores the continuation and resets the fill and both once-only flags, FixedUpdate drains the
 * fill and bobs the chest, and TouchCheck adds to the fill. CheckValue then compares the fill with
 * the two thresholds, so it has to run after TouchCheck to see the tap just made.
 */
#include "game/monetisation/CheckTouch.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "game/monetisation/AndroidTool.h"

namespace sx {
SX_COMPONENT(CheckTouch);

void CheckTouch::Show(std::function<void()> action) {
  Engine* engine = Engine::current();
  if (!engine) return;
  CheckTouch* box = Instance.get();
  // A box made under another engine counts as missing and is replaced.
  if (!box || &box->engine() != engine) {
    box = nullptr;
    std::string error;
    GameObject* tmpl = engine->loadPrefab(kResource, &error);
    GameObject* made = tmpl ? engine->instantiate(*tmpl) : nullptr;
    if (made) {
      made->name = "ChestTouch";
      box = made->getComponent<CheckTouch>();
    }
    if (!box) {
      engine->log().error(std::string("CheckTouch: cannot show \"") + kResource + "\": " +
                          (error.empty() ? "it has no CheckTouch" : error));
      if (made) engine->destroy(made);
      if (action) action();
      return;
    }
    Instance = box;
    // Kept from the first showing on, not only after its Start.
    engine->dontDestroyOnLoad(made);
  }
  box->action = std::move(action);
  if (Slider* s = box->slider.get()) s->setValue(0);
  // The box is reused, so both flags must be cleared here or a later showing would neither ask for
  // advertising nor open.
  box->isGet = false;
  box->isAd = false;
  box->gameObject()->setActive(true);
}

float CheckTouch::height() const {
  GameObject* b = box.get();
  if (!b) return 0;
  // An interface chest is read by its anchored position, a plain object by its local one.
  // setHeight makes the same choice, so a height read here can be written back.
  if (auto* rt = b->getComponent<RectTransform>()) return rt->anchoredPosition.y;
  return b->transform()->localPosition().y;
}

void CheckTouch::setHeight(float y) {
  GameObject* b = box.get();
  if (!b) return;
  if (auto* rt = b->getComponent<RectTransform>()) {
    rt->anchoredPosition.y = y;
    return;
  }
  Vector3 p = b->transform()->localPosition();
  p.y = y;
  b->transform()->setLocalPosition(p);
}

void CheckTouch::Start() {
  Instance = this;
  engine().dontDestroyOnLoad(gameObject());
  if (!slider) engine().log().warning("Please assign the slider of the chest box", gameObject()->logPath());
  origin = height();
  // With the chest at height 100, the first half-bob runs from 120 down to 80 in one second; the
  // swap in FixedUpdate then sends it back up.
  form = 1.2f * origin;
  to = 0.8f * origin;
}

void CheckTouch::FixedUpdate() {
  float d = Time::fixedDeltaTime;
  if (Slider* s = slider.get()) s->setValue(s->value() - d / 3);
  if (GameObject* glow = boxBg.get()) glow->transform()->rotate(Vector3(0, 0, -1), 10 * d);
  posY += d;
  setHeight(Mathf::Lerp(form, to, Mathf::Clamp01(posY)));
  if (posY >= 1) {
    posY = 0;
    std::swap(form, to);
  }
}

void CheckTouch::TouchCheck() {
  if (Slider* s = slider.get()) s->setValue(s->value() + kPerTap);
}

void CheckTouch::CheckValue() {
  Slider* s = slider.get();
  float value = s ? s->value() : 0;
  // Compared with a little slack: six taps of 0.1 must open the box although the sum rounds
  // below 0.6 in floats.
  constexpr float eps = 1e-4f;
  if (value >= kAdAt - eps && !isAd) {
    isAd = true;
    AndroidTool* bridge = AndroidTool::single();
    if (bridge && !bridge->ShieldAddress) bridge->ChaPing(1);
  }
  if (value >= kOpenAt - eps && !isGet) {
    isGet = true;
    AndroidTool* bridge = AndroidTool::single();
    // The empty callback means the level does not depend on the video: the continuation below runs
    // without waiting for a completion report.
    if (bridge && !bridge->ShieldAddress) bridge->CallAdEvent(AndroidToolEnum::None, nullptr);
    // Hidden before the continuation runs: it may load a scene or show the box again.
    std::function<void()> go = action;
    gameObject()->setActive(false);
    if (go) go();
  }
}

}  // namespace sx
