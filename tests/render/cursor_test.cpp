// The cursor lock the game sets on Input reaches the window: Confined keeps the pointer in it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Window.h"

namespace sx {
namespace {

TEST(CursorLock, ConfinedGrabsThePointerInTheWindowAndNoneLetsItGo) {
  WindowOptions o;
  o.hidden = o.offscreen = true;
  o.vsync = false;
  std::string error;
  auto window = Window::open(o, error);
  ASSERT_TRUE(window) << error;
  SdlInput sdl;
  sdl.window = window->sdlWindow();
  Input input;
  auto grabbed = [&] { return (SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_MOUSE_GRABBED) != 0; };
  for (CursorLockMode mode : {CursorLockMode::Confined, CursorLockMode::Locked, CursorLockMode::Confined, CursorLockMode::None}) {
    input.setCursorLock(mode);
    sdl.apply(input);
    EXPECT_EQ(grabbed(), mode == CursorLockMode::Confined) << int(mode);
  }
}

}  // namespace
}  // namespace sx
