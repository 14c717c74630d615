#include "platform/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "engine/input/SdlInput.h"
#include "engine/ui/UISystem.h"
#include "platform/AppLife.h"

namespace sx {

namespace {
constexpr float kReferenceWidth = 1280;

bool ended(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }
}  // namespace

TouchControls::TouchControls() {
  // Where the right thumb rests, clear of the corner; the attack button is the biggest, it is
  // pressed most. The skills have their buttons on the level's own canvas, above these.
  buttons = {
      {"Attack", {1060, 40, 180, 180}, "Fire1", KeyCode::X, true},
      {"Jump", {900, 40, 120, 120}, "Jump", KeyCode::Space, true},
  };
}

void TouchControls::setScreenSize(Vector2 c) {
  if (c.x > 0 && c.y > 0) screen_ = c;
}

Rect TouchControls::buttonRect(int i) const {
  if (i < 0 || i >= buttonCount()) return {};
  const TouchButton& b = buttons[size_t(i)];
  const float k = scale();
  Rect r = b.rect;
  float fromRight = kReferenceWidth - (r.x + r.width);
  r.width *= k;
  r.height *= k;
  r.y *= k;
  r.x = b.anchorRight ? screen_.x - fromRight * k - r.width : r.x * k;
  if (mirrored) r.x = screen_.x - (r.x + r.width);
  return r;
}

bool TouchControls::buttonPressed(int i) const {
  return i >= 0 && size_t(i) < buttonFingers_.size() && buttonFingers_[size_t(i)] >= 0;
}

TouchButtonView TouchControls::button(int i) const {
  if (i < 0 || i >= buttonCount()) return {};
  return {buttonRect(i), &buttons[size_t(i)].label, buttonPressed(i)};
}

float TouchControls::scale() const { return std::isfinite(controlScale) ? std::clamp(controlScale, 0.5f, 2.0f) : 1.0f; }

Vector2 TouchControls::restPoint() const {
  Vector2 r = stickRest * scale();
  if (mirrored) r.x = screen_.x - r.x;
  return r;
}

TouchStickView TouchControls::stick() const {
  TouchStickView v;
  v.active = stickFinger_ >= 0;
  v.base = v.active ? base_ : restPoint();
  v.radius = stickRadius * scale();
  v.knob = v.base + knobOffset_;
  v.knobRadius = knobRadius * scale();
  return v;
}

void TouchControls::press(size_t i, bool down, Input& input) {
  const TouchButton& b = buttons[i];
  if (!b.button.empty()) input.setButton(b.button, down);
  if (b.key != KeyCode::None) input.setKey(b.key, down);
}

void TouchControls::updateStick(Vector2 finger) {
  Vector2 offset = finger - base_;
  float radius = stickRadius * scale() > 0 ? stickRadius * scale() : 1.0f;
  float m = offset.magnitude();
  if (m > radius) offset = offset * (radius / m);
  knobOffset_ = offset;
  value_ = m < deadZone * radius ? Vector2{} : offset / radius;
}

void TouchControls::begin(const Touch& t, Input& input) {
  Vector2 p = t.position;
  if (blockedAt && blockedAt(p)) return;
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttonRect(int(i)).contains(p)) {
      // A second finger on a held button is spent on it, not passed to the drag area.
      if (buttonFingers_[i] < 0) {
        buttonFingers_[i] = t.fingerId;
        press(i, true, input);
      }
      return;
    }
  if ((p.x < screen_.x * 0.5f) != mirrored) {
    if (stickFinger_ < 0) {
      stickFinger_ = t.fingerId;
      base_ = p;
      knobOffset_ = {};
    }
    return;
  }
  if (dragFinger_ < 0) dragFinger_ = t.fingerId;
}

void TouchControls::apply(Input& input) {
  if (buttonFingers_.size() != buttons.size()) buttonFingers_.assign(buttons.size(), -1);
  if (!enabled_ || !isLive()) {
    release(input);
    return;
  }

  Vector2 before = value_;
  bool stickSeen = false, dragSeen = false;
  // Touches come oldest first, so a finger id that ended and began again within one frame is
  // let go before it is taken again.
  for (int i = 0; i < input.touchCount(); ++i) {
    Touch t = input.getTouch(i);
    if (t.phase == TouchPhase::Began) begin(t, input);
    bool gone = ended(t.phase);
    if (t.fingerId == stickFinger_) {
      stickSeen = true;
      updateStick(t.position);
      if (gone) {
        stickFinger_ = -1;
        knobOffset_ = {};
        value_ = {};
      }
    }
    if (t.fingerId == dragFinger_) {
      dragSeen = true;
      if (t.phase != TouchPhase::Began) input.addMouseDelta(t.deltaPosition * dragSensitivity);
      if (gone) dragFinger_ = -1;
    }
    if (gone)
      for (size_t b = 0; b < buttons.size(); ++b)
        if (buttonFingers_[b] == t.fingerId) {
          buttonFingers_[b] = -1;
          press(b, false, input);
        }
  }
  // A finger Input no longer lists (its touch was dropped) lets go too.
  if (!stickSeen && stickFinger_ >= 0) {
    stickFinger_ = -1;
    knobOffset_ = {};
    value_ = {};
  }
  if (!dragSeen) dragFinger_ = -1;
  for (size_t b = 0; b < buttons.size(); ++b) {
    if (buttonFingers_[b] < 0) continue;
    bool listed = false;
    for (int i = 0; i < input.touchCount() && !listed; ++i) listed = input.getTouch(i).fingerId == buttonFingers_[b];
    if (!listed) {
      buttonFingers_[b] = -1;
      press(b, false, input);
    }
  }

  // Only on a change, so the keyboard or a script can hold the axes while the stick rests.
  if (value_.x != before.x) input.setAxis("Horizontal", value_.x);
  if (value_.y != before.y) input.setAxis("Vertical", value_.y);
}

void TouchControls::release(Input& input) {
  if (buttonFingers_.size() != buttons.size()) buttonFingers_.assign(buttons.size(), -1);
  for (size_t b = 0; b < buttons.size(); ++b)
    if (buttonFingers_[b] >= 0) {
      buttonFingers_[b] = -1;
      press(b, false, input);
    }
  dragFinger_ = -1;
  stickFinger_ = -1;
  knobOffset_ = {};
  if (value_.x != 0) input.setAxis("Horizontal", 0);
  if (value_.y != 0) input.setAxis("Vertical", 0);
  value_ = {};
}

void installControls(Engine& engine, Vector2 windowSize) {
  if (engine.module<SdlInput>()) return;  // already installed
  SdlInput& sdl = engine.addModule<SdlInput>(windowSize);
  TouchControls& touch = engine.module<TouchControls>() ? *engine.module<TouchControls>() : engine.addModule<TouchControls>();
  touch.setScreenSize(sdl.canvasSize());
  UISystem::of(engine);  // now, not while the engine runs its modules
  AppLife& life = AppLife::of(engine);
  sdl.onForeground = [&life](bool foreground) {
    if (foreground) life.enter();
    else life.leave();
  };
  // The UI is looked up on use: the app may still swap modules after this call.
  touch.blockedAt = [&engine](Vector2 p) {
    UISystem* ui = engine.module<UISystem>();
    return ui && ui->hitTest(p) != nullptr;
  };
  engine.addInputSource([&sdl, &touch](Engine& e) {
    sdl.apply(e.input(), e.time().unscaledDeltaTime());
    if (UISystem* ui = e.module<UISystem>()) {
      ui->setWindowSize(sdl.windowSize());
      // A pad walks the menus: screens without the creature, or a level paused still. In play
      // its cross and stick walk the creature and A jumps.
      Vector2 move = sdl.padMove();
      if ((move.x != 0 || move.y != 0 || sdl.padPressed()) && (e.time().timeScale() == 0 || !e.findWithTag("Player"))) {
        if (move.x != 0 || move.y != 0) ui->moveFocus(move);
        if (sdl.padPressed()) ui->pressFocused();
      }
    }
    touch.setScreenSize(sdl.canvasSize());
    touch.apply(e.input());
  });
}

}  // namespace sx
