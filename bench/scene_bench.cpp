// Loading a scene of a city's size: 5,000 objects in 10 included files, 300 prefab copies with
// overrides, props placed many times from one entry, and a quest driver with 30 records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Game.h"
#include "engine/core/Engine.h"

namespace sx {
namespace {

namespace fs = std::filesystem;

// A content folder with the real prefabs and recipes and a generated city scene.
fs::path makeCity() {
  fs::path dir = fs::temp_directory_path() / "stomrax-bench-city";
  // A folder left by an earlier run goes first, so no stale scene or link mixes with the new ones.
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes" / "City");
  fs::path real = STOMRAX_SOURCE_CONTENT;
  // Everything but the scenes is linked rather than copied, so the real prefabs are read while the
  // generated City takes the place of the shipped scenes.
  for (auto& e : fs::directory_iterator(real))
    if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), dir / e.path().filename());
  std::string main = R"({"objects": [{"name": "Player", "tag": "Player"}, {"name": "StartPoints", "children": [)";
  // Start points and quests are numbered from 1 in both lists, since the quest records below name
  // them by path, such as StartPoints/Quest7 and Quests/Quest7.
  for (int q = 1; q <= 30; ++q) main += (q > 1 ? "," : "") + std::string(R"({"name": "Quest)") + std::to_string(q) + R"(", "position": [)" + std::to_string(q * 3) + ", 0, 0]}";
  main += R"(]}, {"name": "Quests", "children": [)";
  for (int q = 1; q <= 30; ++q) main += (q > 1 ? "," : "") + std::string(R"({"name": "Quest)") + std::to_string(q) + R"(", "active": false})";
  main += "]},";
  // Blocks stand 100 apart. Every include ends in a comma because the QuestManager entry follows
  // as the last of the list.
  for (int b = 0; b < 10; ++b) {
    main += R"({"include": "City/Block)" + std::to_string(b) + "\"},";
    std::string block = R"({"objects": [{"name": "Block)" + std::to_string(b) + R"(", "position": [)" + std::to_string(b * 100) + R"(, 0, 0], "children": [)";
    for (int i = 0; i < 30; ++i)
      block += R"({"prefab": "Level/Soldier", "name": "Soldier)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i) +
               R"(, 0, 5], "set": {"StatusC.maxHealth": 80, "StatusC.health": 80}, "inside": {"Body": {"scale": [1.2, 1.2, 1.2]}}},)";
    // Ten entries with 43 places each give 430 props a block, 4,300 in all. Rows are 3 apart and x
    // runs from 0 to 84, short of the next block at 100.
    for (int e = 0; e < 10; ++e) {
      block += R"({"name": "Prop)" + std::to_string(e) + R"(_", "tag": "Props", "components": [{"type": "MeshRenderer", "model": "bench"}], "places": [)";
      for (int p = 0; p < 43; ++p) block += (p ? "," : "") + std::string("[") + std::to_string(p * 2) + ", 0, " + std::to_string(e * 3) + ", 90]";
      block += "]},";
    }
    // This entry has no trailing comma and so closes the list that the soldiers and props, each
    // ending in one, leave open.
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
  fs::path dir = makeCity();
  EngineConfig c;
  c.content = dir;
  Engine engine(c);
  installModules(engine);
  std::string err;
  // A first load outside the timing shows that the scene loads and gives the object count.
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
  // Removing the folder removes the links themselves, not the content they point to.
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadCityScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
