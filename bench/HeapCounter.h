#pragma once
// Counts every heap allocation of a benchmark program by replacing the C allocator (glibc
// forwards to its own through the __libc_ entry points): operator new, Bullet's and SQLite's
// allocators and any other library's malloc all land here. Include it in exactly one file of a
// program (each benchmark is one file).
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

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

// backtrace loads its unwinder, which allocates, on its first call: done before main, so a
// traced run allocates (and so plays) as an untraced one does.
inline const bool unwinderLoaded = [] {
  void* frame[1];
  return backtrace(frame, 1) >= 0;
}();

inline void counted(std::size_t n) {
  heapAllocations.fetch_add(1, std::memory_order_relaxed);
  if (traceAllocations) traceAllocation(n);
}
}  // namespace sx::bench

extern "C" {
void* malloc(std::size_t n) noexcept {
  sx::bench::counted(n);
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  sx::bench::counted(count * size);
  return __libc_calloc(count, size);
}
// Shrinking or freeing in place is no new allocation; growing may be.
void* realloc(void* p, std::size_t n) noexcept {
  if (!p || n) sx::bench::counted(n);
  return __libc_realloc(p, n);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t n) noexcept {
  sx::bench::counted(n);
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept { return memalign(alignment, n); }
int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1))) return EINVAL;
  void* p = memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t n) noexcept { return memalign(std::size_t(sysconf(_SC_PAGESIZE)), n); }
}
