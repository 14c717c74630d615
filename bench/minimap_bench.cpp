// What the minimap costs in the city: the rendered frame of city_render_bench with the map
// shown in its corner and with it switched off, and the minimap's own part of an unrendered
// frame (following the creature, the dots of 50 soldiers) with the heap allocations per frame.
#include <benchmark/benchmark.h>

#include "CityScene.h"
#include "HeapCounter.h"
#include "engine/gui/DrawList.h"
#include "engine/render/GL.h"
#include "game/world/utility/MinimapOnOffC.h"
#include "platform/Minimap.h"

namespace sx {
namespace {

void rendered(benchmark::State& state, bool mapShown) {
  bench::City city(true);
  if (!city.ok || !city.renderer) {
    state.SkipWithError("no offscreen renderer or the city did not load");
    return;
  }
  if (!mapShown)
    if (auto* sw = city.engine->findObjectOfType<MinimapOnOffC>()) sw->OnOffCamera();
  for (int i = 0; i < 60; ++i) city.step();
  auto* map = city.engine->findObjectOfType<MiniMap>(true);
  if (!map || map->showing() != mapShown) {
    state.SkipWithError("the minimap is not in the state asked for");
    return;
  }
  for (auto _ : state) {
    city.step();
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = city.renderer->stats().drawCalls;
}
void BM_CityRenderedWithMinimap(benchmark::State& state) { rendered(state, true); }
void BM_CityRenderedWithoutMinimap(benchmark::State& state) { rendered(state, false); }
BENCHMARK(BM_CityRenderedWithMinimap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_CityRenderedWithoutMinimap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The map's follow and its dots alone, as the frame calls them.
void BM_MinimapFollowAndDots(benchmark::State& state) {
  bench::City city;
  auto* map = city.ok ? city.engine->findObjectOfType<MiniMap>() : nullptr;
  if (!map || !map->showing()) {
    state.SkipWithError("the city did not load with its minimap showing");
    return;
  }
  map->OnGUI();  // the kept list grows once
  long long before = bench::heapAllocations.load();
  long long calls = 0;
  for (auto _ : state) {
    city.engine->gui().clear();
    map->LateUpdate();
    map->OnGUI();
    ++calls;
  }
  // Read before any counter is written: each new counter's name is an allocation.
  const long long allocs = bench::heapAllocations.load() - before;
  state.counters["dots"] = double(city.engine->gui().size());
  state.counters["allocs_per_frame"] = double(allocs) / double(calls ? calls : 1);
}
BENCHMARK(BM_MinimapFollowAndDots)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
