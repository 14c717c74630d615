// The city level in play, without rendering (CityScene.h). One 60 fps frame (its physics
// steps included) while the creature only turns and walks on the spot, and while it also bites
// three times a second; each with the heap allocations per frame (a steady frame must make none).
#include <benchmark/benchmark.h>

#include "CityScene.h"
#include "HeapCounter.h"

namespace sx {
namespace {

using bench::City;

void run(benchmark::State& state, bool biting) {
  City city;
  if (!city.ok) {
    state.SkipWithError("the city did not load");
    return;
  }
  city.biting = biting;
  for (int i = 0; i < bench::kWarmUpFrames; ++i) city.step();  // settle into the chosen pace
  bench::traceFramesIfAsked(biting ? "biting" : "walking", [&] { city.step(); });
  long long before = bench::heapAllocations.load();
  int bitesBefore = city.bites;
  long long frames = 0;
  for (auto _ : state) {
    city.step();
    ++frames;
  }
  long long allocs = bench::heapAllocations.load() - before;
  int bites = city.bites - bitesBefore;
  state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
  state.counters["bites"] = bites;
  if (bites) state.counters["allocs_per_bite"] = double(allocs) / double(bites);
  state.counters["soldiers"] = bench::kSoldiers;
  state.counters["props"] = double(city.engine->findGameObjectsWithTag("Props").size());
  state.counters["objects"] = double(city.engine->sceneObjects().size());
  if (GameObject* p = city.engine->find("Player")) state.counters["creature_tagged"] = p->compareTag("Player");
}

void BM_CityFrameWalking(benchmark::State& state) { run(state, false); }
void BM_CityFrameBiting(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_CityFrameWalking)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_CityFrameBiting)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
