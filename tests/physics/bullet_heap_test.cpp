// Bullet's objects come from a block heap: a scene whose colliders and bodies go and come back
// asks the system for nothing more once it has had them all.
#include "PhysicsFixture.h"

namespace sx::test {
namespace {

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
  const std::size_t warm = phys::bulletHeapFresh();
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_EQ(phys::bulletHeapFresh(), warm);
}

}  // namespace
}  // namespace sx::test
