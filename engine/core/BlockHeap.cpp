#include "engine/core/BlockHeap.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace sx {

namespace {

// Sits right before every block: its size class, or where a block served apart began.
struct alignas(BlockHeap::kAlign) Header {
  void* base;  // null for listed blocks
  std::uint32_t cls;
};
static_assert(sizeof(Header) == BlockHeap::kAlign);

constexpr std::size_t kSlabBytes = 1024 * 1024;  // the most one growth asks for at once

int classOf(std::size_t size) { return std::countr_zero(std::bit_ceil(std::max<std::size_t>(size, 16))) - 4; }
std::size_t classSize(int cls) { return std::size_t(16) << cls; }
Header* headerOf(void* block) { return static_cast<Header*>(block) - 1; }

}  // namespace

bool BlockHeap::grow(int cls) {
  const std::size_t stride = sizeof(Header) + classSize(cls);
  const std::size_t most = std::max<std::size_t>(1, kSlabBytes / stride);
  const std::size_t count = std::clamp<std::size_t>(owned_[cls], 1, most);
  void* memory = std::malloc(sizeof(Slab) + count * stride);
  if (!memory) return false;
  ++fresh_;
  slabs_ = ::new (memory) Slab{slabs_};
  auto* at = reinterpret_cast<unsigned char*>(slabs_ + 1);
  for (std::size_t i = 0; i < count; ++i, at += stride) {
    auto* h = ::new (at) Header{nullptr, std::uint32_t(cls)};
    free_[cls] = ::new (h + 1) Free{free_[cls]};
  }
  owned_[cls] += count;
  return true;
}

void* BlockHeap::allocate(std::size_t size, std::size_t alignment) {
  if (alignment <= kAlign && size <= kLargest) {
    const int cls = classOf(size);
    if (!free_[cls] && !grow(cls)) return nullptr;
    Free* f = free_[cls];
    free_[cls] = f->next;
    return f;
  }
  // Large or over-aligned: its own malloc, with room to align and its start kept for release.
  alignment = std::max(alignment, kAlign);
  void* base = std::malloc(sizeof(Header) + alignment + size);
  if (!base) return nullptr;
  ++fresh_;
  auto at = reinterpret_cast<std::uintptr_t>(base) + sizeof(Header);
  at = (at + alignment - 1) / alignment * alignment;
  void* block = reinterpret_cast<void*>(at);
  ::new (headerOf(block)) Header{base, 0};
  return block;
}

void BlockHeap::release(void* block) {
  if (!block) return;
  Header* h = headerOf(block);
  if (h->base) {
    std::free(h->base);
    return;
  }
  free_[h->cls] = ::new (block) Free{free_[h->cls]};
}

BlockHeap::~BlockHeap() {
  while (Slab* s = slabs_) {
    slabs_ = s->next;
    std::free(s);
  }
}

}  // namespace sx
