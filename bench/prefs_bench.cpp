// End-of-frame commit cost of the preferences store. The folder comes from TMPDIR (default
// /tmp): point it at a real disk to include its flush cost in the checkpoints.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"

// --- allocation counting: operator new and SQLite's own allocator -----------------------------

namespace {

std::atomic<long long> gAllocs{0};

void* counted(std::size_t n) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}

void* countedAligned(std::size_t n, std::align_val_t a) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(a);
  return std::aligned_alloc(align, (n + align - 1) / align * align);
}

sqlite3_mem_methods gSqliteMem{};

void* sqliteMalloc(int n) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  return gSqliteMem.xMalloc(n);
}

void* sqliteRealloc(void* p, int n) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  return gSqliteMem.xRealloc(p, n);
}

// Runs before main, so before SQLite initialises.
const bool gSqliteCounted = [] {
  sqlite3_config(SQLITE_CONFIG_GETMALLOC, &gSqliteMem);
  sqlite3_mem_methods wrapped = gSqliteMem;
  wrapped.xMalloc = sqliteMalloc;
  wrapped.xRealloc = sqliteRealloc;
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &wrapped) == SQLITE_OK;
}();

}  // namespace

// Kept out of line: inlined, g++ pairs the malloc inside with the delete elsewhere and warns.
#define SX_REPLACED [[gnu::noinline]]
SX_REPLACED void* operator new(std::size_t n) {
  if (void* p = counted(n)) return p;
  throw std::bad_alloc();
}
SX_REPLACED void* operator new[](std::size_t n) { return operator new(n); }
SX_REPLACED void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
SX_REPLACED void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return counted(n);
}
SX_REPLACED void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = countedAligned(n, a)) return p;
  throw std::bad_alloc();
}
SX_REPLACED void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
SX_REPLACED void operator delete(void* p) noexcept { std::free(p); }
SX_REPLACED void operator delete[](void* p) noexcept { std::free(p); }
SX_REPLACED void operator delete(void* p, std::size_t) noexcept { std::free(p); }
SX_REPLACED void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
SX_REPLACED void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
SX_REPLACED void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
SX_REPLACED void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
SX_REPLACED void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
#undef SX_REPLACED

namespace {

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
  state.counters["allocs"] = benchmark::Counter(double(gAllocs.load() - before), flags);
}

// A frame that changed 10 keys of mixed types (target: 1 ms at most).
void BM_CommitTenChangedKeys(benchmark::State& state) {
  BenchStore store;
  if (!store.ok() || !gSqliteCounted) {
    state.SkipWithError("cannot open the store or count SQLite allocations");
    return;
  }
  sx::Prefs& p = store.prefs();
  const char* intKeys[] = {"score", "level", "deaths", "coins"};
  const char* floatKeys[] = {"musicVolume", "sfxVolume", "sensitivity"};
  const char* stringKeys[] = {"lastLevel", "character", "checkpoint"};
  char text[32];
  int frame = 0;
  const long long before = gAllocs.load();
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
  const long long before = gAllocs.load();
  for (auto _ : state) benchmark::DoNotOptimize(p.commit());
  reportAllocs(state, before, benchmark::Counter::kDefaults);
}
BENCHMARK(BM_CommitCleanFrame);

}  // namespace

BENCHMARK_MAIN();
