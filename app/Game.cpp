#include "app/Game.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/FrameStats.h"
#include "app/LayoutCheck.h"
#include "app/Recording.h"
#include "app/autoplay/Autoplay.h"
#include "engine/audio/SdlAudio.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/FlyCamera.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/render/WidgetInput.h"
#include "engine/render/Window.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/Reload.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UISystem.h"
#include "game/frontend/PlayerSettings.h"
#include "game/play/QuestManager.h"
#include "platform/DailyRewards.h"
#include "platform/TouchControls.h"
#include "platform/UrlOpener.h"

namespace sx {

void installModules(Engine& engine) {
  if (!engine.module<UISystem>()) engine.addModule<UISystem>(engine);
  PlayerSettings::of(engine);
}

bool touchControlsLive(Engine& engine) {
  return QuestManager::playing(engine) || (!QuestManager::of(engine) && engine.findObjectOfType<FlyCamera>());
}

namespace {
// Headless runs stop here when neither --frames nor --seconds is given.
constexpr long long defaultHeadlessFrames = 600;
// Exit codes besides 0 (finished).
constexpr int kContentError = 1;  // the message names the file and the JSON path
constexpr int kBadCommandLine = 2;
constexpr int kNoDisplay = 3;     // no window or GL context can be had
constexpr int kOutputFailed = 4;  // a dump, screenshot or log file could not be written
// A window frame never advances the game by more than this (a stall, a dragged window).
constexpr double kLongestFrame = 0.1;

// The on-screen stick and buttons, over the canvases.
void drawTouchControls(Engine& engine, CanvasPainter& p) {
  const TouchControls* t = engine.module<TouchControls>();
  if (!t || !t->visible || !t->enabled() || !t->isLive()) return;
  TouchStickView stick = t->stick();
  float alpha = stick.active ? 1.0f : 0.6f;
  p.sprite({stick.base.x - stick.radius, stick.base.y - stick.radius, 2 * stick.radius, 2 * stick.radius}, "touch_ring", {1, 1, 1, alpha});
  p.sprite({stick.knob.x - stick.knobRadius, stick.knob.y - stick.knobRadius, 2 * stick.knobRadius, 2 * stick.knobRadius}, "touch_knob",
           {1, 1, 1, alpha});
  for (int i = 0; i < t->buttonCount(); ++i) {
    TouchButtonView b = t->button(i);
    p.sprite(b.rect, "touch_ring", b.pressed ? Color{1, 0.8f, 0.4f, 1} : Color{1, 1, 1, 0.75f});
    if (b.label) p.text(*b.label, b.rect, std::min(b.rect.height * 0.3f, 26.0f), TextAnchor::MiddleCenter, {1, 1, 1, 0.95f});
  }
}

// The button a pad would press, ringed.
void drawFocus(Engine& engine, CanvasPainter& p) {
  UISystem* ui = engine.module<UISystem>();
  if (!ui) return;
  Rect r = ui->focusRect();
  if (r.width <= 0 || r.height <= 0) return;
  constexpr float w = 5;  // canvas units
  const Color c{1, 0.85f, 0.2f, 1};
  p.rect({r.x - w, r.y - w, r.width + 2 * w, w}, c);
  p.rect({r.x - w, r.y + r.height, r.width + 2 * w, w}, c);
  p.rect({r.x - w, r.y, w, r.height}, c);
  p.rect({r.x + r.width, r.y, w, r.height}, c);
}

// A content mistake met while playing in a window, shown over the game until the next reload.
void drawContentError(const std::string& message, CanvasPainter& p) {
  if (message.empty()) return;
  constexpr size_t kLine = 120;  // characters per line at this size
  std::vector<std::string> lines{"Content error (fix the file, then F5 reloads):"};
  for (size_t i = 0; i < message.size(); i += kLine) lines.push_back(message.substr(i, kLine));
  float h = 28.0f * float(lines.size()) + 20;
  p.rect({20, 700 - h, 1240, h}, {0.45f, 0.05f, 0.05f, 0.9f});
  for (size_t i = 0; i < lines.size(); ++i)
    p.text(lines[i], {36, 700 - 38 - 28.0f * float(i), 1210, 28}, 18, TextAnchor::MiddleLeft, {1, 1, 1, 1});
}

struct LogFile {
  std::FILE* f = nullptr;
  ~LogFile() {
    if (f) std::fclose(f);
  }
};

std::unique_ptr<Window> openWindow(const Options& o, std::string& error) {
  WindowOptions w;
  w.width = o.width;
  w.height = o.height;
  w.gles = o.gles;
  if (o.headless) {
    // Only for --screenshot: a hidden window on SDL's offscreen driver needs no display.
    w.hidden = true;
    w.offscreen = true;
    w.resizable = false;
    w.vsync = false;
  } else {
    w.requireDisplay = true;
    w.vsync = !o.dtGiven;
  }
  return Window::open(w, error);
}
}  // namespace

int runGame(const std::vector<std::string>& args) {
  std::string error;
  auto parsed = parseCommandLine(args, error);
  if (!parsed) {
    std::fprintf(stderr, "stomrax: %s\n%s", error.c_str(), usageText);
    return kBadCommandLine;
  }
  Options o = *parsed;
  if (o.help) {
    std::fputs(usageText, stdout);
    return 0;
  }
  if (o.checkLayout) {
    if (!o.headless) {
      std::fprintf(stderr, "stomrax: --check-layout runs with --headless\n%s", usageText);
      return kBadCommandLine;
    }
    return runLayoutCheck(o);
  }
  LogFile logFile;
  if (!o.log.empty()) {
    logFile.f = std::fopen(o.log.c_str(), "w");
    if (!logFile.f) {
      std::fprintf(stderr, "stomrax: cannot write the log file %s (%s)\n", o.log.c_str(), std::strerror(errno));
      return kOutputFailed;
    }
  }

  std::optional<Recording> replay;
  std::optional<InputScript> script;
  if (!o.replay.empty()) {
    replay = Recording::load(o.replay, error);
    if (!replay) {
      std::fprintf(stderr, "stomrax: %s\n", error.c_str());
      return kBadCommandLine;
    }
    const RecordingStart& s = replay->start;
    o.seed = s.seed;
    o.seedGiven = true;
    o.scene = s.scene;
    o.level = s.level;
    o.levelSet = s.levelSet;
    o.autoplay = s.autoplay;
    o.frames = (long long)replay->frames.size();
    if (!s.script.empty()) {
      std::string text;
      for (const std::string& line : s.script) text += line + "\n";
      script = InputScript::parse(text, error, o.replay + " (its script)");
      if (!script) {
        std::fprintf(stderr, "stomrax: %s\n", error.c_str());
        return kBadCommandLine;
      }
    }
  }
  std::vector<std::string> scriptLines;  // kept in a recording
  if (!o.script.empty()) {
    script = InputScript::load(o.script, error);
    if (!script) {
      std::fprintf(stderr, "stomrax: %s\n", error.c_str());
      return kBadCommandLine;
    }
    if (!o.record.empty()) {
      std::ifstream in(o.script);
      for (std::string line; std::getline(in, line);) scriptLines.push_back(line);
    }
  }
  if (!o.content.empty() && !isFolder(o.content, &error)) {
    std::fprintf(stderr, "stomrax: --content %s: %s\n", o.content.c_str(), error.c_str());
    return kBadCommandLine;
  }

  long long frames = -1;  // -1: until the window closes
  if (o.frames) frames = *o.frames;
  else if (o.seconds) frames = (long long)(*o.seconds / o.dt + 0.5);
  else if (o.headless) frames = o.screenshotFrame > 0 ? o.screenshotFrame : defaultHeadlessFrames;
  if (o.screenshotFrame > frames && frames >= 0) {
    std::fprintf(stderr, "stomrax: --screenshot frame %lld comes after the last frame (%lld)\n%s", o.screenshotFrame, frames, usageText);
    return 2;
  }

  // The window before anything loads: without one there is nothing to play in.
  std::unique_ptr<Window> window;
  if (!o.headless || !o.screenshot.empty()) {
    window = openWindow(o, error);
    if (!window) {
      if (o.headless)
        std::fprintf(stderr,
                     "stomrax: cannot render the screenshot: %s\n"
                     "  --headless without --screenshot runs without any OpenGL\n",
                     error.c_str());
      else
        std::fprintf(stderr,
                     "stomrax: cannot open a window: %s\n"
                     "  without a display run headless: --headless, and --screenshot FILE[@FRAME] for a picture\n",
                     error.c_str());
      return kNoDisplay;
    }
  }

  EngineConfig cfg;
  cfg.content = o.content;
  cfg.dataDir = o.dataDir.empty() ? Prefs::defaultDataDir() : std::filesystem::path(o.dataDir);
  if (replay) cfg.dataDir.clear();  // in memory: the recording brings its own saved state
  cfg.seed = o.seed;
  cfg.headless = o.headless;

  Engine engine(cfg);
  // Standard error is for what needs a look; the systems' info lines go to a log file, or
  // there too with --verbose.
  const LogLevel least = logFile.f || o.verbose ? LogLevel::Info : LogLevel::Warning;
  std::FILE* logTo = logFile.f ? logFile.f : stderr;
  engine.log().echoTo(logTo, least);
  for (auto& line : engine.log().lines())  // lines written while the engine started
    if (line.level >= least) Log::write(logTo, line);
  // Every line is echoed as it comes; memory keeps only the recent ones for the whole session.
  engine.log().setCapacity(Log::kLinesKeptInPlay);
  if (!engine.contentError().empty()) {
    std::fprintf(stderr, "stomrax: %s\n", engine.contentError().c_str());
    return kContentError;
  }
  if (replay) {
    std::string here = contentFingerprint(engine.contentDir());
    if (here != replay->start.content) {
      std::fprintf(stderr, "stomrax: %s:1: recorded with another content folder (fingerprint %s; %s has %s)\n", o.replay.c_str(),
                   replay->start.content.c_str(), engine.contentDir().string().c_str(), here.c_str());
      return kBadCommandLine;
    }
    engine.prefs().add(replay->start.prefs);
  }
  RecordingWriter recorder;
  if (!o.record.empty()) {
    RecordingStart start;
    start.content = contentFingerprint(engine.contentDir());
    start.seed = o.seed;
    start.scene = o.scene.empty() && !engine.buildList().empty() ? engine.buildList().front() : o.scene;
    start.level = o.level;
    start.levelSet = o.levelSet;
    start.autoplay = o.autoplay;
    start.script = scriptLines;
    start.prefs = engine.prefs().contents();
    if (!recorder.open(o.record, start, error)) {
      std::fprintf(stderr, "stomrax: %s\n", error.c_str());
      return kOutputFailed;
    }
  }
  installModules(engine);
  // Headless runs without a picture still lay the canvases out for the size asked.
  UISystem::of(engine).setWindowSize({float(o.width), float(o.height)});

  Renderer* renderer = nullptr;
  std::string contentError;  // shown over the game in a window
  if (window) {
    WidgetInput& widgets = engine.addModule<WidgetInput>(engine);
    widgets.onFocusChanged = [](bool on) {
      if (on) SDL_StartTextInput();
      else SDL_StopTextInput();
    };
    renderer = &engine.addModule<Renderer>(engine, std::move(window));
    if (!renderer->ok()) {
      std::fprintf(stderr, "stomrax: cannot draw: %s\n  --headless without --screenshot runs without any OpenGL\n",
                   renderer->error().c_str());
      return kNoDisplay;
    }
    engine.log().info("render: " + glDescription());
    // Headless, only the frame that is saved gets drawn.
    renderer->enabled = !o.headless;
    renderer->addOverlay([&engine](CanvasPainter& p) { drawTouchControls(engine, p); });
    renderer->addOverlay([&engine](CanvasPainter& p) { drawFocus(engine, p); });
    renderer->addOverlay([&contentError](CanvasPainter& p) { drawContentError(contentError, p); });
  }
  // Keyboard, mouse, fingers and the on-screen controls, fed by the window's events.
  // A replay gets the same input path, fed from the recording instead of a window.
  std::vector<SDL_Event> polled;  // this frame's, for the recording
  if ((renderer && !o.headless) || replay) {
    Vector2 size = renderer && !o.headless ? renderer->window()->size() : Vector2{1280, 720};
    if (replay && !replay->frames.empty() && replay->frames.front().size) size = *replay->frames.front().size;
    installControls(engine, size);
    // The stick and its buttons are for steering: in play, or where a camera is flown.
    engine.module<TouchControls>()->live = [&engine] { return touchControlsLive(engine); };
    SdlInput& sdl = *engine.module<SdlInput>();
    WidgetInput& widgets = engine.module<WidgetInput>() ? *engine.module<WidgetInput>() : engine.addModule<WidgetInput>(engine);
    sdl.text.typed = [&widgets](std::string_view s) { widgets.type(s); };
    sdl.text.backspace = [&widgets] { widgets.backspace(); };
    sdl.text.submit = [&widgets] { widgets.submit(); };
  }
  if (renderer && !o.headless) {
    Window& win = *renderer->window();
    SdlInput& sdl = *engine.module<SdlInput>();
    sdl.window = win.sdlWindow();
    win.addListener([&sdl, &polled, recording = !o.record.empty()](const SDL_Event& e) {
      sdl.handle(e);
      if (recording && SdlInput::reads(e)) polled.push_back(e);
    });
    // Pads report through SDL's game controller events; those plugged in now arrive as added.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      engine.log().warning(std::string("no gamepads: ") + SDL_GetError());
    // Web addresses go to the desktop's browser; headless runs only record them.
    UrlOpener::of(engine).system = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
  }
  // After the engine, so that the device closes before the engine goes; silent without one.
  std::unique_ptr<SdlAudio> sound;
  if (!o.headless) sound = std::make_unique<SdlAudio>(engine);

  if (o.level) {
    engine.prefs().setInt("CurrentLevel", *o.level);
    engine.prefs().setInt("Complete", *o.level);
  }
  if (!o.levelSet.empty()) engine.prefs().setString("sceneIndex", o.levelSet == "city" ? "STOMRAX" : "jungle");

  // Now that the renderer and the controls are there too.
  PlayerSettings::of(engine).apply();

  std::string scene = o.scene;
  if (scene.empty()) {
    const auto& list = engine.buildList();
    if (!list.empty()) scene = list.front();
    else {
      std::fprintf(stderr, "stomrax: %s/build.json lists no scenes\n", engine.contentDir().c_str());
      return kContentError;
    }
  }
  if (!engine.loadSceneNow(scene, &error)) {
    std::fprintf(stderr, "stomrax: %s\n", error.c_str());
    return kContentError;
  }

  UIScriptSink sink(engine);
  if (script)
    engine.addInputSource([&](Engine& e) { script->apply(e.time().unscaledTime(), e.input(), sink); });
  // After the script's source: where both drive one control on a frame, the player's hand wins.
  std::unique_ptr<Autoplay> autoplay;
  if (o.autoplay) {
    autoplay = std::make_unique<Autoplay>(engine, o.seed);
    autoplay->install();
  }

  std::unique_ptr<FrameStats> stats;
  if (o.stats) {
    stats = std::make_unique<FrameStats>(engine, renderer, frames);
    if (renderer) renderer->addOverlay([&stats](CanvasPainter& p) { stats->draw(p); });
  }

  int code = 0;
  bool shotTaken = false;
  auto saveShot = [&] {
    std::string err;
    if (!renderer->saveScreenshot(o.screenshot, err)) {
      std::fprintf(stderr, "stomrax: %s\n", err.c_str());
      code = code ? code : kOutputFailed;
    }
    shotTaken = true;
  };
  auto frameDone = [&] {
    if (!engine.fatalError().empty() && !o.headless) {
      // In a window a designer fixes the file and reloads; the scene that ran goes on.
      contentError = engine.fatalError();
      engine.clearFatalError();
    }
    if (!engine.fatalError().empty()) {
      std::fprintf(stderr, "stomrax: %s\n", engine.fatalError().c_str());
      code = kContentError;
      return false;
    }
    if (!o.screenshot.empty() && engine.time().frameCount() == o.screenshotFrame) saveShot();
    if (stats) stats->frameDone();
    return true;
  };

  auto reloadKey = [&] {
    if (!engine.input().getKeyDown(KeyCode::F5)) return;
    std::string err;
    contentError = reloadActiveScene(engine, &err) ? std::string() : err;
    if (!contentError.empty()) engine.log().error(contentError);
  };
  if (replay) {
    SdlInput& sdl = *engine.module<SdlInput>();
    for (long long i = 0; i < frames && !engine.quitRequested(); ++i) {
      const RecordedFrame& f = replay->frames[size_t(i)];
      if (f.size) {
        sdl.setWindowSize(*f.size);
        UISystem::of(engine).setWindowSize(*f.size);
      }
      if (f.clock) WallClock::of(engine).set(*f.clock);
      for (const SDL_Event& e : f.events) sdl.handle(e);
      if (renderer) renderer->enabled = i + 1 == o.screenshotFrame;
      engine.step(float(f.dt));
      if (!frameDone()) break;
      reloadKey();
    }
  } else if (o.headless) {
    for (long long i = 0; i < frames && !engine.quitRequested(); ++i) {
      if (renderer) renderer->enabled = i + 1 == o.screenshotFrame;
      engine.step(float(o.dt));
      if (!frameDone()) break;
    }
  } else {
    Window& win = *renderer->window();
    Uint64 last = SDL_GetPerformanceCounter();
    double ticks = double(SDL_GetPerformanceFrequency());
    while (!engine.quitRequested() && (frames < 0 || engine.time().frameCount() < frames)) {
      if (!win.pollEvents()) break;
      UISystem::of(engine).setWindowSize(win.size());
      Uint64 now = SDL_GetPerformanceCounter();
      double dt = o.dtGiven ? o.dt : std::clamp(double(now - last) / ticks, 0.0, kLongestFrame);
      if (engine.time().frameCount() == 0 && !o.dtGiven) dt = o.dt;
      last = now;
      if (!o.record.empty()) {
        // The wall clock holds still through a frame, so that the replay can set it the same.
        WallClock& clock = WallClock::of(engine);
        clock.useSystemClock();
        int64_t second = clock.now();
        clock.set(second);
        recorder.frame(dt, win.size(), second, polled);
        polled.clear();
      }
      engine.step(float(dt));
      if (!frameDone()) break;
      if (engine.input().getKeyDown(KeyCode::F11)) win.setFullscreen(!win.fullscreen());
      if (stats && engine.input().getKeyDown(KeyCode::F3)) stats->shown = !stats->shown;
      reloadKey();
      win.swap();
    }
    if (!o.record.empty() && !recorder.finish(error)) {
      std::fprintf(stderr, "stomrax: %s\n", error.c_str());
      code = code ? code : kOutputFailed;
    }
  }
  // Without a frame number the picture is of the state the run ended in.
  if (code == 0 && renderer && !o.screenshot.empty() && !shotTaken) {
    renderer->enabled = true;
    renderer->render();
    saveShot();
  }

  if (!o.dump.empty()) {
    std::ofstream out(o.dump);
    // Text typed by the player or read from saved data may not be UTF-8: replaced, not thrown.
    out << dumpScene(engine).dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    if (!out) {
      std::fprintf(stderr, "stomrax: cannot write the dump %s\n", o.dump.c_str());
      code = code ? code : kOutputFailed;
    }
  }
  if (stats) std::printf("stomrax: frame statistics: %s\n", stats->summary().c_str());
  std::printf("stomrax: ran %lld frames of \"%s\" %s\n", (long long)engine.time().frameCount(), engine.activeSceneName().c_str(),
              replay ? "replayed" : o.headless ? "headless" : "in a window");
  return code;
}

}  // namespace sx
