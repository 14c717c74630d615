#pragma once
// Bullet's memory. Objects that come and go with the game's (collision objects, bodies, shapes,
// broadphase proxies and tree nodes, the scratch arrays of queries) are made and freed all the
// time; this heap keeps freed blocks in lists by size and hands them out again, so a game that
// only reuses what it had allocates nothing more. Blocks are never given back to the system.
#include <cstddef>
#include <mutex>

namespace sx::phys {

class BlockHeap {
public:
  static constexpr std::size_t kAlign = 16;      // what Bullet asks for; more is served apart
  static constexpr std::size_t kLargest = 8192;  // larger blocks go straight to malloc and back

  void* allocate(std::size_t size, std::size_t alignment = kAlign);
  static void release(BlockHeap* heap, void* block);
  // Blocks taken from the system so far (new size-listed ones and every large one).
  std::size_t fresh() const;
  ~BlockHeap();

private:
  static constexpr int kClasses = 10;  // 16, 32, ... 8192 bytes
  struct Free {
    Free* next;
  };
  mutable std::mutex mutex_;  // Bullet is stepped on one thread, but nothing here requires it
  Free* free_[kClasses] = {};
  std::size_t fresh_ = 0;
};

// Makes Bullet allocate from one process-wide BlockHeap. Runs before main wherever the physics
// layer is linked, so every Bullet block is freed by the heap that made it. Not under the address
// sanitizer, which must see each block freed to catch a use after free.
bool bulletUsesBlockHeap();
BlockHeap& bulletHeap();

}  // namespace sx::phys
