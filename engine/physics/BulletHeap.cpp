#include "engine/physics/PhysicsWorld.h"

#include <LinearMath/btAlignedAllocator.h>

#include <mutex>

#include "engine/core/BlockHeap.h"

namespace sx::phys {

namespace {

// Never destroyed: Bullet objects held by statics may still be freed after main.
struct BulletHeap {
  std::mutex mutex;  // Bullet is stepped on one thread, but tests may run worlds on others
  BlockHeap heap;
};
BulletHeap& heap() {
  static auto* h = new BulletHeap;
  return *h;
}

void* bulletAllocate(size_t size, int alignment) {
  BulletHeap& h = heap();
  std::lock_guard lock(h.mutex);
  return h.heap.allocate(size, std::size_t(alignment));
}
void bulletFree(void* block) {
  BulletHeap& h = heap();
  std::lock_guard lock(h.mutex);
  h.heap.release(block);
}

// Before main, so every Bullet block is freed by the heap that made it.
const bool installed = [] {
  if (kRecycleBlocks) btAlignedAllocSetCustomAligned(bulletAllocate, bulletFree);
  return kRecycleBlocks;
}();

}  // namespace

bool bulletUsesBlockHeap() { return installed; }

std::size_t bulletHeapFresh() {
  BulletHeap& h = heap();
  std::lock_guard lock(h.mutex);
  return h.heap.fresh();
}

}  // namespace sx::phys
