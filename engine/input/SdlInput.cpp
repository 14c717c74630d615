#include "engine/input/SdlInput.h"

#include <SDL.h>

namespace sx {

namespace {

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

int mouseButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

bool wanted(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    case SDL_TEXTINPUT: return true;
    case SDL_WINDOWEVENT:
      return e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
    default: return false;
  }
}

}  // namespace

SdlInput::SdlInput(Vector2 windowSize) : window_{1280, 720} {
  setWindowSize(windowSize);
  queue_.reserve(64);
}

void SdlInput::setWindowSize(Vector2 w) {
  if (w.x > 0 && w.y > 0) window_ = w;
}

Vector2 SdlInput::windowToCanvas(Vector2 w) const {
  float s = scale();
  return {w.x / s, (window_.y - w.y) / s};
}

Vector2 SdlInput::fingerToCanvas(float x, float y) const {
  Vector2 c = canvasSize();
  return {x * c.x, (1.0f - y) * c.y};
}

void SdlInput::handle(const SDL_Event& e) {
  if (wanted(e)) queue_.push_back(e);
}

void SdlInput::apply(Input& input) {
  syncCursor(input);
  for (const SDL_Event& e : queue_) applyEvent(e, input);
  queue_.clear();

  auto pair = [&](int negative, int positive) {
    bool neg = moveHeld_[size_t(negative)] || moveHeld_[size_t(negative + 4)];
    bool pos = moveHeld_[size_t(positive)] || moveHeld_[size_t(positive + 4)];
    return float(pos) - float(neg);
  };
  // Only on a change, so a script or the touch stick can hold the axis while no key is down.
  Vector2 axes{pair(0, 1), pair(2, 3)};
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

    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) setWindowSize({float(e.window.data1), float(e.window.data2)});
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll(input);
      break;
    default: break;
  }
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
    // Two keys may give one KeyCode (both Return keys): it is held until the last goes up.
    if (heldCount_[size_t(kc)]++ == 0) {
      input.setKey(kc, true);
      if (const char* b = virtualButtonOf(kc)) input.setButton(b, true);
    }
    if (kc == KeyCode::Return && text.submit) text.submit();
  } else {
    KeyCode kc = held;
    if (kc == KeyCode::None) return;
    held = KeyCode::None;
    if (heldCount_[size_t(kc)] > 0 && --heldCount_[size_t(kc)] == 0) {
      input.setKey(kc, false);
      if (const char* b = virtualButtonOf(kc)) input.setButton(b, false);
    }
  }
}

SdlInput::Finger* SdlInput::finger(const SDL_TouchFingerEvent& f) {
  for (Finger& s : fingers_)
    if (s.id >= 0 && s.device == f.touchId && s.finger == f.fingerId) return &s;
  return nullptr;
}

void SdlInput::fingerDown(const SDL_TouchFingerEvent& f, Input& input) {
  Vector2 p = fingerToCanvas(f.x, f.y);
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
      if (input.touchDown(id, p)) s = Finger{f.touchId, f.fingerId, id};
      return;
    }
}

void SdlInput::releaseAll(Input& input) {
  input.releaseAll();
  keyOfScancode_.fill(KeyCode::None);
  heldCount_.fill(0);
  moveHeld_.fill(false);
  axesWritten_ = {};
  rightHeld_ = false;
  for (Finger& f : fingers_) f.id = -1;
}

// Game code locks and hides the cursor on Input; the window follows here. Without a video
// subsystem (tests, headless) there is nothing to follow.
void SdlInput::syncCursor(const Input& input) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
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
