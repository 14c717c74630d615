#pragma once
// Timed routines as C++20 coroutines. A routine belongs to the component that started it and
// stops when that component's object is deactivated or destroyed.
//
//   Routine typeText() {
//     for (char c : text) { label += c; co_await seconds(0.05f); }
//   }
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace sx {

class Scheduler;
class Component;

struct RoutineHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

// Routine frames are recycled by size: a routine started on every bite or shake reuses the
// memory of one that has finished instead of asking the heap each time. (Not under
// AddressSanitizer, which should see every frame freed.)
namespace routineframes {
void* allocate(std::size_t n);
void release(void* p, std::size_t n) noexcept;
}  // namespace routineframes

class Routine {
public:
  struct promise_type {
    static void* operator new(std::size_t n) { return routineframes::allocate(n); }
    static void operator delete(void* p, std::size_t n) noexcept { routineframes::release(p, n); }
    Scheduler* scheduler = nullptr;
    uint32_t slot = 0;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return bool(h_); }

  // co_await child(): runs the child at once and resumes when it has finished.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

private:
  Handle h_;
};

// What a routine can wait for.
enum class WaitKind : uint8_t { None, Seconds, UnscaledSeconds, NextFrame, EndOfFrame, FixedStep, Condition, Routine };

struct WaitAwaiter {
  WaitKind kind = WaitKind::NextFrame;
  double seconds = 0;
  bool (*test)(const void*) = nullptr;  // condition waits
  const void* testArg = nullptr;
  RoutineHandle other;                  // waiting for another routine
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

inline WaitAwaiter waitOf(WaitKind k, double s = 0) {
  WaitAwaiter w;
  w.kind = k;
  w.seconds = s;
  return w;
}
// Scaled seconds: frozen while the time scale is 0, also when started while frozen.
inline WaitAwaiter seconds(double s) { return waitOf(WaitKind::Seconds, s); }
inline WaitAwaiter unscaledSeconds(double s) { return waitOf(WaitKind::UnscaledSeconds, s); }
inline WaitAwaiter nextFrame() { return waitOf(WaitKind::NextFrame); }
inline WaitAwaiter endOfFrame() { return waitOf(WaitKind::EndOfFrame); }
// Resumes after the next physics step.
inline WaitAwaiter fixedStep() { return waitOf(WaitKind::FixedStep); }
// Waits for a routine started elsewhere to finish (or be stopped).
inline WaitAwaiter routineDone(RoutineHandle h) {
  WaitAwaiter w = waitOf(WaitKind::Routine);
  w.other = h;
  return w;
}

// Resumes on the first frame (after updates) on which pred() is true; checked every frame.
template <class F>
struct UntilAwaiter {
  F pred;
  bool await_ready() { return pred(); }
  bool await_suspend(Routine::Handle h) {
    WaitAwaiter w = waitOf(WaitKind::Condition);
    w.test = [](const void* p) { return (*static_cast<const F*>(p))(); };
    w.testArg = &pred;
    return w.await_suspend(h);
  }
  void await_resume() const noexcept {}
};
template <class F>
UntilAwaiter<F> until(F pred) {
  return UntilAwaiter<F>{std::move(pred)};
}
template <class F>
auto whileTrue(F pred) {
  return until([p = std::move(pred)]() { return !p(); });
}

}  // namespace sx
