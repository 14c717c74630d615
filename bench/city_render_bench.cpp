// The city level of city_bench rendered at 1280 x 720 on this machine's software renderer: the
// whole frame (game step, 3D view with shadows, canvases), the creature turning among its 50
// soldiers and 300 props while biting.
#include <benchmark/benchmark.h>

#include "CityScene.h"
#include "engine/render/GL.h"

namespace sx {
namespace {

void BM_CityRenderedFrame(benchmark::State& state) {
  bench::City city(true);
  if (!city.ok || !city.renderer) {
    state.SkipWithError("no offscreen renderer or the city did not load");
    return;
  }
  city.biting = true;
  for (int i = 0; i < 60; ++i) city.step();
  for (auto _ : state) {
    city.step();
    glFinish();
  }
  const RenderStats& s = city.renderer->stats();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = double(s.triangles);
  state.counters["shadowTriangles"] = double(s.shadowTriangles);
  state.counters["culled"] = s.culled;
}
BENCHMARK(BM_CityRenderedFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
