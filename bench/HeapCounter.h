#pragma once
// Counts every heap allocation of a benchmark program by replacing the global operator new.
// Include it in exactly one file of a program (each benchmark is one file).
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace sx::bench {
inline std::atomic<long long> heapAllocations{0};
// While set, every counted allocation writes its call stack to standard error (addresses with
// their module; `addr2line -f -C -e PROGRAM` names them).
inline std::atomic<bool> traceAllocations{false};

inline void traceAllocation(std::size_t n) {
  traceAllocations = false;  // backtrace may allocate once
  void* frames[32];
  int depth = backtrace(frames, 32);
  char line[48];
  int len = __builtin_snprintf(line, sizeof line, "-- alloc %zu bytes\n", n);
  if (len > 0) (void)!write(2, line, size_t(len));
  backtrace_symbols_fd(frames, depth, 2);
  traceAllocations = true;
}

// STOMRAX_HEAP_TRACE=N: the call stack of every allocation in N frames, after
// STOMRAX_HEAP_TRACE_AFTER more frames (default 0) for what only warming up allocates. Called
// once the benchmark has set up, with what steps one frame; does nothing when the switch is unset.
// Google Benchmark runs a benchmark several times to choose its length: only the first traces.
template <class Step>
void traceFramesIfAsked(const char* what, Step&& step) {
  const char* trace = std::getenv("STOMRAX_HEAP_TRACE");
  static const char* traced[8] = {};
  if (!trace) return;
  for (const char*& t : traced) {
    if (t && __builtin_strcmp(t, what) == 0) return;
    if (!t) {
      t = what;
      break;
    }
  }
  const int frames = std::atoi(trace);
  const char* after = std::getenv("STOMRAX_HEAP_TRACE_AFTER");
  for (int i = 0, n = after ? std::atoi(after) : 0; i < n; ++i) step();
  std::fprintf(stderr, "== %s: %d frames traced\n", what, frames);
  traceAllocations = true;
  for (int i = 0; i < frames; ++i) step();
  traceAllocations = false;
}

inline void* countedAlloc(std::size_t n) {
  heapAllocations.fetch_add(1, std::memory_order_relaxed);
  if (traceAllocations) traceAllocation(n);
  return std::malloc(n ? n : 1);
}
inline void* countedAlignedAlloc(std::size_t n, std::align_val_t a) {
  heapAllocations.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(a);
  return std::aligned_alloc(align, (n + align - 1) / align * align);
}
}  // namespace sx::bench

// Kept out of line: inlined, g++ pairs the malloc inside with the delete elsewhere and warns.
#define SX_REPLACED [[gnu::noinline]]
SX_REPLACED void* operator new(std::size_t n) {
  if (void* p = sx::bench::countedAlloc(n)) return p;
  throw std::bad_alloc();
}
SX_REPLACED void* operator new[](std::size_t n) { return operator new(n); }
SX_REPLACED void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return sx::bench::countedAlloc(n); }
SX_REPLACED void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return sx::bench::countedAlloc(n); }
SX_REPLACED void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = sx::bench::countedAlignedAlloc(n, a)) return p;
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
SX_REPLACED void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#undef SX_REPLACED
