// A hundred enemies fighting the creature in the city: soldiers shooting, Robos and Ogres
// striking, all immortal so the fight never thins out, with 300 props in the streets. One 60 fps
// frame without rendering, with the heap allocations per frame; the target search alone, with
// its cost spread over a frame (100 searches a second) and its allocations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "CityScene.h"
#include "HeapCounter.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"
#include "game/combat/StatusC.h"
#include "game/world/ai/AIsetC.h"
#include "game/world/ai/TargetIndex.h"

namespace sx {
namespace {

constexpr int kEnemies = 100;

struct Fight : bench::CityLevel {
  std::vector<AIsetC*> ais;
  bool ok = false;
  int mostSearchesInAFrame = 0;

  // attacking false: they chase but never close in, so no attack starts.
  explicit Fight(bool attacking = true) : CityLevel("enemies") {
    if (!open(1)) return;
    // The creature turns on the spot and bites three times a second, so enemies flinch too.
    engine->addInputSource([this](Engine& e) {
      Input& in = e.input();
      in.setAxis("Horizontal", 0.4f);
      in.setKey(KeyCode::X, frame % 20 == 0);
    });
    startQuest();

    GameObject* player = engine->find("Player");
    if (!player) return;
    if (auto* s = player->getComponent<StatusC>()) s->immortal = true;  // the fight goes on
    keepQuestGoing();
    Vector3 rex = player->transform()->position();
    const char* kinds[] = {"Level/Soldier", "Level/Robo", "Level/Ogre"};
    for (int i = 0; i < kEnemies; ++i) {
      GameObject* prefab = engine->loadPrefab(kinds[i % 5 < 2 ? 0 : i % 5 < 4 ? 1 : 2]);
      float angle = float(i) * 137.5f * Mathf::Deg2Rad;
      float r = 5.0f + float(i % 10) * 2.5f;  // inside a soldier's range, some within a strike
      GameObject* e = engine->instantiate(*prefab, rex + Vector3{r * std::sin(angle), 0, r * std::cos(angle)}, Quaternion{});
      e->getComponent<StatusC>()->immortal = true;
      ais.push_back(e->getComponent<AIsetC>());
      if (!attacking) ais.back()->approachDistance = 0;
    }
    fillProps(bench::kProps);
    // Settle: everyone has searched, found the creature and is fighting.
    for (int i = 0; i < 240; ++i) {
      step();
      int searched = 0;
      float now = float(engine->time().time());
      for (AIsetC* ai : ais) searched += ai->lastFindTime == now;
      if (i >= 60) mostSearchesInAFrame = std::max(mostSearchesInAFrame, searched);
    }
    ok = int(ais.size()) == kEnemies;
  }
  int fighting() const {
    int n = 0;
    for (AIsetC* ai : ais) n += ai->followTarget && ai->followState != AIState::Idle;
    return n;
  }
};

void frame(benchmark::State& state, bool attacking) {
  Fight f(attacking);
  if (!f.ok) {
    state.SkipWithError("the fight did not set up");
    return;
  }
  for (int i = 0; i < bench::kWarmUpFrames; ++i) f.step();
  bench::traceFramesIfAsked(attacking ? "fighting" : "chasing", [&] { f.step(); });
  TargetIndex& index = TargetIndex::of(*f.engine);
  const double searchedBefore = index.searchSeconds;
  const long long searchesBefore = index.searches;
  long long before = bench::heapAllocations.load(), frames = 0;
  for (auto _ : state) {
    f.step();
    ++frames;
  }
  // Read before any counter is written: each new counter's name is an allocation.
  const long long allocs = bench::heapAllocations.load() - before;
  const double perFrame = 1.0 / double(frames ? frames : 1);
  // The target search's share of the frame, as the searches in it measured themselves.
  state.counters["search_ms_per_frame"] = (index.searchSeconds - searchedBefore) * 1000 * perFrame;
  state.counters["searches_per_frame"] = double(index.searches - searchesBefore) * perFrame;
  state.counters["allocs_per_frame"] = double(allocs) * perFrame;
  state.counters["enemies"] = double(f.ais.size());
  state.counters["fighting"] = f.fighting();
  if (GameObject* p = f.engine->find("Player")) state.counters["creature_tagged"] = p->compareTag("Player");
  state.counters["props"] = double(f.engine->findGameObjectsWithTag("Props").size());
  state.counters["most_searches_in_a_frame"] = f.mostSearchesInAFrame;
}

// Chasing, shooting and striking.
void BM_EnemiesFrame(benchmark::State& state) { frame(state, true); }
// Only chasing, turning and searching: the AI's own steady frame.
void BM_EnemiesChasingFrame(benchmark::State& state) { frame(state, false); }

// One target search per iteration, round the hundred enemies, within one frame (the frame's
// gathering of targets is counted by the frame benchmarks); each enemy searches once a second,
// so a 60 fps frame carries 100 / 60 of them on average.
// With argument 1 every enemy is hurt, so each looks 118 units round instead of about 25.
void BM_TargetSearch(benchmark::State& state) {
  Fight f;
  if (!f.ok) {
    state.SkipWithError("the fight did not set up");
    return;
  }
  if (state.range(0))
    for (AIsetC* ai : f.ais)
      if (auto* s = ai->getComponent<StatusC>()) s->health = s->maxHealth - 1;
  size_t next = 0;
  long long before = bench::heapAllocations.load(), searches = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    f.ais[next]->FindTarget();
    next = (next + 1) % f.ais.size();
    ++searches;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double perSearchMs = seconds * 1000 / double(searches ? searches : 1);
  state.counters["allocs_per_search"] = double(bench::heapAllocations.load() - before) / double(searches ? searches : 1);
  state.counters["ms_per_frame_at_100"] = perSearchMs * kEnemies / 60.0;
}

BENCHMARK(BM_EnemiesFrame)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_EnemiesChasingFrame)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_TargetSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
