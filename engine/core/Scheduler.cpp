#include "engine/core/Scheduler.h"

#include <bit>
#include <new>
#include <string>

#include "engine/core/BlockHeap.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace sx {

Scheduler::Scheduler(const Time& time, Log& log) : time_(time), log_(log) {
  // Room for a hundred characters' routines at once, so a new peak of them adds to no list.
  constexpr size_t kRoutines = 1024;
  slots_.reserve(kRoutines);
  free_.reserve(kRoutines);
  slots_.resize(1);  // slot 0 means "none"
  for (auto* v : {&nextFrame_, &endOfFrame_, &fixed_, &conditions_, &spare_, &due_}) v->reserve(256);
  for (TimerQueue* q : {&scaled_, &unscaled_}) {
    std::vector<Timed> room;
    room.reserve(kRoutines);
    *q = TimerQueue(std::greater<Timed>{}, std::move(room));
  }
}

Scheduler::~Scheduler() {
  // Child frames are destroyed here too: ChildAwaiter gave up its handle, so the slot is the one
  // owner.
  for (uint32_t i = 1; i < slots_.size(); ++i)
    if (slots_[i].active && slots_[i].handle) slots_[i].handle.destroy();
}

uint32_t Scheduler::allocate() {
  uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = uint32_t(slots_.size());
    slots_.push_back(Slot{});
  }
  Slot& s = slots_[i];
  // The generation outlives the reset: a handle {3, 1} to a finished routine must not match its
  // successor in slot 3, which has generation 2.
  uint32_t gen = s.generation;
  s = Slot{};
  s.generation = gen;
  s.active = true;
  ++live_;
  return i;
}

RoutineHandle Scheduler::start(Routine&& r, Component* owner) {
  Routine::Handle h = r.release();
  if (!h) return {};
  uint32_t i = allocate();
  Slot& s = slots_[i];
  s.handle = h;
  s.owner = owner;
  h.promise().scheduler = this;
  h.promise().slot = i;
  RoutineHandle handle{i, s.generation};
  if (owner) {
    auto& list = owner->routineSlots_;
    // Forget finished routines whenever the list fills its inline room (and at each doubling
    // past it), so a component running a few at a time never needs more.
    const size_t n = list.size(), room = Component::RoutineSlots::kInline;
    if (n >= room && n % room == 0 && std::has_single_bit(n / room))
      list.eraseIf([&](const RoutineHandle& x) { return !running(x); });
    list.push_back(handle);
  }
  resume(i);
  return handle;
}

// The result goes back through await_suspend: true leaves the parent suspended, false lets it
// continue immediately.
bool Scheduler::startChild(Routine::Handle child, uint32_t parentSlot) {
  uint32_t i = allocate();
  Slot& s = slots_[i];
  s.handle = child;
  // The child shares its parent's owner, so stopAll() on that component reaches both.
  s.owner = slots_[parentSlot].owner;
  s.parent = parentSlot;
  child.promise().scheduler = this;
  child.promise().slot = i;
  slots_[parentSlot].child = i;
  slots_[parentSlot].kind = WaitKind::Routine;
  slots_[parentSlot].serial++;
  if (s.owner) s.owner->routineSlots_.push_back({i, s.generation});
  // Kept by value, since the resume below can free this slot and give it to another routine.
  uint32_t gen = s.generation;
  resume(i);
  // Finished at once (and so already freed or reused): the parent goes on without suspending.
  bool stillRunning = slots_[i].active && slots_[i].generation == gen;
  if (!stillRunning) slots_[parentSlot].child = 0;
  return stillRunning;
}

bool Scheduler::running(RoutineHandle h) const {
  return h.index && h.index < slots_.size() && slots_[h.index].active && slots_[h.index].generation == h.generation;
}

void Scheduler::wait(uint32_t slot, const WaitAwaiter& w) {
  Slot& s = slots_[slot];
  s.kind = w.kind;
  // A queue entry is valid only with the slot's latest serial, so each new wait cancels the one
  // before it.
  uint32_t serial = ++s.serial;
  switch (w.kind) {
    // Due times are absolute: seconds(0.05) begun at time 10 is due at 10.05, and stays pending
    // while scaled time stands still.
    case WaitKind::Seconds: scaled_.push({time_.time() + w.seconds, slot, serial}); break;
    case WaitKind::UnscaledSeconds: unscaled_.push({time_.unscaledTime() + w.seconds, slot, serial}); break;
    case WaitKind::NextFrame: nextFrame_.push_back({slot, serial}); break;
    case WaitKind::EndOfFrame: endOfFrame_.push_back({slot, serial}); break;
    case WaitKind::FixedStep: fixed_.push_back({slot, serial}); break;
    case WaitKind::Condition:
      s.test = w.test;
      s.testArg = w.testArg;
      conditions_.push_back({slot, serial});
      break;
    case WaitKind::Routine:
      s.other = w.other;
      // Waiting for another routine is polled like a condition; the null test tells afterUpdate()
      // to check running(other) instead.
      s.kind = WaitKind::Condition;
      s.test = nullptr;
      conditions_.push_back({slot, serial});
      break;
    case WaitKind::None: break;
  }
}

bool Scheduler::current(const Ref& r) const {
  const Slot& s = slots_[r.slot];
  return s.active && s.serial == r.serial && !s.resuming;
}

void Scheduler::resume(uint32_t slot) {
  Slot& s = slots_[slot];
  // The handle is copied out because the reference may dangle once the coroutine runs.
  Routine::Handle h = s.handle;
  s.kind = WaitKind::None;
  // While this is set, stop() only leaves a request, so the frame is not destroyed while it is
  // executing.
  s.resuming = true;
  h.resume();
  Slot& after = slots_[slot];  // slots_ may have grown
  after.resuming = false;
  if (h.promise().error) {
    std::string what = "unknown error";
    try {
      // Rethrowing is how the message is read from the stored exception; types outside
      // std::exception keep the default text.
      std::rethrow_exception(h.promise().error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    log_.error("routine stopped by an exception: " + what,
               after.owner ? after.owner->gameObject()->path() : std::string());
    h.promise().error = nullptr;
    finish(slot);
    return;
  }
  if (after.stopRequested || h.done()) finish(slot);
}

void Scheduler::finish(uint32_t slot) {
  // Both are read before destroy() releases the slot for reuse. A child ended by an exception also
  // counts as finished, so its parent continues.
  uint32_t parent = slots_[slot].parent;
  bool stopped = slots_[slot].stopRequested;
  destroy(slot);
  // A child that ran to its end hands control back to the routine awaiting it.
  if (parent && !stopped && slots_[parent].active && slots_[parent].child == slot) {
    slots_[parent].child = 0;
    // A parent still resuming is inside startChild() and continues from its false result; resuming
    // it here would re-enter a running coroutine.
    if (!slots_[parent].resuming) resume(parent);
  }
}

void Scheduler::destroy(uint32_t slot) {
  Slot& s = slots_[slot];
  if (!s.active) return;
  if (s.child) {
    uint32_t c = s.child;
    // The link is cut on both sides first, otherwise stopping the child would come back to stop
    // this parent.
    s.child = 0;
    slots_[c].parent = 0;
    stop({c, slots_[c].generation});
  }
  Slot& self = slots_[slot];
  // The slot is released before the frame goes, because destructors of the routine's locals may
  // call the scheduler again.
  self.active = false;
  Routine::Handle h = self.handle;
  self.handle = {};
  self.generation++;
  free_.push_back(slot);
  --live_;
  if (h) h.destroy();
}

void Scheduler::stop(RoutineHandle h) {
  if (!running(h)) return;
  Slot& s = slots_[h.index];
  if (s.resuming) {
    // Stopping itself (or a routine up the chain): finish once control comes back.
    s.stopRequested = true;
    return;
  }
  uint32_t parent = s.parent;
  if (parent && slots_[parent].child == h.index) slots_[parent].child = 0;
  s.stopRequested = true;
  // A parent that is waiting for this child stops with it.
  destroy(h.index);
  if (parent && slots_[parent].active && !slots_[parent].resuming) stop({parent, slots_[parent].generation});
}

void Scheduler::stopAll(Component* owner) {
  if (!owner) return;
  // Taken out first: stopping a routine may start another on the same owner.
  Component::RoutineSlots list;
  list.swap(owner->routineSlots_);
  for (size_t i = 0; i < list.size(); ++i)
    if (RoutineHandle h = list[i]; running(h) && slots_[h.index].owner == owner) stop(h);
  // The list's room goes back to its owner, so its next routines need no new one.
  if (owner->routineSlots_.empty()) {
    list.clear();
    owner->routineSlots_.swap(list);
  }
}

// All passes share spare_, so none may be run from inside a routine that another pass is resuming.
// An entry whose routine was stopped earlier in the pass is skipped by current().
void Scheduler::resumeList(std::vector<Ref>& list, std::vector<Ref>& spare) {
  if (list.empty()) return;
  spare.clear();
  std::swap(list, spare);  // waits made while resuming go to the next pass
  for (const Ref& r : spare)
    if (current(r)) resume(r.slot);
  spare.clear();
}

void Scheduler::resumeDue(TimerQueue& q, double now) {
  if (q.empty() || q.top().due > now) return;
  // Due entries are collected before any is resumed, so a routine looping on seconds(0) runs once
  // per pass instead of holding this loop forever.
  due_.clear();
  while (!q.empty() && q.top().due <= now) {
    due_.push_back({q.top().slot, q.top().serial});
    q.pop();
  }
  for (size_t i = 0; i < due_.size(); ++i)
    if (current(due_[i])) resume(due_[i].slot);
}

void Scheduler::afterFixedStep() { resumeList(fixed_, spare_); }

void Scheduler::afterUpdate() {
  resumeDue(scaled_, time_.time());
  resumeDue(unscaled_, time_.unscaledTime());
  resumeList(nextFrame_, spare_);
  if (!conditions_.empty()) {
    spare_.clear();
    std::swap(conditions_, spare_);
    for (const Ref& r : spare_) {
      if (!current(r)) continue;
      Slot& s = slots_[r.slot];
      // testArg points into the awaiter inside the suspended frame, so it may be used only after
      // current() has confirmed the wait.
      bool ready = s.test ? s.test(s.testArg) : !running(s.other);
      if (ready) resume(r.slot);
      else conditions_.push_back(r);
    }
    spare_.clear();
  }
}

void Scheduler::endOfFrame() { resumeList(endOfFrame_, spare_); }

namespace routineframes {
namespace {
// Per thread, so engines on other threads (tests) never share one; never destroyed, as a frame
// may end after its thread.
BlockHeap& frames() {
  thread_local auto* heap = new BlockHeap;
  return *heap;
}
}  // namespace

void* allocate(std::size_t n) {
  if (!kRecycleBlocks) return ::operator new(n);
  if (void* p = frames().allocate(n)) return p;
  throw std::bad_alloc();
}

void release(void* p, std::size_t n) noexcept {
  if (kRecycleBlocks) frames().release(p);
  else ::operator delete(p);
}
}  // namespace routineframes

bool WaitAwaiter::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.scheduler->wait(p.slot, *this);
  return true;
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  auto& p = parent.promise();
  return p.scheduler->startChild(child, p.slot);
}

}  // namespace sx
