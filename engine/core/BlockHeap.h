#pragma once
// A heap for blocks that come and go all the time (routine frames, Bullet's objects): freed
// blocks wait in lists by size and are handed out again, so a game that only reuses what it had
// allocates nothing more. A list that runs dry takes as many blocks again as its size has ever
// had, in one piece, so a rising peak asks the system a few times, not once per block.
// Blocks are given back only with the heap. Not thread-safe: guard or keep one per thread.
#include <cstddef>

namespace sx {

// Whether the engine's recycled memory goes through block heaps. Not under AddressSanitizer,
// which must see every block freed to catch a use after free.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kRecycleBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kRecycleBlocks = false;
#else
inline constexpr bool kRecycleBlocks = true;
#endif
#else
inline constexpr bool kRecycleBlocks = true;
#endif

class BlockHeap {
public:
  static constexpr std::size_t kAlign = 16;      // every block; more is served apart
  static constexpr std::size_t kLargest = 8192;  // larger blocks go straight to malloc and back

  BlockHeap() = default;
  BlockHeap(const BlockHeap&) = delete;
  BlockHeap& operator=(const BlockHeap&) = delete;
  ~BlockHeap();

  // Null when the system has no memory left.
  void* allocate(std::size_t size, std::size_t alignment = kAlign);
  // A block of this heap, or null.
  void release(void* block);
  // Times the system was asked for memory so far.
  std::size_t fresh() const { return fresh_; }

private:
  static constexpr int kClasses = 10;  // 16, 32, ... 8192 bytes
  struct Free {
    Free* next;
  };
  struct alignas(kAlign) Slab {
    Slab* next;
  };
  bool grow(int cls);

  Free* free_[kClasses] = {};
  std::size_t owned_[kClasses] = {};
  Slab* slabs_ = nullptr;
  std::size_t fresh_ = 0;
};

}  // namespace sx
