// Loading and starting scenes of a city's size.
//
// BM_LoadCityScene: 5,000 objects in 10 included files, 300 prefab copies with overrides, bare
// meshes placed many times from one entry, and a quest driver with 30 records; the load alone.
//
// BM_StartCityScene: the game's own prefabs (props with their bodies, parked cars, soldiers and
// passers-by), each placed many times from one entry, with the creature and a quest driver of 30
// records after them, as the level lists them. Timed: reading the files and prefabs, making the
// objects and the first frame (every Awake and Start, the bodies entering the physics world).
// The same scene at 5,000 and at 20,000 objects shows whether starting grows with the scene's
// size or faster.
#include <algorithm>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Game.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

namespace sx {
namespace {

namespace fs = std::filesystem;

// A content folder with the real prefabs and recipes and a generated city scene.
fs::path makeBareCity() {
  fs::path dir = fs::temp_directory_path() / "stomrax-bench-city";
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes" / "City");
  fs::path real = STOMRAX_SOURCE_CONTENT;
  for (auto& e : fs::directory_iterator(real))
    if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), dir / e.path().filename());
  std::string main = R"({"objects": [{"name": "Player", "tag": "Player"}, {"name": "StartPoints", "children": [)";
  for (int q = 1; q <= 30; ++q) main += (q > 1 ? "," : "") + std::string(R"({"name": "Quest)") + std::to_string(q) + R"(", "position": [)" + std::to_string(q * 3) + ", 0, 0]}";
  main += R"(]}, {"name": "Quests", "children": [)";
  for (int q = 1; q <= 30; ++q) main += (q > 1 ? "," : "") + std::string(R"({"name": "Quest)") + std::to_string(q) + R"(", "active": false})";
  main += "]},";
  for (int b = 0; b < 10; ++b) {
    main += R"({"include": "City/Block)" + std::to_string(b) + "\"},";
    std::string block = R"({"objects": [{"name": "Block)" + std::to_string(b) + R"(", "position": [)" + std::to_string(b * 100) + R"(, 0, 0], "children": [)";
    for (int i = 0; i < 30; ++i)
      block += R"({"prefab": "Level/Soldier", "name": "Soldier)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i) +
               R"(, 0, 5], "set": {"StatusC.maxHealth": 80, "StatusC.health": 80}, "inside": {"Body": {"scale": [1.2, 1.2, 1.2]}}},)";
    for (int e = 0; e < 10; ++e) {
      block += R"({"name": "Prop)" + std::to_string(e) + R"(_", "tag": "Props", "components": [{"type": "MeshRenderer", "model": "bench"}], "places": [)";
      for (int p = 0; p < 43; ++p) block += (p ? "," : "") + std::string("[") + std::to_string(p * 2) + ", 0, " + std::to_string(e * 3) + ", 90]";
      block += "]},";
    }
    block += R"({"name": "Street"}]}]})";
    std::ofstream(dir / "scenes" / "City" / ("Block" + std::to_string(b) + ".json")) << block;
  }
  main += R"({"name": "QuestManager", "components": [{"type": "QuestManager", "Player": "Player", "quests": [)";
  for (int q = 1; q <= 30; ++q)
    main += (q > 1 ? "," : "") + std::string(R"({"quest": "Quests/Quest)") + std::to_string(q) + R"(", "start": "StartPoints/Quest)" +
            std::to_string(q) + R"(", "kills": 3, "score": 100, "objective": "Quest )" + std::to_string(q) + "\"}";
  main += "]}]}]}";
  std::ofstream(dir / "scenes" / "City.json") << main;
  return dir;
}

void BM_LoadCityScene(benchmark::State& state) {
  fs::path dir = makeBareCity();
  EngineConfig c;
  c.content = dir;
  Engine engine(c);
  installModules(engine);
  std::string err;
  if (!engine.loadSceneNow("City", &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  state.counters["objects"] = double(engine.sceneObjects().size());
  for (auto _ : state) {
    // Every load reads the files and prefabs afresh, as a player's first load does.
    engine.forgetLoadedFiles();
    if (!engine.loadSceneNow("City", &err)) state.SkipWithError(err.c_str());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadCityScene)->Unit(benchmark::kMillisecond);


// What one block of the generated city places, from the real prefabs.
struct Placed {
  const char* prefab;
  int copies;
};
constexpr Placed kBlock[] = {
    {"Level/Bench", 12},   {"Level/TrashCan", 12}, {"Level/LampPost", 12}, {"Level/Hydrant", 10},
    {"Level/Mailbox", 8},  {"Level/TrafficCone", 10}, {"Level/Crate", 12}, {"Level/Tree", 10},
    {"Level/Car", 6},      {"Level/Taxi", 4},      {"Level/Soldier", 8},  {"Level/Civilian", 6},
};

// A content folder with the real prefabs and recipes and a generated city of `blocks` blocks.
fs::path makeCity(int blocks) {
  fs::path dir = fs::temp_directory_path() / ("stomrax-bench-city-" + std::to_string(blocks));
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes" / "City");
  fs::path real = STOMRAX_SOURCE_CONTENT;
  for (auto& e : fs::directory_iterator(real))
    if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), dir / e.path().filename());
  std::ofstream(dir / "scenes" / "Empty.json") << R"({"objects": []})";
  std::string main = R"({"objects": [{"name": "StartPoints", "children": [)";
  for (int q = 1; q <= 30; ++q) main += (q > 1 ? "," : "") + std::string(R"({"name": "Quest)") + std::to_string(q) + R"(", "position": [)" + std::to_string(q * 3) + ", 0, 0]}";
  main += R"(]}, {"name": "Quests", "children": [)";
  for (int q = 1; q <= 30; ++q) main += (q > 1 ? "," : "") + std::string(R"({"name": "Quest)") + std::to_string(q) + R"(", "active": false})";
  main += "]},";
  for (int b = 0; b < blocks; ++b) {
    main += R"({"include": "City/Block)" + std::to_string(b) + "\"},";
    // Blocks in a square grid 120 m apart; each kind on its own row of the block.
    float bx = float(b % 12) * 120.0f, bz = float(b / 12) * 120.0f;
    std::string block = R"({"objects": [{"name": "Block)" + std::to_string(b) + R"(", "position": [)" + std::to_string(bx) +
                        ", 0, " + std::to_string(bz) + R"(], "children": [)";
    int row = 0;
    for (const Placed& p : kBlock) {
      block += R"({"prefab": ")" + std::string(p.prefab) + R"(", "name": "row)" + std::to_string(row) + R"(", "places": [)";
      for (int i = 0; i < p.copies; ++i)
        block += (i ? "," : "") + std::string("[") + std::to_string(i * 8) + ", 0, " + std::to_string(row * 8) + ", 90]";
      block += "]},";
      ++row;
    }
    block += R"({"name": "Street"}]}]})";
    std::ofstream(dir / "scenes" / "City" / ("Block" + std::to_string(b) + ".json")) << block;
  }
  main += R"({"prefab": "Player/Creature", "name": "Player", "position": [0, 0, -30]},)";
  main += R"({"name": "QuestManager", "components": [{"type": "QuestManager", "Player": "Player", "quests": [)";
  for (int q = 1; q <= 30; ++q)
    main += (q > 1 ? "," : "") + std::string(R"({"quest": "Quests/Quest)") + std::to_string(q) + R"(", "start": "StartPoints/Quest)" +
            std::to_string(q) + R"(", "kills": 3, "score": 100, "objective": "Quest )" + std::to_string(q) + "\"}";
  main += "]}]}]}";
  std::ofstream(dir / "scenes" / "City.json") << main;
  return dir;
}

// Objects the city holds with one block, and each further block's.
struct CitySize {
  int base = 0, perBlock = 1;
};
CitySize measureCity() {
  CitySize size;
  int held[2] = {0, 0};
  for (int blocks = 1; blocks <= 2; ++blocks) {
    fs::path dir = makeCity(blocks);
    EngineConfig c;
    c.content = dir;
    Engine engine(c);
    installModules(engine);
    std::string err;
    if (engine.loadSceneNow("City", &err)) held[blocks - 1] = int(engine.sceneObjects().size());
    fs::remove_all(dir);
  }
  size.base = held[0];
  size.perBlock = std::max(1, held[1] - held[0]);
  return size;
}

// range(0): the objects the city should hold; the blocks are as many as come nearest.
void BM_StartCityScene(benchmark::State& state) {
  static const CitySize size = measureCity();
  int blocks = 1 + std::max(0, int(state.range(0)) - size.base) / size.perBlock;
  fs::path dir = makeCity(blocks);
  EngineConfig c;
  c.content = dir;
  Engine engine(c);
  installModules(engine);
  std::string err;
  size_t objects = 0, bodies = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The previous copy goes outside the timing; every load reads the files and prefabs afresh,
    // as a player's first load does.
    if (!engine.loadSceneNow("Empty", &err)) state.SkipWithError(err.c_str());
    engine.forgetLoadedFiles();
    state.ResumeTiming();
    if (!engine.loadSceneNow("City", &err)) {
      state.SkipWithError(err.c_str());
      break;
    }
    engine.step(1.0f / 60.0f);
    state.PauseTiming();
    objects = engine.sceneObjects().size();
    bodies = 0;
    for (GameObject* go : engine.sceneObjects())
      if (go->activeInHierarchy() && go->getComponent<Collider>()) ++bodies;
    state.ResumeTiming();
  }
  state.counters["objects"] = double(objects);
  state.counters["bodies"] = double(bodies);
  state.counters["blocks"] = blocks;
  fs::remove_all(dir);
}
BENCHMARK(BM_StartCityScene)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
