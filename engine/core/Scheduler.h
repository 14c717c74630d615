#pragma once
// Runs routines: keeps each one's wait and resumes it at the point of the frame its wait names.
#include <queue>
#include <vector>

#include "engine/core/Routine.h"

namespace sx {

class Log;
class Time;

class Scheduler {
public:
  Scheduler(const Time& time, Log& log);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs the routine up to its first wait. Owner may be null (engine routines).
  RoutineHandle start(Routine&& r, Component* owner);
  void stop(RoutineHandle h);
  void stopAll(Component* owner);
  bool running(RoutineHandle h) const;
  size_t count() const { return live_; }

  // Points of the frame.
  void afterFixedStep();
  void afterUpdate();  // time waits, next-frame waits, conditions
  void endOfFrame();

  // Used by the awaiters.
  void wait(uint32_t slot, const WaitAwaiter& w);
  bool startChild(Routine::Handle child, uint32_t parentSlot);

private:
  struct Slot {
    Routine::Handle handle;
    Component* owner = nullptr;
    uint32_t generation = 1;
    uint32_t serial = 0;      // bumps with each wait; stale queue entries are skipped
    uint32_t parent = 0;      // slot waiting for this one to finish
    uint32_t child = 0;       // slot this one waits for
    WaitKind kind = WaitKind::None;
    bool active = false;
    bool resuming = false;
    bool stopRequested = false;
    bool (*test)(const void*) = nullptr;
    const void* testArg = nullptr;
    RoutineHandle other;  // routine waited for with routineDone
  };
  struct Timed {
    double due;
    uint32_t slot, serial;
    bool operator>(const Timed& o) const { return due > o.due; }
  };
  struct Ref {
    uint32_t slot, serial;
  };
  using TimerQueue = std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>>;

  uint32_t allocate();
  void resume(uint32_t slot);
  void finish(uint32_t slot);
  void destroy(uint32_t slot);
  void resumeList(std::vector<Ref>& list, std::vector<Ref>& spare);
  void resumeDue(TimerQueue& q, double now);
  bool current(const Ref& r) const;

  const Time& time_;
  Log& log_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
  TimerQueue scaled_, unscaled_;
  std::vector<Ref> nextFrame_, endOfFrame_, fixed_, conditions_, spare_, due_;
};

}  // namespace sx
