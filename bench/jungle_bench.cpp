// A jungle fight on a height field: the game's creature (motor, camera rig, attacks) in a scene
// named "jungle" on the 257 x 257 ground of JungleGround.h, 50 enemies round it (soldiers
// shooting, Robos and Ogres striking) placed on the slopes, 80 props (trees, pines, bushes,
// crates, fences) snapped onto the ground among them. The stick turns the creature and walks it
// to and fro on the slope, X bites three times a second; every 50 frames (outside the timing)
// eight props shatter, so pieces are always in flight. Enemies are mortal: one that dies is
// replaced by a fresh copy (outside the timing), so 50 always fight. One 60 fps frame on one
// core without rendering; the goal is at most 1 ms.
//
// Counters: hits (health lost by an enemy, counted per frame and enemy), deaths, respawns,
// shatters, fragments in flight, heap allocations per frame (a steady fight makes none: they
// come from the replacements' first frames, STOMRAX_HEAP_TRACE=N shows), enemies fighting, the
// creature's tilt.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HeapCounter.h"
#include "JungleGround.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Terrain.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UISystem.h"
#include "game/combat/StatusC.h"
#include "game/world/ai/AIsetC.h"
#include "game/world/props/Props.h"
#include "platform/MeshExplosion.h"

namespace sx {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kEnemies = 50, kPropsPerKind = 16, kShatterEvery = 50, kShatterCount = 8;
const char* const kEnemyKinds[] = {"Level/Soldier", "Level/Robo", "Level/Ogre"};
const char* const kPropKinds[] = {"Level/Tree", "Level/Pine", "Level/Bush", "Level/Crate", "Level/Fence"};
// Where the fight is: on the slope east of the river.
constexpr float kCentreX = 40, kCentreZ = 10;

long long hits = 0, deaths = 0;

// Counts the hits and the death of one enemy.
class Tally : public Behaviour {
public:
  static void describe(Describe<Tally>&) {}
  StatusC* status = nullptr;
  int last = 0;
  bool counted = false;
  void Start() override {
    status = getComponent<StatusC>();
    last = status ? status->health : 0;
  }
  void Update() override {
    if (!status) return;
    if (status->health < last) ++hits;
    last = status->health;
    if (status->dead && !counted) {
      counted = true;
      ++deaths;
    }
  }
};
SX_COMPONENT(Tally);

struct JungleFight {
  fs::path content, data;
  std::unique_ptr<Engine> engine;
  std::vector<std::vector<float>> rows = bench::groundRows();
  std::vector<Ref<GameObject>> enemies;
  std::vector<GameObject*> props;
  long long frame = 0, shatters = 0, spawned = 0;
  bool ok = false;

  JungleFight() {
    std::string tag = std::to_string(::getpid());
    content = fs::temp_directory_path() / ("stomrax-jungle-bench-" + tag);
    data = fs::temp_directory_path() / ("stomrax-jungle-bench-data-" + tag);
    fs::remove_all(content);
    fs::remove_all(data);
    fs::create_directories(content / "scenes");
    fs::create_directories(content / "terrain");
    fs::create_directories(data);
    for (auto& e : fs::directory_iterator(STOMRAX_SOURCE_CONTENT))
      if (e.path().filename() != "scenes" && e.path().filename() != "build.json" && e.path().filename() != "terrain")
        fs::create_directory_symlink(e.path(), content / e.path().filename());
    writeScene();
    EngineConfig c;
    c.content = content;
    c.dataDir = data;
    c.headless = true;
    engine = std::make_unique<Engine>(c);
    engine->log().setCapacity(Log::kLinesKeptInPlay);
    UISystem::of(*engine);
    std::string error;
    if (!engine->loadSceneNow("jungle", &error)) return;
    engine->addInputSource([this](Engine& e) {
      Input& in = e.input();
      in.setAxis("Horizontal", 0.4f);
      in.setAxis("Vertical", (frame / 90) % 2 == 0 ? 0.4f : -0.4f);
      in.setKey(KeyCode::X, frame % 20 == 0);
    });
    GameObject* player = engine->find("Player");
    if (!player) return;
    if (auto* s = player->getComponent<StatusC>()) s->immortal = true;  // the enemies fight back
    for (int i = 0; i < kEnemies; ++i) enemies.push_back(spawn(i));
    for (GameObject* p : engine->findGameObjectsWithTag("Props"))
      if (p->getComponent<PropsDestroyer>()) props.push_back(p);
    for (int i = 0; i < 240; ++i) step();
    ok = props.size() >= size_t(kShatterCount) && player->compareTag("Player");
  }
  ~JungleFight() {
    engine.reset();
    fs::remove_all(content);
    fs::remove_all(data);
  }

  void writeScene() {
    {
      std::ofstream out(content / "terrain" / "bench.json");
      out << "{\"heights\": [";
      for (size_t j = 0; j < rows.size(); ++j) {
        out << (j ? ",\n[" : "\n[");
        for (size_t i = 0; i < rows[j].size(); ++i) out << (i ? ", " : "") << rows[j][i];
        out << "]";
      }
      out << "]}\n";
    }
    std::ofstream(content / "build.json") << R"({"scenes": ["jungle"]})";
    std::ofstream s(content / "scenes" / "jungle.json");
    s << R"({"objects": [
 {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "intensity": 0.95, "shadowStrength": 0.6}]},
 {"name": "Environment", "components": [{"type": "RenderSettings"}]},
 {"name": "Terrain", "layer": "Terrain", "components": [{"type": "Terrain", "size": [256, 256], "heightsFile": "terrain/bench.json",
   "texture": "grass", "tiling": [64, 64], "color": "#6E9A4A", "steepColor": "#7A6A52", "lowColor": "#8C7A58", "lowHeight": 0}]},
 {"prefab": "Player/CameraRig", "name": "Main Camera"},
 {"prefab": "Player/Creature", "name": "Player", "position": [)"
      << kCentreX << ", 0, " << kCentreZ << R"(],
  "components": [{"type": "AttackTriggerC", "Maincam": "Main Camera"}, {"type": "SnapToGround"}]})";
    // Props in a ring of rings round the creature, some within its reach.
    for (int k = 0; k < int(std::size(kPropKinds)); ++k) {
      s << ",\n {\"prefab\": \"" << kPropKinds[k] << "\", \"name\": \"Prop" << k << "_\", \"components\": [{\"type\": \"SnapToGround\"}], \"places\": [";
      for (int i = 0; i < kPropsPerKind; ++i) {
        int n = k * kPropsPerKind + i;
        float angle = float(n) * 97.0f * Mathf::Deg2Rad, r = 4.0f + float(n % 8) * 3.0f;
        s << (i ? ", " : "") << "[" << kCentreX + r * std::sin(angle) << ", 0, " << kCentreZ + r * std::cos(angle) << ", " << (n * 37) % 360 << "]";
      }
      s << "]}";
    }
    s << "\n]}\n";
  }

  Ref<GameObject> spawn(int i) {
    GameObject* prefab = engine->loadPrefab(kEnemyKinds[i % 5 < 2 ? 0 : i % 5 < 4 ? 1 : 2]);
    float angle = float(i + spawned) * 137.5f * Mathf::Deg2Rad;
    float r = 6.0f + float(i % 10) * 2.5f;
    float x = kCentreX + r * std::sin(angle), z = kCentreZ + r * std::cos(angle);
    GameObject* e = engine->instantiate(*prefab, Vector3{x, bench::surfaceAt(rows, x, z) + 0.02f, z}, Quaternion{});
    e->addComponent<Tally>();
    ++spawned;
    return e;
  }
  // Outside the timing: fresh enemies for the dead, and a round of shattering now and then.
  void upkeep() {
    for (size_t i = 0; i < enemies.size(); ++i) {
      GameObject* e = enemies[i].get();
      auto* s = e ? e->getComponent<StatusC>() : nullptr;
      if (!e || e->destroyQueued() || !s || s->dead) enemies[i] = spawn(int(i));
    }
    if (frame % kShatterEvery == 0) {
      for (int k = 0; k < kShatterCount; ++k) {
        GameObject* p = props[size_t(shatters + k) % props.size()];
        if (!p || p->destroyQueued()) continue;
        for (MeshRenderer* r : p->getComponentsInChildren<MeshRenderer>()) r->setEnabled(true);
        MeshExplosion::of(*engine).Shatter(*p);
      }
      shatters += kShatterCount;
    }
  }
  void step() {
    engine->step(kFrame);
    ++frame;
  }
  int fighting() const {
    int n = 0;
    for (const auto& e : enemies)
      if (GameObject* g = e.get())
        if (auto* ai = g->getComponent<AIsetC>()) n += ai->followTarget && ai->followState != AIState::Idle;
    return n;
  }
};

void BM_JungleFightFrame(benchmark::State& state) {
  JungleFight f;
  if (!f.ok) {
    state.SkipWithError("the jungle fight did not set up");
    return;
  }
  for (int i = 0; i < 1800; ++i) {
    f.upkeep();
    f.step();
  }
  bench::traceFramesIfAsked("jungle", [&] { f.step(); });
  const long long hits0 = hits, deaths0 = deaths, shatters0 = f.shatters, spawned0 = f.spawned;
  long long before = bench::heapAllocations.load(), frames = 0, moving = 0, upkeepAllocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    long long a = bench::heapAllocations.load();
    f.upkeep();
    upkeepAllocs += bench::heapAllocations.load() - a;
    state.ResumeTiming();
    f.step();
    moving += MeshExplosion::of(*f.engine).movingCount();
    ++frames;
  }
  const long long allocs = bench::heapAllocations.load() - before - upkeepAllocs;
  const double perFrame = 1.0 / double(frames ? frames : 1);
  state.counters["allocs_per_frame"] = double(allocs) * perFrame;
  state.counters["hits"] = double(hits - hits0);
  state.counters["deaths"] = double(deaths - deaths0);
  state.counters["shatters"] = double(f.shatters - shatters0);
  // Replacements for the dead; their first frame (Start) is inside the timing.
  state.counters["respawns"] = double(f.spawned - spawned0);
  state.counters["fragments_moving"] = double(moving) * perFrame;
  state.counters["fighting"] = f.fighting();
  state.counters["frames"] = double(frames);
  if (GameObject* p = f.engine->find("Player"))
    state.counters["creature_tilt_deg"] = Vector3::Angle(p->transform()->rotation() * Vector3::up(), Vector3::up());
}
BENCHMARK(BM_JungleFightFrame)->Unit(benchmark::kMicrosecond)->MinTime(3);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
