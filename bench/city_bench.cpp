// The city level in play, without rendering (CityScene.h). One 60 fps frame (its physics
// steps included) while the creature only turns and walks on the spot, and while it also bites
// three times a second; each with the heap allocations per frame (a steady frame must make none).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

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
  for (int i = 0; i < 120; ++i) city.step();  // settle into the chosen pace
  // STOMRAX_HEAP_TRACE=N: the call stack of every allocation in N frames (see HeapCounter.h),
  // after STOMRAX_HEAP_TRACE_AFTER more frames (default 0) for what only warming up allocates.
  if (const char* trace = std::getenv("STOMRAX_HEAP_TRACE")) {
    int frames = std::atoi(trace);
    const char* after = std::getenv("STOMRAX_HEAP_TRACE_AFTER");
    for (int i = 0, n = after ? std::atoi(after) : 0; i < n; ++i) city.step();
    std::fprintf(stderr, "== %s: %d frames traced\n", biting ? "biting" : "walking", frames);
    bench::traceAllocations = true;
    for (int i = 0; i < frames; ++i) city.step();
    bench::traceAllocations = false;
  }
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
