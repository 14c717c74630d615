/*
 * Turns the engine's mouse and touch state into focus for input fields and drags for sliders. Each
 * render() first drops a focus that can no longer be held, then handles the mouse, then the
 * touches, all through press() and drag(). press() finds its target with controlAt() and either
 * moves the focus or starts a slider drag, while dragFinger_ remembers which pointer owns that
 * drag. Typed text goes to the focused field and is dropped when there is none.
 */
#include "engine/render/WidgetInput.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace sx {

namespace {
// Depth first in draw order, so the last hit is the top-most.
void walk(const GameObject& go, Rect parent, bool isRoot, Vector2 p, Selectable*& hit) {
  // Returning here skips the children too, so nothing below an inactive object can be hit.
  if (!go.activeSelf() || go.destroyQueued()) return;
  Rect r = parent;
  if (!isRoot) {
    if (const Canvas* inner = go.getComponent<Canvas>(); inner && !inner->enabled()) return;
    if (const auto* rt = go.getComponent<RectTransform>()) r = rt->rectIn(parent);
  }
  if (r.contains(p)) {
    Selectable* s = go.getComponent<InputField>();
    if (!s) s = go.getComponent<Slider>();
    if (s && s->canInteract()) hit = s;
  }
  // Children are tried even when p is outside this rect, since a child may reach beyond its
  // parent.
  for (const Transform* c : go.transform()->children()) walk(*c->gameObject(), r, false, p, hit);
}
}  // namespace

Selectable* WidgetInput::controlAt(Vector2 p) const {
  UISystem& ui = UISystem::of(engine_);
  Selectable* hit = nullptr;
  for (const Canvas* c : ui.drawOrder()) walk(*c->gameObject(), ui.canvasRect(), true, p, hit);
  return hit;
}

bool WidgetInput::caretVisible() const {
  if (!focused_) return false;
  // 2.3 s after focusing, the remainder is 0.3 and the caret shows; at 2.7 s it is 0.7 and the
  // caret is hidden.
  return std::fmod(engine_.time().unscaledTime() - focusTime_, 1.0) < 0.5;
}

void WidgetInput::focus(InputField* f) {
  if (focused_.get() == f) return;
  unfocus();
  if (!f) return;
  focused_ = f;
  focusTime_ = engine_.time().unscaledTime();
  if (onFocusChanged) onFocusChanged(true);
}

void WidgetInput::unfocus() {
  InputField* f = focused_.get();
  // Cleared before the callbacks run, so a nested unfocus() from one of them finds nothing to end.
  focused_.reset();
  if (!f) return;
  if (onFocusChanged) onFocusChanged(false);
  f->endEdit();
}

void WidgetInput::type(std::string_view utf8) {
  if (InputField* f = focused_.get()) f->type(utf8);
}

void WidgetInput::backspace() {
  if (InputField* f = focused_.get()) f->backspace();
}

void WidgetInput::press(Vector2 p) {
  Selectable* hit = controlAt(p);
  if (auto* f = dynamic_cast<InputField*>(hit)) {
    focus(f);
    return;
  }
  if (focused_) unfocus();
  if (auto* s = dynamic_cast<Slider*>(hit)) {
    dragging_ = s;
    drag(p);
  }
}

void WidgetInput::drag(Vector2 p) {
  Slider* s = dragging_.get();
  if (!s || !s->canInteract()) {
    dragging_.reset();
    return;
  }
  Rect r = uiRectOf(*s->gameObject());
  // A slider spanning x 100 to 300 and pointed at 150 gets 0.25. The width test avoids dividing by
  // zero.
  if (r.width > 0) s->setNormalizedValue((p.x - r.x) / r.width);
}

void WidgetInput::render() {
  const Input& in = engine_.input();
  if (InputField* f = focused_.get(); f && !f->canInteract()) unfocus();
  // A set id that no longer resolves tells a vanished field from no focus at all; there is no
  // field left to call endEdit() on.
  if (focused_.id() && !focused_) {
    // The field went away while focused.
    focused_.reset();
    if (onFocusChanged) onFocusChanged(false);
  }
  if (in.getMouseButtonDown(0)) {
    dragFinger_ = -1;
    press(in.mousePosition());
  } else if (dragFinger_ == -1 && in.getMouseButton(0)) {
    drag(in.mousePosition());
  }
  if (dragFinger_ == -1 && !in.getMouseButton(0)) dragging_.reset();
  for (int i = 0; i < in.touchCount(); ++i) {
    Touch t = in.getTouch(i);
    if (t.phase == TouchPhase::Began) {
      dragFinger_ = t.fingerId;
      press(t.position);
    } else if (t.fingerId == dragFinger_) {
      if (t.phase == TouchPhase::Moved) drag(t.position);
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) dragging_.reset();
    }
  }
}

void WidgetInput::sceneUnloaded() {
  if (focused_.id() && onFocusChanged) onFocusChanged(false);
  focused_.reset();
  dragging_.reset();
}

}  // namespace sx
