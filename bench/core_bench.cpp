// Frame costs of the engine core: update dispatch, waiting routines, by-name messages, and the
// heap allocations of a steady frame of the demo scene.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/Game.h"
#include "engine/core/Engine.h"

#include "HeapCounter.h"

namespace sx {
namespace {

// Update does next to nothing, so the measured time is mostly the cost of reaching it.
class Ticker : public Behaviour {
public:
  static void describe(Describe<Ticker>& d) { d.op("Ping", &Ticker::Ping); }
  int n = 0;
  void Update() override { ++n; }
  void Ping(int v) { n += v; }
};
SX_COMPONENT(Ticker);

// Has no Update and no Ping: a plain owner for routines, and a component that a Ping message finds
// no match on.
class Quiet : public Behaviour {
public:
  static void describe(Describe<Quiet>& d) { d.op("Other", &Quiet::Other); }
  void Other() {}
};
SX_COMPONENT(Quiet);

EngineConfig benchConfig() {
  EngineConfig c;
  c.content = STOMRAX_SOURCE_CONTENT;
  return c;
}

void BM_UpdateDispatch10k(benchmark::State& state) {
  Engine engine(benchConfig());
  for (int i = 0; i < 10000; ++i) engine.createObject("o")->addComponent<Ticker>();
  // One untimed step keeps first-frame work on the new objects out of the result.
  engine.step(1 / 60.f);
  for (auto _ : state) engine.step(1 / 60.f);
  state.counters["objects"] = 10000;
}
BENCHMARK(BM_UpdateDispatch10k)->Unit(benchmark::kMillisecond);

// A billion seconds is over 30 years of game time, so no routine wakes during the run.
Routine longWait() { co_await seconds(1e9); }

void BM_WaitingRoutines10k(benchmark::State& state) {
  Engine engine(benchConfig());
  auto* owner = engine.createObject("owner")->addComponent<Quiet>();
  for (int i = 0; i < 10000; ++i) owner->startRoutine(longWait());
  engine.step(1 / 60.f);
  for (auto _ : state) engine.step(1 / 60.f);
  // Read after the loop, so the figure shows how many routines were still held at the end.
  state.counters["routines"] = double(engine.scheduler().count());
}
BENCHMARK(BM_WaitingRoutines10k)->Unit(benchmark::kMillisecond);

void BM_MessageToFiveComponents(benchmark::State& state) {
  Engine engine(benchConfig());
  GameObject* go = engine.createObject("target");
  // Four of the five components do not describe Ping, so the cost includes looking past them.
  for (int i = 0; i < 4; ++i) go->addComponent<Quiet>();
  go->addComponent<Ticker>();
  Value arg(1);
  // Keeps the compiler from discarding the call's result as unused.
  for (auto _ : state) benchmark::DoNotOptimize(go->sendMessage("Ping", arg));
}
BENCHMARK(BM_MessageToFiveComponents)->Unit(benchmark::kNanosecond);

void BM_DemoSceneSteadyFrame(benchmark::State& state) {
  Engine engine(benchConfig());
  installModules(engine);
  std::string err;
  if (!engine.loadSceneNow("Demo", &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  // 600 frames at 1/60 s are ten seconds of game time.
  for (int i = 0; i < 600; ++i) engine.step(1 / 60.f);  // past the demo's start-up
  // Taken after loading and warming up, so their allocations are not charged to the measured
  // frames.
  long long before = bench::heapAllocations.load();
  long long frames = 0;
  for (auto _ : state) {
    engine.step(1 / 60.f);
    ++frames;
  }
  // The fallback to 1 avoids dividing by zero if no frame ran.
  state.counters["allocs_per_frame"] = double(bench::heapAllocations.load() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_DemoSceneSteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
