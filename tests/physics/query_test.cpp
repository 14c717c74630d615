/*
 * Sends rays, lines, spheres and a capsule through one fixed row of objects and checks what each
 * query finds, how far away and in which order. The filter holds a layer mask and then a flag that
 * lets triggers in; by default all four objects' layers pass but the trigger doesn't. The last
 * test moves and resizes the wall between queries to pin down which changes are seen at once and
 * which wait for a step.
 */
#include "PhysicsFixture.h"

namespace sx::test {
namespace {

// Along +Z from the origin: a trigger at 2, a box on layer 8 tagged Enemy at 4, a sphere on
// layer 9 at 6, a wall at 8.
class Queries : public PhysicsTest {
protected:
  void SetUp() override {
    CreateBox("Zone", {0, 0, 2}, {1, 1, 1}, BodyKind::None, true);
    GameObject* enemy = CreateBox("Enemy", {0, 0, 4}, {1, 1, 1}, BodyKind::Kinematic);
    enemy->layer = 8;
    enemy->tag = "Enemy";
    GameObject* ball = engine.createObject("Ball");
    ball->transform()->setPosition({0, 0, 6});
    ball->addComponent<SphereCollider>()->radius = 0.5f;
    ball->layer = 9;
    CreateBox("Wall", {0, 0, 8}, {4, 4, 0.2f});
  }
  // A miss becomes "-", so the case tables can state it like any other name.
  static std::string nameOf(const std::optional<RaycastHit>& h) { return h ? h->gameObject->name : "-"; }
};

TEST_F(Queries, RaycastAndLinecastHonourLayerMasksAndTriggers) {
  struct Case {
    QueryFilter filter;
    float maxDistance;
    const char* first;
    // The distance to the near face: 4 - 0.5 for Enemy, 2 - 0.5 for Zone, 6 - 0.5 for Ball and 8 -
    // 0.1 for Wall. The last case stops at 3, short of Enemy's 3.5, and its 0 is not read.
    float distance;
  } cases[] = {
      {{}, 100, "Enemy", 3.5f},
      {{~0u, true}, 100, "Zone", 1.5f},
      {{~(1u << 8)}, 100, "Ball", 5.5f},
      {{~((1u << 8) | (1u << 9))}, 100, "Wall", 7.9f},
      {{1u << 9}, 100, "Ball", 5.5f},
      {{}, 3, "-", 0},
  };
  for (const auto& c : cases) {
    auto hit = world.raycast({0, 0, 0}, {0, 0, 1}, c.maxDistance, c.filter);
    EXPECT_EQ(nameOf(hit), c.first);
    if (hit) {
      EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.first;
      expectNear(hit->point, {0, 0, c.distance}, 1e-3f);
      EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
      EXPECT_EQ(hit->transform, hit->gameObject->transform());
    }
    // The ray starts at the origin and runs along +Z, so the point at z = maxDistance ends the
    // same segment and both queries must agree.
    auto line = world.linecast({0, 0, 0}, {0, 0, c.maxDistance}, c.filter);
    EXPECT_EQ(nameOf(line), c.first) << "linecast";
  }
  auto enemy = world.raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(enemy);
  EXPECT_TRUE(enemy->gameObject->compareTag("Enemy"));
  EXPECT_EQ(enemy->rigidbody, enemy->gameObject->getComponent<Rigidbody>());
}

TEST_F(Queries, RaycastAllListsEachColliderNearestFirst) {
  std::vector<RaycastHit> hits;
  // The direction has length 2 here, so the query has to cope with one that isn't normalised.
  world.raycastAll({0, 0, -1}, {0, 0, 2}, 100, {~0u, true}, hits);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.gameObject->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Enemy", "Ball", "Wall"}));
  RaycastHit two[2];
  // Three objects match without the trigger, but the span has room for two: the nearest two must
  // be kept, and the count is what was written.
  EXPECT_EQ(world.raycastAll({0, 0, -1}, {0, 0, 1}, 100, {}, std::span<RaycastHit>(two)), 2u);
  EXPECT_EQ(two[0].gameObject->name, "Enemy");
  EXPECT_EQ(two[1].gameObject->name, "Ball");
}

TEST_F(Queries, OverlapSphereFindsWhatItTouches) {
  struct Case {
    Vector3 center;
    float radius;
    QueryFilter filter;
    std::vector<std::string> found;
  } cases[] = {
      {{0, 0, 5}, 1.2f, {}, {"Ball", "Enemy"}},
      {{0, 0, 5}, 1.2f, {1u << 9}, {"Ball"}},
      {{0, 0, 5}, 0.4f, {}, {}},
      {{0, 0, 2}, 0.2f, {}, {}},
      {{0, 0, 2}, 0.2f, {~0u, true}, {"Zone"}},
  };
  std::vector<Collider*> out;
  for (const auto& c : cases) {
    // The same vector serves every case, so the query must replace its contents; the empty results
    // after full ones depend on it.
    world.overlapSphere(c.center, c.radius, c.filter, out);
    std::vector<std::string> names;
    for (Collider* col : out) names.push_back(col->gameObject()->name);
    // Sorted because the test relies on no order among overlaps.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.found) << c.radius;
  }
}

TEST_F(Queries, SweptShapesStopAtTheFirstSurface) {
  auto sphere = world.sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100);
  ASSERT_TRUE(sphere);
  EXPECT_EQ(sphere->gameObject->name, "Enemy");
  // The distance is how far the centre travels: the face at 3.5 less the radius of 0.5. The hit
  // point lies on the face itself.
  EXPECT_NEAR(sphere->distance, 3.0f, 0.02f);
  EXPECT_NEAR(sphere->point.z, 3.5f, 0.02f);
  // A lying capsule wider than the wall's gap above the sphere.
  auto capsule = world.capsuleCast({-1, 1.2f, 5}, {1, 1.2f, 5}, 0.3f, {0, 0, 1}, 100, {~(1u << 8)});
  ASSERT_TRUE(capsule);
  EXPECT_EQ(capsule->gameObject->name, "Wall");
  EXPECT_NEAR(capsule->distance, 8 - 0.1f - 0.3f - 5, 0.02f);
  EXPECT_FALSE(world.sphereCast({0, 3, 0}, 0.5f, {0, 0, 1}, 100)) << "passes over everything";
}

TEST_F(Queries, QueriesSeeTransformsMovedSinceTheLastStep) {
  engine.step(0.02f);
  GameObject* wall = engine.find("Wall");
  wall->transform()->setPosition({0, 0, 1});
  auto hit = world.raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, wall);
  // The wall is 0.2 thick, so its near face is at 1 - 0.1. No step has run since the move.
  EXPECT_NEAR(hit->distance, 0.9f, 1e-3f);
  wall->transform()->setLocalScale({1, 1, 5});  // now 1 deep
  // The scale makes the depth 0.2 * 5 = 1, and the near face moves to 0.5.
  EXPECT_NEAR(world.raycast({0, 0, 0}, {0, 0, 1})->distance, 0.5f, 1e-3f);
  wall->getComponent<BoxCollider>()->size = {4, 4, 0.3f};  // 1.5 deep: a field edit waits for the step
  EXPECT_NEAR(world.raycast({0, 0, 0}, {0, 0, 1})->distance, 0.5f, 1e-3f);
  engine.step(0.02f);
  // After the step the depth is 0.3 * 5 = 1.5, which puts the near face at 1 - 0.75 = 0.25.
  EXPECT_NEAR(world.raycast({0, 0, 0}, {0, 0, 1})->distance, 0.25f, 1e-3f);
}

}  // namespace
}  // namespace sx::test
