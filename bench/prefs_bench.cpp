// End-of-frame commit cost of the preferences store. The folder comes from TMPDIR (default
// /tmp): point it at a real disk to include its flush cost in the checkpoints.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"

// Counts SQLite's allocations too: they go through malloc.
#include "HeapCounter.h"

namespace {

using sx::bench::heapAllocations;
namespace fs = std::filesystem;

// A store in its own temporary folder holding what a player's profile typically has.
class BenchStore {
public:
  BenchStore() : prefs_(log_) {
    std::string pattern = (fs::temp_directory_path() / "stomrax-prefs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
    ok_ = prefs_.open(dir_);
    for (int i = 0; i < 200; ++i) prefs_.setInt("setting" + std::to_string(i), i);
    for (int i = 0; i < 5; ++i) prefs_.increaseFunds("currency" + std::to_string(i), 1000);
    prefs_.commit();
  }
  ~BenchStore() {
    prefs_.close();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  sx::Prefs& prefs() { return prefs_; }

private:
  sx::Log log_;
  fs::path dir_;
  sx::Prefs prefs_;
  bool ok_ = false;
};

// Per commit by default; the clean frame reports its total so that a single stray allocation
// in millions of frames still shows.
void reportAllocs(benchmark::State& state, long long before,
                  benchmark::Counter::Flags flags = benchmark::Counter::kAvgIterations) {
  state.counters["allocs"] = benchmark::Counter(double(heapAllocations.load() - before), flags);
}

// A frame that changed 10 keys of mixed types (target: 1 ms at most).
void BM_CommitTenChangedKeys(benchmark::State& state) {
  BenchStore store;
  if (!store.ok()) {
    state.SkipWithError("cannot open the store");
    return;
  }
  sx::Prefs& p = store.prefs();
  const char* intKeys[] = {"score", "level", "deaths", "coins"};
  const char* floatKeys[] = {"musicVolume", "sfxVolume", "sensitivity"};
  const char* stringKeys[] = {"lastLevel", "character", "checkpoint"};
  char text[32];
  int frame = 0;
  const long long before = heapAllocations.load();
  for (auto _ : state) {
    ++frame;
    for (const char* k : intKeys) p.setInt(k, frame);
    for (const char* k : floatKeys) p.setFloat(k, float(frame) * 0.5f);
    std::snprintf(text, sizeof text, "level-%d", frame);
    for (const char* k : stringKeys) p.setString(k, text);
    benchmark::DoNotOptimize(p.commit());
  }
  reportAllocs(state, before);
}
BENCHMARK(BM_CommitTenChangedKeys)->Unit(benchmark::kMicrosecond);

// A frame with no change: must not touch SQLite or the heap (allocs must read 0).
void BM_CommitCleanFrame(benchmark::State& state) {
  BenchStore store;
  if (!store.ok()) {
    state.SkipWithError("cannot open the store");
    return;
  }
  sx::Prefs& p = store.prefs();
  const long long before = heapAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(p.commit());
  reportAllocs(state, before, benchmark::Counter::kDefaults);
}
BENCHMARK(BM_CommitCleanFrame);

}  // namespace

BENCHMARK_MAIN();
