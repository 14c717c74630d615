#include "engine/input/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace sx {

namespace {

// Works only for runs that are consecutive in KeyCode, such as A to Z or Alpha0 to Alpha9.
KeyCode offset(KeyCode first, int n) { return static_cast<KeyCode>(static_cast<int>(first) + n); }

// By the letter the key types; by its position when SDL knows no letter for it.
KeyCode keyCodeOf(const SDL_Keysym& k) {
  SDL_Keycode sym = k.sym;
  if (sym >= SDLK_a && sym <= SDLK_z) return offset(KeyCode::A, sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return offset(KeyCode::Alpha0, sym - SDLK_0);
  switch (sym) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // the phone's back key
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_F11: return KeyCode::F11;
    case SDLK_F5: return KeyCode::F5;
    case SDLK_F3: return KeyCode::F3;
    case SDLK_UNKNOWN: break;
    default: return KeyCode::None;
  }
  SDL_Scancode sc = k.scancode;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return offset(KeyCode::A, sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return offset(KeyCode::Alpha1, sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return KeyCode::Alpha0;
  return KeyCode::None;
}

const char* virtualButtonOf(KeyCode k) {
  switch (k) {
    case KeyCode::Space: return "Jump";
    case KeyCode::X: return "Fire1";
    case KeyCode::F: return "Fire2";
    case KeyCode::Return: return "Submit";
    case KeyCode::Escape: return "Cancel";
    default: return nullptr;
  }
}

// Slot in moveHeld_: left, right, down, up by position (WASD), then the same for the arrows.
int moveSlotOf(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_A: return 0;
    case SDL_SCANCODE_D: return 1;
    case SDL_SCANCODE_S: return 2;
    case SDL_SCANCODE_W: return 3;
    case SDL_SCANCODE_LEFT: return 4;
    case SDL_SCANCODE_RIGHT: return 5;
    case SDL_SCANCODE_DOWN: return 6;
    case SDL_SCANCODE_UP: return 7;
    default: return -1;
  }
}

// SDL numbers the middle button before the right one, while Input has right as 1 and middle as 2,
// so subtracting an offset would swap them.
int mouseButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// What a pad's button holds; None for the cross, Start and buttons without a use.
KeyCode keyOfPadButton(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::Space;
    case SDL_CONTROLLER_BUTTON_B: return KeyCode::Escape;
    case SDL_CONTROLLER_BUTTON_X: return KeyCode::X;
    case SDL_CONTROLLER_BUTTON_Y: return KeyCode::F;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::Alpha1;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::Alpha2;
    default: return KeyCode::None;
  }
}

// The slot in Pad::held the right trigger uses as a button (past every SDL button).
constexpr int kTriggerSlot = 31;
static_assert(SDL_CONTROLLER_BUTTON_MAX <= kTriggerSlot);

// Whether the event says the player left the game (false) or came back (true); nothing else.
std::optional<bool> foregroundOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: return false;
    case SDL_APP_DIDENTERFOREGROUND: return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: return false;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: return true;
        default: return std::nullopt;
      }
    default: return std::nullopt;
  }
}

}  // namespace

bool SdlInput::reads(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    case SDL_TEXTINPUT:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: return true;
    case SDL_WINDOWEVENT: return e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || foregroundOf(e).has_value();
    default: return foregroundOf(e).has_value();
  }
}

SdlInput::SdlInput(Vector2 windowSize) : window_{1280, 720} {
  setWindowSize(windowSize);
  queue_.reserve(64);
}

void SdlInput::setWindowSize(Vector2 w) {
  // A zero or negative size is ignored and the last usable one stays in force.
  if (w.x > 0 && w.y > 0) window_ = w;
}

Vector2 SdlInput::windowToCanvas(Vector2 w) const {
  float s = scale();
  // Window y grows downwards and canvas y upwards, hence the flip: at scale 1 in a window 720
  // high, y 700 becomes 20.
  return {w.x / s, (window_.y - w.y) / s};
}

Vector2 SdlInput::fingerToCanvas(float x, float y) const {
  Vector2 c = canvasSize();
  // SDL gives finger positions as fractions of the window, so y 0.25 from the top lands at 0.75 of
  // the canvas height.
  return {x * c.x, (1.0f - y) * c.y};
}

void SdlInput::handle(const SDL_Event& e) {
  if (reads(e)) queue_.push_back(e);
}

void SdlInput::apply(Input& input, float dt) {
  syncCursor(input);
  padMove_ = {};
  padPressed_ = false;
  for (const SDL_Event& e : queue_) applyEvent(e, input);
  queue_.clear();

  auto pair = [&](int negative, int positive) {
    bool neg = moveHeld_[size_t(negative)] || moveHeld_[size_t(negative + 4)];
    bool pos = moveHeld_[size_t(positive)] || moveHeld_[size_t(positive + 4)];
    return float(pos) - float(neg);
  };
  // Keys win over a pad, each axis on its own.
  Vector2 stick = padStick(SDL_CONTROLLER_AXIS_LEFTX);
  Vector2 axes{pair(0, 1), pair(2, 3)};
  if (axes.x == 0) axes.x = stick.x;
  if (axes.y == 0) axes.y = stick.y;
  // A push of the stick past half way moves a menu's focus once, until it comes back.
  Vector2 dir;
  if (std::fabs(stick.x) >= 0.5f || std::fabs(stick.y) >= 0.5f) {
    if (std::fabs(stick.x) >= std::fabs(stick.y)) dir.x = stick.x > 0 ? 1.0f : -1.0f;
    else dir.y = stick.y > 0 ? 1.0f : -1.0f;
  }
  if ((dir.x != 0 || dir.y != 0) && (dir.x != padMoveHeld_.x || dir.y != padMoveHeld_.y)) padMove_ = dir;
  padMoveHeld_ = dir;
  Vector2 look = padStick(SDL_CONTROLLER_AXIS_RIGHTX);
  if (look.x != 0 || look.y != 0) input.addMouseDelta(look * (padLookSpeed * std::max(dt, 0.0f)));
  // Only on a change, so a script or the touch stick can hold the axis while no key is down.
  if (axes.x != axesWritten_.x) input.setAxis("Horizontal", axes.x);
  if (axes.y != axesWritten_.y) input.setAxis("Vertical", axes.y);
  axesWritten_ = axes;
}

void SdlInput::applyEvent(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_KEYDOWN: key(e.key, true, input); break;
    case SDL_KEYUP: key(e.key, false, input); break;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL's copy of a touch as a mouse: the finger itself already reached the UI.
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      int b = mouseButtonOf(e.button.button);
      if (b < 0) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      input.setMousePosition(windowToCanvas({float(e.button.x), float(e.button.y)}));
      input.setMouseButton(b, down);
      if (b == 1) rightHeld_ = down;
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      input.setMousePosition(windowToCanvas({float(e.motion.x), float(e.motion.y)}));
      if (rightHeld_ || input.cursorLock() == CursorLockMode::Locked) {
        float k = mouseSensitivity / scale();
        input.addMouseDelta({float(e.motion.xrel) * k, -float(e.motion.yrel) * k});
      }
      break;
    }

    case SDL_FINGERDOWN: fingerDown(e.tfinger, input); break;
    case SDL_FINGERMOTION:
      if (Finger* f = finger(e.tfinger)) input.touchMove(f->id, fingerToCanvas(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (Finger* f = finger(e.tfinger)) {
        input.touchUp(f->id, fingerToCanvas(e.tfinger.x, e.tfinger.y));
        f->id = -1;
      }
      break;

    case SDL_TEXTINPUT:
      if (text.typed) text.typed(e.text.text);
      break;

    case SDL_CONTROLLERDEVICEADDED:
      // Opened so that its events come; replayed and made-up events need no device.
      if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_IsGameController(e.cdevice.which)) SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED: padGone(e.cdevice.which, input); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: padButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN, input); break;
    case SDL_CONTROLLERAXISMOTION: padAxis(e.caxis.which, e.caxis.axis, std::max(-1.0f, float(e.caxis.value) / 32767.0f), input); break;

    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) setWindowSize({float(e.window.data1), float(e.window.data2)});
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll(input);
      break;
    default: break;
  }
  if (std::optional<bool> fg = foregroundOf(e); fg && *fg != foreground_) {
    foreground_ = *fg;
    if (onForeground) onForeground(foreground_);
  }
}

void SdlInput::holdKey(KeyCode kc, bool down, Input& input) {
  if (kc == KeyCode::None) return;
  // Two keys (or a key and a pad's button) may give one KeyCode: held until the last goes up.
  if (down) {
    if (heldCount_[size_t(kc)]++ == 0) {
      input.setKey(kc, true);
      if (const char* b = virtualButtonOf(kc)) input.setButton(b, true);
    }
  } else if (heldCount_[size_t(kc)] > 0 && --heldCount_[size_t(kc)] == 0) {
    input.setKey(kc, false);
    if (const char* b = virtualButtonOf(kc)) input.setButton(b, false);
  }
}

SdlInput::Pad& SdlInput::pad(int32_t id) {
  for (Pad& p : pads_)
    if (p.id == id) return p;
  pads_.push_back(Pad{id});
  return pads_.back();
}

void SdlInput::padButton(int32_t id, int button, bool down, Input& input) {
  if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return;
  Pad& p = pad(id);
  if (p.held[size_t(button)] == down) return;
  p.held[size_t(button)] = down;
  if (button == SDL_CONTROLLER_BUTTON_START) {
    bool any = false;
    for (const Pad& o : pads_) any = any || o.held[SDL_CONTROLLER_BUTTON_START];
    input.setButton("Pause", any);
    return;
  }
  if (down) {
    switch (button) {
      case SDL_CONTROLLER_BUTTON_DPAD_UP: padMove_ = {0, 1}; break;
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN: padMove_ = {0, -1}; break;
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT: padMove_ = {-1, 0}; break;
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: padMove_ = {1, 0}; break;
      case SDL_CONTROLLER_BUTTON_A: padPressed_ = true; break;
      default: break;
    }
  }
  holdKey(keyOfPadButton(button), down, input);
}

void SdlInput::padAxis(int32_t id, int axis, float value, Input& input) {
  if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return;
  Pad& p = pad(id);
  p.axes[size_t(axis)] = value;
  if (axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
    // Pressed past half way, let go under a third: a trigger resting near half does not chatter.
    bool& held = p.held[kTriggerSlot];
    if (!held && value > 0.5f) {
      held = true;
      holdKey(KeyCode::Alpha3, true, input);
    } else if (held && value < 0.33f) {
      held = false;
      holdKey(KeyCode::Alpha3, false, input);
    }
  }
}

void SdlInput::padGone(int32_t id, Input& input) {
  for (size_t i = 0; i < pads_.size(); ++i) {
    if (pads_[i].id != id) continue;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      if (pads_[i].held[size_t(b)]) padButton(id, b, false, input);
    if (pads_[i].held[kTriggerSlot]) holdKey(KeyCode::Alpha3, false, input);
    pads_.erase(pads_.begin() + std::ptrdiff_t(i));
    return;
  }
}

// One stick of every pad (the strongest push wins), y up, with the dead zone taken out; the
// left stick also takes the cross.
Vector2 SdlInput::padStick(int firstAxis) const {
  Vector2 best;
  for (const Pad& p : pads_) {
    Vector2 v{p.axes[size_t(firstAxis)], -p.axes[size_t(firstAxis + 1)]};
    if (firstAxis == SDL_CONTROLLER_AXIS_LEFTX) {
      v.x += float(p.held[SDL_CONTROLLER_BUTTON_DPAD_RIGHT]) - float(p.held[SDL_CONTROLLER_BUTTON_DPAD_LEFT]);
      v.y += float(p.held[SDL_CONTROLLER_BUTTON_DPAD_UP]) - float(p.held[SDL_CONTROLLER_BUTTON_DPAD_DOWN]);
    }
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len <= padDeadZone) continue;
    float scaled = std::min(1.0f, (len - padDeadZone) / (1 - padDeadZone));
    v = v * (scaled / len);
    if (scaled > std::sqrt(best.x * best.x + best.y * best.y)) best = v;
  }
  return best;
}

void SdlInput::key(const SDL_KeyboardEvent& k, bool down, Input& input) {
  SDL_Scancode sc = k.keysym.scancode;
  if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES) return;
  if (down && k.keysym.sym == SDLK_BACKSPACE && text.backspace) text.backspace();
  if (k.repeat) return;

  if (int slot = moveSlotOf(sc); slot >= 0) moveHeld_[size_t(slot)] = down;

  KeyCode& held = keyOfScancode_[size_t(sc)];
  if (down) {
    if (held != KeyCode::None) return;  // its release was lost; it is still down
    KeyCode kc = keyCodeOf(k.keysym);
    if (kc == KeyCode::None) return;
    held = kc;
    holdKey(kc, true, input);
    if (kc == KeyCode::Return && text.submit) text.submit();
  } else {
    KeyCode kc = held;
    if (kc == KeyCode::None) return;
    held = KeyCode::None;
    holdKey(kc, false, input);
  }
}

SdlInput::Finger* SdlInput::finger(const SDL_TouchFingerEvent& f) {
  for (Finger& s : fingers_)
    if (s.id >= 0 && s.device == f.touchId && s.finger == f.fingerId) return &s;
  return nullptr;
}

void SdlInput::fingerDown(const SDL_TouchFingerEvent& f, Input& input) {
  Vector2 p = fingerToCanvas(f.x, f.y);
  // A second down from a finger already tracked is treated as a move and takes no new slot.
  if (Finger* known = finger(f)) {
    input.touchMove(known->id, p);
    return;
  }
  // The lowest id that neither a finger of ours nor any touch still listed on Input uses (a
  // touch that ended this frame is listed until the next), so two touches never share one.
  auto taken = [&](int id) {
    for (const Finger& s : fingers_)
      if (s.id == id) return true;
    for (int i = 0; i < input.touchCount(); ++i)
      if (input.getTouch(i).fingerId == id) return true;
    return false;
  };
  int id = 0;
  while (id < Input::kMaxTouches && taken(id)) ++id;
  if (id == Input::kMaxTouches) return;
  for (Finger& s : fingers_)
    if (s.id < 0) {
      // The slot is claimed only if Input accepted the touch; otherwise later motion and release
      // events for this finger find nothing and are ignored.
      if (input.touchDown(id, p)) s = Finger{f.touchId, f.fingerId, id};
      return;
    }
}

void SdlInput::releaseAll(Input& input) {
  input.releaseAll();
  keyOfScancode_.fill(KeyCode::None);
  heldCount_.fill(0);
  moveHeld_.fill(false);
  for (Pad& p : pads_) {
    p.held.fill(false);
    p.axes.fill(0);
  }
  padMoveHeld_ = {};
  axesWritten_ = {};
  rightHeld_ = false;
  for (Finger& f : fingers_) f.id = -1;
}

// Game code locks and hides the cursor on Input; the window follows here. Without a video
// subsystem (tests, headless) there is nothing to follow.
void SdlInput::syncCursor(const Input& input) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // SDL is called only when the mode differs from the one last applied, not on each frame.
  if (input.cursorLock() != cursorSynced_) {
    cursorSynced_ = input.cursorLock();
    SDL_SetRelativeMouseMode(cursorSynced_ == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    if (window) SDL_SetWindowGrab(window, cursorSynced_ == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
  }
  if (input.cursorVisible != cursorShown_) {
    cursorShown_ = input.cursorVisible;
    SDL_ShowCursor(cursorShown_ ? SDL_ENABLE : SDL_DISABLE);
  }
}

}  // namespace sx
