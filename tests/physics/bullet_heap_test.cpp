// Bullet's heap hands freed blocks out again by size, keeps every block apart from the others
// and aligned, and lets a scene whose objects come and go take nothing more from the system.
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/BulletHeap.h"

namespace sx::test {
namespace {

using phys::BlockHeap;

bool aligned(const void* p, std::size_t a) { return reinterpret_cast<std::uintptr_t>(p) % a == 0; }

TEST(BlockHeap, AFreedBlockServesTheNextRequestOfItsSize) {
  BlockHeap heap;
  void* a = heap.allocate(100);
  ASSERT_EQ(heap.fresh(), 1u);
  BlockHeap::release(&heap, a);
  EXPECT_EQ(heap.allocate(90), a) << "same size class (128)";
  EXPECT_EQ(heap.fresh(), 1u);
  void* b = heap.allocate(200);  // another class: a new block
  EXPECT_NE(b, a);
  EXPECT_EQ(heap.fresh(), 2u);
  BlockHeap::release(&heap, a);
  BlockHeap::release(&heap, b);
  void* empty = heap.allocate(0);  // as malloc(0): a real block, of the smallest class
  BlockHeap::release(&heap, empty);
  EXPECT_EQ(heap.allocate(16), empty);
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
    BlockHeap::release(&heap, p);
  }
  BlockHeap::release(&heap, nullptr);  // as free does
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
  auto check = [&] {
    for (const Live& l : live)
      for (std::size_t i = 0; i < l.size; ++i)
        if (l.p[i] != l.mark) return false;
    return true;
  };
  for (int round = 0; round < 2000; ++round) {
    if (!live.empty() && rng() % 2) {
      std::size_t k = rng() % live.size();
      BlockHeap::release(&heap, live[k].p);
      live.erase(live.begin() + long(k));
    } else {
      std::size_t size = 1 + rng() % (rng() % 8 ? 300 : 12000);
      auto mark = static_cast<unsigned char>(round);
      auto* p = static_cast<unsigned char*>(heap.allocate(size));
      std::memset(p, mark, size);
      live.push_back({p, size, mark});
    }
  }
  EXPECT_TRUE(check());
  for (const Live& l : live) BlockHeap::release(&heap, l.p);
}

using BulletBlocks = PhysicsTest;

TEST_F(BulletBlocks, ObjectsSwitchedOffAndOnTakeNothingNewOnceWarm) {
  if (!phys::bulletUsesBlockHeap()) GTEST_SKIP() << "Bullet frees to the system in this build (sanitizer)";
  CreateBox("Ground", {0, -1, 0}, {40, 2, 40});
  std::vector<GameObject*> props;
  for (int i = 0; i < 20; ++i)
    props.push_back(CreateBox("Prop" + std::to_string(i), {float(i % 5), 1, float(i / 5)}, {0.5f, 0.5f, 0.5f},
                              i % 2 ? BodyKind::Dynamic : BodyKind::Kinematic, i % 3 == 0));
  auto cycle = [&] {
    for (GameObject* p : props) p->setActive(false);
    Simulate(0.05);
    for (GameObject* p : props) p->setActive(true);
    Simulate(0.05);
  };
  cycle();
  const std::size_t warm = phys::bulletHeap().fresh();
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_EQ(phys::bulletHeap().fresh(), warm);
}

}  // namespace
}  // namespace sx::test
