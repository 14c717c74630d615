// The hits of a Move read back at once, before the physics step brings them as callbacks.
#include "PhysicsFixture.h"

namespace sx::test {
namespace {

TEST_F(PhysicsTest, TheLastMoveTellsWhatItRanIntoAtOnce) {
  CreateFloor();
  CreateBox("Wall", {0, 1, 2}, {4, 2, 1});
  CharacterController* cc = CreateController("Hero", {0, 0.2f, 0});
  PhysicsLog* log = logOn(cc->gameObject());
  engine.step(frame);

  cc->Move({0, -0.5f, 0});
  ASSERT_EQ(cc->lastMoveHits().size(), 1u);
  const ControllerColliderHit& ground = cc->lastMoveHits()[0];
  EXPECT_EQ(ground.gameObject->name, "Floor");
  EXPECT_EQ(ground.controller, cc);
  EXPECT_NEAR(ground.normal.y, 1, 1e-3f);
  EXPECT_LT(ground.moveDirection.y, 0);
  EXPECT_EQ(log->count("Hero.Hit"), 0) << "the callback still waits for the physics step";

  cc->Move({0, -0.05f, 2});
  bool wall = false;
  for (const ControllerColliderHit& h : cc->lastMoveHits()) wall |= h.gameObject->name == "Wall" && h.normal.z < -0.9f;
  EXPECT_TRUE(wall);

  cc->Move({0, 0, 0.0001f});  // below the least distance: nothing moved, nothing touched
  EXPECT_TRUE(cc->lastMoveHits().empty());
}

}  // namespace
}  // namespace sx::test
