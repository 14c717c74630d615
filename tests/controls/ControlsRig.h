#pragma once
// An engine with the window controls installed and no window: tests make up the SDL events a
// window would poll and step frames.
#include <SDL_events.h>

#include <initializer_list>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/ui/UISystem.h"
#include "platform/TouchControls.h"

namespace sx::test {

inline SDL_Event keyEvent(bool down, SDL_Scancode sc, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = sym;
  return e;
}

inline SDL_Event mouseButton(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.which = which;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

inline SDL_Event mouseMotion(int x, int y, int xrel, int yrel) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  return e;
}

// x, y normalised over the window, origin top-left, as SDL reports fingers.
inline SDL_Event fingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

inline SDL_Event windowEvent(Uint8 what, int w = 0, int h = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = w;
  e.window.data2 = h;
  return e;
}

class ControlsRig {
public:
  static constexpr float dt = 1.0f / 60.0f;

  explicit ControlsRig(Vector2 window = {1280, 720}) {
    ui = &UISystem::of(engine);
    installControls(engine, window);
    sdl = engine.module<SdlInput>();
    touch = engine.module<TouchControls>();
  }

  Input& input() { return engine.input(); }

  // Hands the events over as the window would, then runs one frame.
  void frame(std::initializer_list<SDL_Event> events = {}) {
    for (const SDL_Event& e : events) sdl->handle(e);
    engine.step(dt);
  }

  // A finger at a point in canvas units of the current window.
  SDL_Event finger(Uint32 type, SDL_FingerID id, Vector2 canvas) const {
    Vector2 c = sdl->canvasSize();
    return fingerEvent(type, id, canvas.x / c.x, 1.0f - canvas.y / c.y);
  }

  Engine engine;
  UISystem* ui = nullptr;
  SdlInput* sdl = nullptr;
  TouchControls* touch = nullptr;
};

}  // namespace sx::test
