#pragma once
// Small helpers shared by the engine tests: an engine over a fixture folder, stepping by time,
// and a component that writes every lifecycle call into a journal.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/SceneLoader.h"

namespace sx::test {

inline std::filesystem::path fixtures(const std::string& sub) { return std::filesystem::path(STOMRAX_TEST_FIXTURES) / sub; }

// An object by path from a root of the scene, active or not (Engine::find sees active ones only).
inline GameObject* objectAt(const Engine& engine, const std::string& path) {
  auto slash = path.find('/');
  std::string root = path.substr(0, slash);
  for (GameObject* r : engine.rootObjects())
    if (r->name == root) {
      if (slash == std::string::npos) return r;
      if (Transform* t = r->transform()->find(path.substr(slash + 1))) return t->gameObject();
    }
  return nullptr;
}

// Loads scene-file text, as "bad.json", into the running scene: the load error, empty when it loaded.
inline std::string loadSceneText(Engine& engine, const std::string& text) {
  try {
    engine.loadObjects(SceneLoader::parse(text, "bad.json"), "bad.json");
  } catch (const LoadError& e) {
    return e.what();
  }
  return {};
}

// An engine over the game's own content folder.
inline EngineConfig realContent() {
  EngineConfig c;
  c.content = STOMRAX_SOURCE_CONTENT;
  return c;
}

inline EngineConfig configFor(const std::string& sub) {
  EngineConfig c;
  c.content = fixtures(sub);
  return c;
}

constexpr float frame = 1.0f / 60.0f;

inline void simulate(Engine& e, double seconds, float dt = frame) {
  int n = int(seconds / dt + 0.5);
  for (int i = 0; i < n; ++i) e.step(dt);
}

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Writes "<name>.<Hook>" for each call.
class Probe : public Behaviour {
public:
  std::string label = "probe";
  int updates = 0;
  static void describe(Describe<Probe>& d) { d.SX_FIELD(label); }
  void Awake() override { note("Awake"); }
  void OnEnable() override { note("OnEnable"); }
  void Start() override { note("Start"); }
  void FixedUpdate() override { note("FixedUpdate"); }
  void Update() override {
    ++updates;
    note("Update");
  }
  void LateUpdate() override { note("LateUpdate"); }
  void OnGUI() override { note("OnGUI"); }
  void OnDisable() override { note("OnDisable"); }
  void OnDestroy() override { note("OnDestroy"); }
  void note(const char* hook) { journal().push_back(label + "." + hook); }
};

}  // namespace sx::test
