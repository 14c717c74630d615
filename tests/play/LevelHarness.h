#pragma once
// The test level loaded headless, with fresh saved state, and short ways to reach its parts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "support/Probe.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/combat/StatusC.h"
#include "game/play/QuestManager.h"

namespace sx::test {


inline std::filesystem::path freshDir(const std::string& tag) {
  static int n = 0;
  auto d = std::filesystem::temp_directory_path() /
           ("stomrax-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// A content folder that is the real one plus the screens a level leaves for: everything but
// the scenes is linked, the test level is also offered as the city scene "STOMRAX".
inline std::filesystem::path contentWithExits() {
  namespace fs = std::filesystem;
  struct Folder {
    fs::path path;
    ~Folder() {
      if (!path.empty()) fs::remove_all(path);
    }
  };
  static Folder folder;
  fs::path& dir = folder.path;
  if (!dir.empty()) return dir;
  dir = freshDir("content");
  fs::path real = STOMRAX_SOURCE_CONTENT;
  for (auto& e : fs::directory_iterator(real))
    if (e.path().filename() != "scenes" && e.path().filename() != "build.json")
      fs::create_directory_symlink(e.path(), dir / e.path().filename());
  fs::create_directories(dir / "scenes");
  fs::copy_file(real / "scenes" / "TestLevel.json", dir / "scenes" / "TestLevel.json");
  fs::copy_file(real / "scenes" / "TestLevel.json", dir / "scenes" / "STOMRAX.json");
  for (auto& e : fs::directory_iterator(fs::path(STOMRAX_TEST_FIXTURES) / "play" / "scenes"))
    fs::copy_file(e.path(), dir / "scenes" / e.path().filename());
  std::ofstream(dir / "build.json")
      << R"({"scenes": ["TestLevel", "STOMRAX", "LevelSelection-city", "LevelSelection-jungle", "MainMenu"]})";
  return dir;
}

struct LevelOptions {
  int currentLevel = 1;  // stored "CurrentLevel"
  int texture = 0;       // stored "setTexture"
  std::string scene = "TestLevel";
  bool withExits = false;
};

class Level {
public:
  explicit Level(LevelOptions o = {}) : dataDir(freshDir("data")) {
    EngineConfig c;
    c.content = o.withExits ? contentWithExits() : std::filesystem::path(STOMRAX_SOURCE_CONTENT);
    c.dataDir = dataDir;
    engine = std::make_unique<Engine>(c);
    engine->prefs().setInt("CurrentLevel", o.currentLevel);
    engine->prefs().setInt("setTexture", o.texture);
    std::string err;
    if (!engine->loadSceneNow(o.scene, &err)) ADD_FAILURE() << err;
    qm = engine->findObjectOfType<QuestManager>();
    if (!qm) ADD_FAILURE() << "the level has no quest driver";
  }
  ~Level() {
    engine.reset();
    std::filesystem::remove_all(dataDir);
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->step(frame);
  }
  void simulate(double seconds) { step(int(seconds / frame + 0.5)); }
  // Steps until pred holds; the seconds it took, or -1 after `limit` seconds.
  template <class F>
  double secondsUntil(F pred, double limit = 10) {
    for (int i = 0; i * frame < limit; ++i) {
      if (pred()) return i * frame;
      step();
    }
    return -1;
  }

  // An object by path from a root, active or not.
  GameObject* object(const std::string& path) const { return objectAt(*engine, path); }
  StatusC* enemy(const std::string& quest, const std::string& name) const {
    GameObject* go = object("Quests/" + quest + "/" + name);
    return go ? go->getComponent<StatusC>() : nullptr;
  }
  StatusC* player() const { return object("Player")->getComponent<StatusC>(); }
  Prefs& prefs() const { return engine->prefs(); }
  long long coins() const { return engine->prefs().getFunds("coins"); }

  // Briefing over: typed out and started, the quest's enemies awake.
  void startPlaying() {
    simulate(0.05 * 60);
    qm->StartGame();
    step(2);
  }
  // Makes the lists as long as `count` quests; the added ones need `kills` kills.
  void padQuests(int count, int kills = 3) {
    while (qm->questCount() < count) {
      qm->Quest.emplace_back();
      qm->QuestObjective.push_back("Padding quest.");
      qm->activePlayerAt.emplace_back();
      qm->EnemyKillInLevel.push_back(kills);
      qm->ObjectsDestroyInLevel.push_back(0);
      qm->ScoreInLevel.push_back(0);
    }
  }

  std::filesystem::path dataDir;
  std::unique_ptr<Engine> engine;
  QuestManager* qm = nullptr;
};

inline bool on(const Ref<GameObject>& go) { return go && go->activeSelf(); }

}  // namespace sx::test
