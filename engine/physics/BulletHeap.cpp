#include "engine/physics/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace sx::phys {

namespace {

// Sits right before every block: the class the block belongs to, or where a large or over-aligned
// block's malloc began.
struct alignas(BlockHeap::kAlign) Header {
  void* base;        // for blocks served apart; null for listed ones
  std::uint32_t cls;
};
static_assert(sizeof(Header) == BlockHeap::kAlign);

int classOf(std::size_t size) {
  std::size_t rounded = std::bit_ceil(size < 16 ? std::size_t(16) : size);
  return std::countr_zero(rounded) - 4;
}
std::size_t classSize(int cls) { return std::size_t(16) << cls; }

Header* headerOf(void* block) { return static_cast<Header*>(block) - 1; }

}  // namespace

void* BlockHeap::allocate(std::size_t size, std::size_t alignment) {
  if (alignment <= kAlign && size <= kLargest) {
    const int cls = classOf(size);
    {
      std::lock_guard lock(mutex_);
      if (Free* f = free_[cls]) {
        free_[cls] = f->next;
        return f;
      }
      ++fresh_;
    }
    void* base = std::malloc(sizeof(Header) + classSize(cls));
    if (!base) return nullptr;
    auto* h = ::new (base) Header{nullptr, std::uint32_t(cls)};
    return h + 1;
  }
  // Large or over-aligned: its own malloc, with room to align and the start kept for free.
  if (alignment < kAlign) alignment = kAlign;
  void* base = std::malloc(size + sizeof(Header) + alignment);
  if (!base) return nullptr;
  {
    std::lock_guard lock(mutex_);
    ++fresh_;
  }
  auto at = reinterpret_cast<std::uintptr_t>(base) + sizeof(Header);
  at = (at + alignment - 1) / alignment * alignment;
  void* block = reinterpret_cast<void*>(at);
  ::new (headerOf(block)) Header{base, 0};
  return block;
}

void BlockHeap::release(BlockHeap* heap, void* block) {
  if (!block) return;
  Header* h = headerOf(block);
  if (h->base) {
    std::free(h->base);
    return;
  }
  std::lock_guard lock(heap->mutex_);
  auto* f = static_cast<Free*>(block);
  f->next = heap->free_[h->cls];
  heap->free_[h->cls] = f;
}

std::size_t BlockHeap::fresh() const {
  std::lock_guard lock(mutex_);
  return fresh_;
}

BlockHeap::~BlockHeap() {
  for (Free*& list : free_)
    while (Free* f = list) {
      list = f->next;
      std::free(headerOf(f));
    }
}

BlockHeap& bulletHeap() {
  // Never destroyed: Bullet objects held by other statics may still be freed after main.
  static BlockHeap* heap = new BlockHeap;
  return *heap;
}

namespace {

void* bulletAllocate(size_t size, int alignment) { return bulletHeap().allocate(size, std::size_t(alignment)); }
void bulletFree(void* block) { BlockHeap::release(&bulletHeap(), block); }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kInstall = false;
#else
constexpr bool kInstall = true;
#endif

const bool installed = [] {
  if (kInstall) btAlignedAllocSetCustomAligned(bulletAllocate, bulletFree);
  return kInstall;
}();

}  // namespace

bool bulletUsesBlockHeap() { return installed; }

}  // namespace sx::phys
