#pragma once
// The game window: an SDL window with an OpenGL context. Input and sound plug into its events:
//
//   Window* w = engine.module<Renderer>()->window();
//   w->addListener([&](const SDL_Event& e) { ... });   // called while events are polled
//   for (const SDL_Event& e : w->events()) { ... }     // or read the frame's events later
//
// Hidden windows on SDL's offscreen driver give a GL context without any display, for
// screenshots, tests and benchmarks.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace sx {

struct WindowOptions {
  std::string title = "Stomrax";
  int width = 1280;  // window coordinates
  int height = 720;
  bool resizable = true;
  bool hidden = false;          // never shown: offscreen rendering
  bool offscreen = false;       // prefer SDL's offscreen driver (SDL_VIDEODRIVER still wins)
  bool requireDisplay = false;  // refuse drivers that show nothing (a window to play in)
  bool vsync = true;
  bool gles = false;  // an OpenGL ES 3.0 context instead of OpenGL 3.3 core
};

class Window {
public:
  using Listener = std::function<void(const SDL_Event&)>;

  // Null with a message in `error` when SDL, the window or the GL context cannot be made.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Reads every pending event: each goes to the listeners (and to `handler`), and the lot is
  // kept as this frame's events() until the next poll. Handles closing and resizing itself.
  // False once the player asked to close the window.
  bool pollEvents(const Listener& handler = {});
  const std::vector<SDL_Event>& events() const { return events_; }
  bool closeRequested() const { return closeRequested_; }

  // Returns an id for removeListener.
  int addListener(Listener l);
  void removeListener(int id);

  // Window coordinates, the space mouse and touch events use.
  Vector2 size() const;
  // Pixels of the framebuffer (larger than size() on high-density screens).
  Vector2 drawableSize() const;
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void show();

  // Presents the frame.
  void swap();
  void makeCurrent();

  SDL_Window* sdlWindow() const { return window_; }
  // The SDL video driver in use ("x11", "wayland", "offscreen"...).
  const std::string& driver() const { return driver_; }
  bool isES() const { return es_; }

private:
  Window() = default;

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string driver_;
  bool es_ = false;
  bool fullscreen_ = false;
  bool closeRequested_ = false;
  bool videoInitialised_ = false;
  std::vector<SDL_Event> events_;
  std::vector<std::pair<int, Listener>> listeners_;
  int lastListener_ = 0;
};

}  // namespace sx
