/*
 * Walks a character controller into floors, walls, steps, ramps and ceilings and checks where its
 * feet end up, which flags it reports and which hits it logs. Every test begins with the hero
 * standing at the origin on a wide floor. Motion comes from Walk or from direct calls to Move, and
 * the logged hits arrive with the engine step that follows. The expected positions rest on a
 * default controller of radius 0.5 and height 2, with its position at the feet.
 */
#include "PhysicsFixture.h"

namespace sx::test {
namespace {

class Controllers : public PhysicsTest {
protected:
  CharacterController* hero = nullptr;
  PhysicsLog* log = nullptr;
  void SetUp() override {
    CreateFloor();
    hero = CreateController("Hero", {0, 0, 0});
    log = logOn(hero->gameObject());
    engine.step(frame);
  }
  // Makes one SimpleMove for each frame at 60 frames a second, rounded to the nearest count, so
  // 1.5 seconds are 90 moves. The speed is in units per second. A zero speed still does work: the
  // hero comes down to the floor this way.
  void Walk(Vector3 speed, double seconds) {
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
      hero->SimpleMove(speed);
      engine.step(frame);
    }
  }
  Vector3 feet() const { return hero->transform()->position(); }
  // A board whose top surface starts at (0, 0, 1) and rises toward +Z at `degrees`.
  GameObject* CreateRamp(float degrees) {
    float a = degrees * Mathf::Deg2Rad;
    Vector3 forward{0, std::sin(a), std::cos(a)}, up{0, std::cos(a), -std::sin(a)};
    // Starts at the lower edge of the top surface, goes half the length of 10 up the slope and
    // half the thickness of 0.2 down into the board. At 30 degrees, forward is (0, 0.5, 0.866) and
    // the centre lands at about (0, 2.41, 5.38).
    GameObject* ramp = CreateBox("Ramp", Vector3{0, 0, 1} + forward * 5 - up * 0.1f, {6, 0.2f, 10});
    // The negative pitch lifts the +Z end, which matches the forward vector above.
    ramp->transform()->setRotation(Quaternion::Euler(-degrees, 0, 0));
    return ramp;
  }
};

TEST_F(Controllers, FallsToTheFloorAndStandsStill) {
  hero->transform()->setPosition({1, 0.5f, 2});
  Walk({}, 1.0);
  EXPECT_TRUE(hero->isGrounded());
  EXPECT_TRUE(has(hero->collisionFlags(), CollisionFlags::Below));
  expectNear(feet(), {1, 0, 2}, 0.03f);
  EXPECT_GE(feet().y, 0.0f) << "never sinks into the floor";
  EXPECT_LT(hero->velocity().magnitude(), 0.05f);
  ASSERT_FALSE(log->hits.empty());
  EXPECT_EQ(log->hits.back().gameObject->name, "Floor");
  EXPECT_GT(log->hits.back().normal.y, 0.99f);
}

TEST_F(Controllers, SlidesAlongAWallItWalksInto) {
  CreateBox("Wall", {0, 1.5f, 2.5f}, {20, 3, 1});  // its face at z = 2
  Walk({3, 0, 3}, 2.0);
  // The wall's face less the radius of 0.5 gives 1.5; together the two bounds allow 1.45 to 1.51.
  EXPECT_LT(feet().z, 2 - 0.5f + 0.01f) << "held back by the wall";
  EXPECT_GT(feet().z, 2 - 0.5f - 0.05f) << "against it";
  // 3 units a second for 2 seconds is 6 without the wall, and sliding must keep nearly all of it.
  EXPECT_GT(feet().x, 5.0f) << "still walking along it";
  EXPECT_TRUE(has(hero->collisionFlags(), CollisionFlags::Sides));
  EXPECT_TRUE(hero->isGrounded());
  auto wallHit = std::find_if(log->hits.begin(), log->hits.end(), [](auto& h) { return h.gameObject->name == "Wall"; });
  ASSERT_NE(wallHit, log->hits.end());
  EXPECT_NEAR(wallHit->normal.z, -1.0f, 0.01f);
  EXPECT_NEAR(wallHit->point.z, 2.0f, 0.02f);
  EXPECT_EQ(wallHit->controller, hero);
  EXPECT_GT(wallHit->moveDirection.z, 0.5f);
}

TEST_F(Controllers, StepsUpLowStepsOnly) {
  struct Case {
    float height;
    bool climbs;
  } cases[] = {{0.1f, true}, {0.25f, true}, {0.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    GameObject* step = CreateBox("Step", {0, c.height / 2, 3}, {4, c.height, 4});  // front at z = 1
    hero->transform()->setPosition({0, 0, 0});
    // 4.5 units of walking end near z = 4.5, still on top of the step, which reaches from 1 to 5.
    Walk({0, 0, 3}, 1.5);
    if (c.climbs) {
      EXPECT_NEAR(feet().y, c.height, 0.03f);
      EXPECT_GT(feet().z, 2.0f);
      EXPECT_TRUE(hero->isGrounded());
    } else {
      EXPECT_NEAR(feet().y, 0.0f, 0.03f);
      EXPECT_LT(feet().z, 1 - 0.5f + 0.01f);
    }
    engine.destroy(step);
    engine.step(frame);
  }
}

TEST_F(Controllers, WalksUpWalkableSlopesOnlyAndStandsStillOnThem) {
  struct Case {
    float degrees;
    bool climbs;
  } cases[] = {{20, true}, {40, true}, {55, false}, {70, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    GameObject* ramp = CreateRamp(c.degrees);
    hero->transform()->setPosition({0, 0, 0});
    Walk({0, 0, 2}, 2.0);
    if (c.climbs) {
      // The height of the surface under the feet: at 20 degrees and z = 4 it is 0.364 * 3 = 1.09.
      // The wide tolerance is needed because a round bottom touches the slope beside its lowest
      // point, which leaves the feet a little above it, about 0.15 at 40 degrees.
      float expected = std::tan(c.degrees * Mathf::Deg2Rad) * (feet().z - 1);
      EXPECT_GT(feet().y, 0.5f);
      EXPECT_NEAR(feet().y, expected, 0.35f) << "on the slope, not above it";
      EXPECT_TRUE(hero->isGrounded());
      Vector3 standing = feet();
      Walk({}, 1.0);
      expectNear(feet(), standing, 0.01f);  // no sliding down
      EXPECT_TRUE(hero->isGrounded());
    } else {
      EXPECT_LT(feet().y, 0.2f) << "too steep to walk up";
      EXPECT_LT(feet().z, 1.2f);
    }
    engine.destroy(ramp);
    engine.step(frame);
  }
}

TEST_F(Controllers, HitsTheCeilingWhenMovingUp) {
  CreateBox("Ceiling", {0, 2.8f, 0}, {4, 1, 4});  // underside at 2.3
  CollisionFlags f = hero->Move({0, 1, 0});
  EXPECT_TRUE(has(f, CollisionFlags::Above));
  EXPECT_FALSE(has(f, CollisionFlags::Sides));
  // A hero 2 tall under a ceiling at 2.3 can rise only 0.3 of the 1 asked for.
  EXPECT_NEAR(feet().y, 0.3f, 0.03f);
  EXPECT_LE(feet().y, 0.3f);
  // The flags come back from Move at once, but the log fills only when the engine steps.
  engine.step(frame);
  ASSERT_FALSE(log->hits.empty());
  EXPECT_EQ(log->hits.back().gameObject->name, "Ceiling");
  EXPECT_LT(log->hits.back().normal.y, -0.99f);
  hero->transform()->setPosition({10, 0, 0});
  EXPECT_FALSE(has(hero->Move({0, 1, 0}), CollisionFlags::Above)) << "open sky";
}

TEST_F(Controllers, NeverPassesThroughThinWallsAtSpeed) {
  CreateBox("Thin", {0, 1, 5}, {10, 3, 0.05f});
  for (int i = 0; i < 30; ++i) {
    hero->Move({0, 0, 1});  // 60 units a second
    engine.step(frame);
  }
  EXPECT_LT(feet().z, 5 - 0.025f - 0.5f + 0.01f);
  EXPECT_GT(feet().z, 4.0f);
  auto wall = std::find_if(log->hits.begin(), log->hits.end(), [](auto& h) { return h.gameObject->name == "Thin"; });
  ASSERT_NE(wall, log->hits.end());
  // Four full moves bring the hero to z = 4. The near face is at 4.975 and the radius is 0.5, so
  // the fifth move ends at 4.475.
  EXPECT_NEAR(wall->moveLength, 0.475f, 0.02f) << "the move had gone that far when it hit";
  EXPECT_NEAR(wall->moveDirection.z, 1.0f, 1e-5f);
}

TEST_F(Controllers, GetsOutOfGeometryItStartsIn) {
  // The crate covers z from -0.2 to 0.8, around the hero's axis. Leaving toward -Z takes 0.7,
  // toward either X side 1.0 and toward +Z 1.3.
  GameObject* crate = CreateBox("Crate", {0, 1, 0.3f}, {1, 1, 1});
  hero->Move({0, -0.01f, 0});
  std::vector<Collider*> found;
  Vector3 c = feet() + Vector3{0, 1, 0};
  // Three spheres at heights 0.5, 1 and 1.5 stand in for the hero's capsule, 0.01 thinner so that
  // mere touching doesn't count.
  for (Vector3 p : {c, c + Vector3{0, 0.5f, 0}, c - Vector3{0, 0.5f, 0}}) {
    world.overlapSphere(p, 0.49f, {}, found);
    EXPECT_EQ(std::count(found.begin(), found.end(), crate->getComponent<BoxCollider>()), 0);
  }
  EXPECT_LT(feet().z, -0.6f) << "out the nearest side";
}

TEST_F(Controllers, BlocksBodiesUnlessDisabled) {
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    hero->setEnabled(enabled);
    GameObject* box = CreateBox("Box", {0, 4, 0}, {0.6f, 0.6f, 0.6f}, BodyKind::Dynamic);
    Simulate(1);
    // The box is 0.6 high: on a head at 2 its centre rests at about 2.3, and on the floor at 0.3.
    if (enabled) EXPECT_GT(box->transform()->position().y, 2.2f) << "came to rest on its head";
    else EXPECT_NEAR(box->transform()->position().y, 0.3f, 0.05f);
    if (!enabled) {
      EXPECT_EQ(hero->Move({1, 0, 0}), CollisionFlags::None);
      expectNear(feet(), {0, 0, 0}, 1e-6f);
    }
    engine.destroy(box);
    engine.step(frame);
  }
}

}  // namespace
}  // namespace sx::test

namespace sx::test {
namespace {

// A controller's move keeps the world in step without a full look only when nothing under it
// has a collider: a collider carried on a child is found where the move put it.
TEST_F(PhysicsTest, AColliderCarriedByAMovingControllerIsFoundWhereItWent) {
  CreateFloor();
  CharacterController* hero = CreateController("Hero", {0, 0, 0});
  GameObject* shield = engine.createObject("Shield");
  shield->transform()->setParent(hero->transform(), false);
  shield->transform()->setLocalPosition({0, 1, 2});
  shield->addComponent<BoxCollider>()->size = {2, 2, 0.2f};
  GameObject* plain = engine.createObject("Plume");  // no collider: needs no look
  plain->transform()->setParent(hero->transform(), false);
  engine.step(frame);
  // 30 moves of 0.2 bring the hero to x = 6 with no engine step in between. The shield then spans
  // x from 5 to 7; had it stayed behind at -1 to 1, the ray at x = 6 would miss it.
  for (int i = 0; i < 30; ++i) hero->Move({0.2f, 0, 0});
  auto hit = engine.physics().raycast(Vector3{6, 1, 10}, Vector3{0, 0, -1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, shield);
  // The shield's centre is 2 ahead of the hero and it is 0.2 thick, so the ray from the far side
  // meets it at 2.1.
  EXPECT_NEAR(hit->point.z, 2.1f, 0.05f);
}

}  // namespace
}  // namespace sx::test
