/*
 * Opens an SDL window with an OpenGL context and passes its events on. open() works in a fixed
 * order: video driver, context attributes, window, context, GL functions, swap interval; the
 * destructor undoes whichever of these steps were completed. After that, pollEvents() collects a
 * frame's events, hands each to the handler and the listeners, and reports whether closing was
 * requested.
 */
#include "engine/render/Window.h"

#include <cstdlib>

#include "engine/render/GL.h"

namespace sx {

namespace {
void* getProc(const char* name) { return SDL_GL_GetProcAddress(name); }
}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
  // Owned from the start, so each failing return below runs the destructor, which releases just
  // what was made so far.
  std::unique_ptr<Window> w(new Window());
  // An explicit SDL_VIDEODRIVER is the user's choice; the hint only fills in when it is unset.
  if (o.offscreen && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  else SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  // SDL picks its video driver during this call, so the hint has to be in place before it.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }
  w->videoInitialised_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  w->driver_ = driver ? driver : "";
  // A driver that shows nothing is still accepted under requireDisplay when SDL_VIDEODRIVER is
  // set.
  if (o.requireDisplay && (w->driver_ == "offscreen" || w->driver_ == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
    error = "no display to open a window on (SDL found only its \"" + w->driver_ + "\" video driver)";
    return nullptr;
  }

  // SDL uses these attributes when it creates the window and the context, so they must be set
  // before both. The reset clears values left by an earlier open().
  SDL_GL_ResetAttributes();
  if (o.gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!w->window_) {
    error = std::string("cannot create the window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("cannot create an ") + (o.gles ? "OpenGL ES 3.0" : "OpenGL 3.3") + " context: " + SDL_GetError();
    return nullptr;
  }
  // Needs a current context, which SDL_GL_CreateContext has just provided.
  if (!loadGL(&getProc, error)) {
    error = "cannot use the OpenGL context: " + error;
    return nullptr;
  }
  w->es_ = glIsES();
  // Vertical sync where the driver has it; a driver without it simply runs unsynchronised.
  if (o.vsync && !o.hidden && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (o.hidden || !o.vsync) SDL_GL_SetSwapInterval(0);
  return w;
}

// Teardown runs in reverse order of creation: the context goes before its window, and both before
// the video subsystem.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::pollEvents(const Listener& handler) {
  events_.clear();
  // A listener may add or remove listeners; the ones present now get this poll's events.
  std::vector<std::pair<int, Listener>> now = listeners_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Nothing here sets the flag back, so once closing is requested every later poll returns false
    // as well.
    if (e.type == SDL_QUIT) closeRequested_ = true;
    // The window id is compared so that closing another SDL window of the process does not count
    // as closing this one.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
        e.window.windowID == SDL_GetWindowID(window_))
      closeRequested_ = true;
    events_.push_back(e);
    if (handler) handler(e);
    for (auto& l : now) l.second(e);
  }
  return !closeRequested_;
}

int Window::addListener(Listener l) {
  // Ids come from a counter that only goes up, so an id already removed does not come to mean a
  // newer listener.
  listeners_.emplace_back(++lastListener_, std::move(l));
  return lastListener_;
}

void Window::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

Vector2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {float(w), float(h)};
}

Vector2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {float(w), float(h)};
}

void Window::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  // The desktop variant keeps the screen's current mode. The state changes only when SDL succeeds,
  // so after a failure the same call tries again.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

void Window::show() { SDL_ShowWindow(window_); }

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

}  // namespace sx

// For the sanitizer build's leak checker: what Mesa's drivers, LLVM and SDL keep until the
// process ends is theirs, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
  // Each "leak:" entry silences leaks whose call stack passes through a matching module, so the
  // sanitizer still reports the others.
  return "leak:swrast_dri\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\n"
         "leak:libSDL2\nleak:libdbus\nleak:libX11\nleak:libxcb\nleak:libwayland\n";
}
