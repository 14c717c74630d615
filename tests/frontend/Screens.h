#pragma once
// The screens around a level, loaded headless from a small content folder (every scene of the
// road of a run, each reduced to what its components need), with saved state in a folder of
// its own so that a second Screens on the same folder is the next launch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "support/Probe.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UISystem.h"

namespace sx::test {


inline std::filesystem::path freshDir(const std::string& tag) {
  static int n = 0;
  auto d = std::filesystem::temp_directory_path() / ("stomrax-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// A data folder that outlives several launches.
struct DataDir {
  std::filesystem::path path = freshDir("screens");
  ~DataDir() { std::filesystem::remove_all(path); }
};

class Screens {
public:
  // Empty `scene`: nothing loaded yet.
  explicit Screens(const std::string& scene, const std::filesystem::path& dataDir = {}) {
    EngineConfig c;
    c.content = std::filesystem::path(STOMRAX_TEST_FIXTURES) / "frontend";
    c.dataDir = dataDir;
    engine = std::make_unique<Engine>(c);
    engine->addModule<UISystem>(*engine);
    // Keys held for a frame by press(), let go the frame after.
    engine->addInputSource([this](Engine& e) {
      for (auto it = keys_.begin(); it != keys_.end();) {
        e.input().setKey(it->first, it->second > 0);
        if (it->second-- <= 0) it = keys_.erase(it);
        else ++it;
      }
      if (inputHook) inputHook(e.input());
    });
    if (!scene.empty()) load(scene);
  }

  void load(const std::string& scene) {
    std::string err;
    if (!engine->loadSceneNow(scene, &err)) ADD_FAILURE() << err;
  }
  // Adds objects written in the scene format to the running scene.
  std::vector<GameObject*> add(const std::string& json) { return engine->loadObjects(SceneLoader::parse(json, "test.json"), "test.json"); }

  void step(int frames = 1, float dt = frame) {
    for (int i = 0; i < frames; ++i) engine->step(dt);
  }
  void simulate(double seconds) { step(int(seconds / frame + 0.5)); }
  // Seconds until pred holds, or -1 after `limit` seconds.
  double secondsUntil(const std::function<bool()>& pred, double limit = 10) {
    for (int i = 0; i * frame < limit; ++i) {
      if (pred()) return i * frame;
      step();
    }
    return -1;
  }

  // The key goes down in the next frame and up in the one after.
  void press(KeyCode k) { keys_[k] = 1; }
  bool click(const std::string& path) { return UISystem::of(*engine).clickPath(path); }

  GameObject* object(const std::string& path) const { return objectAt(*engine, path); }
  template <class T>
  T* get(const std::string& path) const {
    GameObject* go = object(path);
    return go ? go->getComponent<T>() : nullptr;
  }
  bool on(const std::string& path) const {
    GameObject* go = object(path);
    return go && go->activeSelf();
  }
  Prefs& prefs() const { return engine->prefs(); }
  const std::string& scene() const { return engine->activeSceneName(); }
  bool logged(const std::string& fragment) const { return engine->log().contains(fragment); }

  std::function<void(Input&)> inputHook;  // runs every frame after the keys
  std::unique_ptr<Engine> engine;

private:
  std::map<KeyCode, int> keys_;
};

}  // namespace sx::test
