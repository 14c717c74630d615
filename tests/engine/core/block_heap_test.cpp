// The block heap hands freed blocks out again by size, keeps every block apart from the others
// and aligned, and asks the system less and less often while a peak rises.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/core/BlockHeap.h"

namespace sx {
namespace {

bool aligned(const void* p, std::size_t a) { return reinterpret_cast<std::uintptr_t>(p) % a == 0; }

TEST(BlockHeap, AFreedBlockServesTheNextRequestOfItsSize) {
  BlockHeap heap;
  void* a = heap.allocate(100);
  ASSERT_EQ(heap.fresh(), 1u);
  heap.release(a);
  EXPECT_EQ(heap.allocate(90), a) << "same size class (128)";
  EXPECT_EQ(heap.fresh(), 1u);
  void* b = heap.allocate(200);  // another class: new memory
  EXPECT_NE(b, a);
  EXPECT_EQ(heap.fresh(), 2u);
  heap.release(a);
  heap.release(b);
  void* empty = heap.allocate(0);  // as malloc(0): a real block, of the smallest class
  ASSERT_NE(empty, nullptr);
  heap.release(empty);
  EXPECT_EQ(heap.allocate(16), empty);
}

TEST(BlockHeap, ARisingPeakAsksTheSystemLogarithmicallyOften) {
  BlockHeap heap;
  std::vector<void*> live;
  for (int i = 0; i < 1000; ++i) live.push_back(heap.allocate(48));
  // Each growth doubles the class: 11 slabs for 1000 blocks, not 1000 mallocs.
  EXPECT_LE(heap.fresh(), 11u);
  const std::size_t peak = heap.fresh();
  for (void* p : live) heap.release(p);
  live.clear();
  for (int i = 0; i < 1000; ++i) live.push_back(heap.allocate(64));  // the same class again
  EXPECT_EQ(heap.fresh(), peak);
}

TEST(BlockHeap, LargeAndOverAlignedBlocksAreServedApartAndAligned) {
  BlockHeap heap;
  struct Case {
    std::size_t size, alignment;
  };
  const Case cases[] = {{1, 16}, {16, 16}, {8192, 16}, {8193, 16}, {100000, 16}, {48, 64}, {5000, 128}, {3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes aligned to " << c.alignment);
    void* p = heap.allocate(c.size, c.alignment);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(aligned(p, c.alignment < 16 ? 16 : c.alignment));
    std::memset(p, 0xAB, c.size);  // the whole block is writable (the sanitizer build checks)
    heap.release(p);
  }
  heap.release(nullptr);  // as free does
}

TEST(BlockHeap, LiveBlocksNeverOverlapThroughReuse) {
  BlockHeap heap;
  std::mt19937 rng(7);
  struct Live {
    unsigned char* p;
    std::size_t size;
    unsigned char mark;
  };
  std::vector<Live> live;
  for (int round = 0; round < 3000; ++round) {
    if (!live.empty() && rng() % 2) {
      std::size_t k = rng() % live.size();
      heap.release(live[k].p);
      live.erase(live.begin() + long(k));
    } else {
      std::size_t size = 1 + rng() % (rng() % 8 ? 300 : 12000);
      auto mark = static_cast<unsigned char>(round);
      auto* p = static_cast<unsigned char*>(heap.allocate(size));
      ASSERT_TRUE(aligned(p, BlockHeap::kAlign));
      std::memset(p, mark, size);
      live.push_back({p, size, mark});
    }
  }
  for (const Live& l : live)
    for (std::size_t i = 0; i < l.size; ++i) ASSERT_EQ(l.p[i], l.mark) << "a block was written through another";
  for (const Live& l : live) heap.release(l.p);
}

}  // namespace
}  // namespace sx
