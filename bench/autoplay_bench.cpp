// The automatic player on the city's fighting level: each frame it looks at the scene, chooses
// and acts. Timed: its own frame (looking, deciding, pressing) against the whole engine frame it
// runs in, and the heap allocations it makes, counted after half a minute of play.
#include <benchmark/benchmark.h>

#include <chrono>

#include "CityScene.h"
#include "HeapCounter.h"
#include "app/autoplay/Autoplay.h"

namespace sx {
namespace {

void BM_AutoplayCityFrame(benchmark::State& state) {
  bench::CityLevel city("autoplay");
  if (!city.open(7)) {
    state.SkipWithError("the city level did not load");
    return;
  }
  Autoplay player(*city.engine, 1);
  double own = 0;
  long long ownAllocations = 0;
  bool counting = false;
  city.engine->addInputSource([&](Engine&) {
    auto t0 = std::chrono::steady_clock::now();
    long long a0 = bench::heapAllocations.load();
    player.frame();
    if (!counting) return;
    ownAllocations += bench::heapAllocations.load() - a0;
    own += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  });
  for (int i = 0; i < bench::kWarmUpFrames; ++i) city.step();
  counting = true;
  long long frames = 0, all0 = bench::heapAllocations.load();
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    city.step();
    ++frames;
  }
  double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.counters["autoplay_us"] = 1e6 * own / double(frames);
  state.counters["autoplay_share_pct"] = 100 * own / whole;
  state.counters["autoplay_allocs_per_frame"] = double(ownAllocations) / double(frames);
  state.counters["allocs_per_frame"] = double(bench::heapAllocations.load() - all0) / double(frames);
  state.counters["enemies"] = double(city.engine->findGameObjectsWithTag("Enemy").size());
  state.SetLabel(player.doing());
}
BENCHMARK(BM_AutoplayCityFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
