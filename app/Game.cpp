#include "app/Game.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UISystem.h"

namespace sx {

void installModules(Engine& engine) {
  if (!engine.module<UISystem>()) engine.addModule<UISystem>(engine);
}

namespace {
// Headless runs stop here when neither --frames nor --seconds is given.
constexpr long long defaultHeadlessFrames = 600;

struct LogFile {
  std::FILE* f = nullptr;
  ~LogFile() {
    if (f) std::fclose(f);
  }
};
}  // namespace

int runGame(const std::vector<std::string>& args) {
  std::string error;
  auto parsed = parseCommandLine(args, error);
  if (!parsed) {
    std::fprintf(stderr, "stomrax: %s\n%s", error.c_str(), usageText);
    return 2;
  }
  const Options& o = *parsed;
  if (o.help) {
    std::fputs(usageText, stdout);
    return 0;
  }
  if (o.autoplay || !o.screenshot.empty()) {
    std::fprintf(stderr, "stomrax: %s is not available in this build yet\n", o.autoplay ? "--autoplay" : "--screenshot");
    return 2;
  }

  LogFile logFile;
  if (!o.log.empty()) {
    logFile.f = std::fopen(o.log.c_str(), "w");
    if (!logFile.f) {
      std::fprintf(stderr, "stomrax: cannot write the log file %s\n", o.log.c_str());
      return 2;
    }
  }

  std::optional<InputScript> script;
  if (!o.script.empty()) {
    script = InputScript::load(o.script, error);
    if (!script) {
      std::fprintf(stderr, "stomrax: %s\n", error.c_str());
      return 2;
    }
  }

  EngineConfig cfg;
  cfg.content = o.content;
  cfg.dataDir = o.dataDir.empty() ? Prefs::defaultDataDir() : std::filesystem::path(o.dataDir);
  cfg.seed = o.seed;
  cfg.headless = true;
  if (!o.headless) std::printf("stomrax: this build has no window yet; running headless\n");

  Engine engine(cfg);
  engine.log().echoTo(logFile.f ? logFile.f : stderr);
  for (auto& line : engine.log().lines()) {  // lines written while the engine started
    if (logFile.f) std::fprintf(logFile.f, "%s\n", line.text.c_str());
    else std::fprintf(stderr, "%s\n", line.text.c_str());
  }
  installModules(engine);

  if (o.level) {
    engine.prefs().setInt("CurrentLevel", *o.level);
    engine.prefs().setInt("Complete", *o.level);
  }
  if (!o.levelSet.empty()) engine.prefs().setString("sceneIndex", o.levelSet == "city" ? "STOMRAX" : "jungle");

  std::string scene = o.scene;
  if (scene.empty()) {
    if (engine.buildList().empty()) {
      std::fprintf(stderr, "stomrax: %s/build.json lists no scenes\n", engine.contentDir().c_str());
      return 1;
    }
    scene = engine.buildList().front();
  }
  if (!engine.loadSceneNow(scene, &error)) {
    std::fprintf(stderr, "stomrax: %s\n", error.c_str());
    return 1;
  }

  UIScriptSink sink(engine);
  if (script)
    engine.addInputSource([&](Engine& e) { script->apply(e.time().unscaledTime(), e.input(), sink); });

  long long frames = defaultHeadlessFrames;
  if (o.frames) frames = *o.frames;
  else if (o.seconds) frames = (long long)(*o.seconds / o.dt + 0.5);

  int code = 0;
  for (long long i = 0; i < frames && !engine.quitRequested(); ++i) {
    engine.step(float(o.dt));
    if (!engine.fatalError().empty()) {
      std::fprintf(stderr, "stomrax: %s\n", engine.fatalError().c_str());
      code = 1;
      break;
    }
  }

  if (!o.dump.empty()) {
    std::ofstream out(o.dump);
    out << dumpScene(engine).dump(2) << "\n";
    if (!out) {
      std::fprintf(stderr, "stomrax: cannot write the dump %s\n", o.dump.c_str());
      code = code ? code : 1;
    }
  }
  std::printf("stomrax: ran %lld frames of \"%s\" headless\n", (long long)engine.time().frameCount(),
              engine.activeSceneName().c_str());
  return code;
}

}  // namespace sx
