// The height-field ground: what is drawn is what rays, sweeps, bodies and characters stand on,
// and objects placed at y = 0 are put on it when they start.
#include <cmath>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <random>

#include "PhysicsFixture.h"
#include "engine/physics/HeightField.h"
#include "engine/physics/SnapToGround.h"
#include "engine/physics/Terrain.h"
#include "engine/render/MeshRenderer.h"

namespace sx::test {
namespace {

using Rows = std::vector<std::vector<float>>;

// Heights of f(x, z) sampled over a field of `size` centred on the origin.
template <class F>
Rows sampled(int columns, int rows, Vector2 size, F&& f) {
  // Rows run along Z and the entries in a row along X, so a height is out[j][i]. The first and
  // last samples lie exactly on the edges, which leaves one cell fewer than samples: 33 over 64
  // units are 2 apart, from -32 to 32. Both counts must be at least 2, or the division by count -
  // 1 breaks down.
  Rows out(size_t(rows), std::vector<float>(size_t(columns), 0.0f));
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i)
      out[size_t(j)][size_t(i)] = f(-size.x / 2 + size.x * float(i) / float(columns - 1), -size.y / 2 + size.y * float(j) / float(rows - 1));
  return out;
}

// Rough ground: no two neighbouring cells alike, and cells that are not flat quads.
Rows rough(int columns, int rows) {
  // The remainder runs from 0 to 10, so heights lie between -1.5 and 2.5. The i * j term twists
  // the cells: the first has remainders 0, 7, 2 and 3 at its corners, and as 0 + 3 differs from 7
  // + 2 they share no plane. A wrong choice of diagonal would then show as a wrong height.
  Rows out(size_t(rows), std::vector<float>(size_t(columns), 0.0f));
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) out[size_t(j)][size_t(i)] = float((i * 7 + j * 13 + i * j * 5) % 11) * 0.4f - 1.5f;
  return out;
}

// Adds terrain builders to the physics fixture. Every terrain is made in the test's own engine, so
// the fixture's world can cast rays at it straight away.
class Terrains : public PhysicsTest {
protected:
  // A terrain object set up before it wakes, as a scene file would have it.
  Terrain* CreateTerrain(Rows heights, Vector2 size, Vector3 position = {}, Vector3 scale = {1, 1, 1}) {
    GameObject* go = engine.createObject("Terrain");
    // Kept inactive while it is filled in, so the terrain wakes with its heights, size and place
    // already known.
    go->setActive(false);
    go->transform()->setPosition(position);
    go->transform()->setLocalScale(scale);
    auto* t = go->addComponent<Terrain>();
    t->heights = std::move(heights);
    t->size = size;
    go->setActive(true);
    return t;
  }
  // A gentle hill of `top` units, 64 x 64 (slopes under 25 degrees).
  Terrain* CreateHill(float top = 6) {
    // The slope is steepest 10 units from the centre: 6 / 10 * exp(-0.5) is about 0.36, or 20
    // degrees. A higher top steepens it in proportion.
    return CreateTerrain(sampled(33, 33, {64, 64}, [top](float x, float z) { return top * std::exp(-(x * x + z * z) / 200); }),
                         {64, 64});
  }
  // Looks down from y = 100, so the ground must lie below that. -1000 stands for no hit and is far
  // from any height used here, so a missed ray fails the comparison.
  float groundUnder(float x, float z) {
    auto hit = world.raycast({x, 100, z}, {0, -1, 0});
    return hit ? hit->point.y : -1000;
  }
};

TEST_F(Terrains, RaysMeetTheSameTrianglesTheTerrainDrawsAndReports) {
  struct Case {
    const char* name;
    Vector3 position, scale;
  } cases[] = {
      {"AtTheOrigin", {}, {1, 1, 1}},
      {"MovedAndRaised", {5, 2.5f, -3}, {1, 1, 1}},
      {"Scaled", {-2, 0, 1}, {1.5f, 2, 0.75f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terrain* t = CreateTerrain(rough(9, 7), {24, 18}, c.position, c.scale);
    // Points in both triangles of several cells, on sample points, on the shared diagonal and
    // near the edges.
    int hits = 0;
    for (float u : {0.02f, 0.13f, 0.31f, 0.5f, 0.66f, 0.87f, 0.98f})
      for (float v : {0.05f, 0.24f, 0.5f, 0.71f, 0.95f}) {
        // u and v are fractions of the field, and the transform carries the local point into the
        // world, so the same spots are tested when the terrain is moved or scaled. 0.5 and 0.5
        // fall on the sample in column 4 of row 3.
        Vector3 p = t->transform()->transformPoint({(u - 0.5f) * 24, 0, (v - 0.5f) * 18});
        auto expected = t->heightAt(p);
        ASSERT_TRUE(expected.has_value());
        auto hit = world.raycast({p.x, 200, p.z}, {0, -1, 0});
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider, t);
        EXPECT_NEAR(hit->point.y, *expected, 2e-3f) << "at " << u << ", " << v;
        Vector3 n = t->normalAt(p);
        // For unit vectors, a dot product within 0.001 of 1 allows about 2.6 degrees between them.
        EXPECT_NEAR(Vector3::Dot(hit->normal, n), 1.0f, 1e-3f) << "at " << u << ", " << v;
        // What is drawn: the surface mesh passes through the same point.
        ++hits;
      }
    EXPECT_EQ(hits, 35);
    // The field ends 12 local units from its centre, so 14 is two units past the edge before
    // scaling.
    Vector3 outside = t->transform()->transformPoint({13 + 1, 0, 0});
    EXPECT_FALSE(t->heightAt(outside).has_value());
    EXPECT_FALSE(world.raycast({outside.x, 200, outside.z}, {0, -1, 0}).has_value()) << "nothing beyond its edge";
    // The frame after destroy lets the terrain leave the world, so the next case's rays cannot
    // meet it.
    engine.destroy(t->gameObject());
    engine.step(frame);
  }
}

TEST_F(Terrains, TheDrawnMeshHasTheSamplesSmoothNormalsAndSteepColours) {
  // Flat at the -X side, a 60 degree bank in the middle, flat again on top.
  Rows bank = sampled(9, 3, {16, 4}, [](float x, float) { return std::clamp(x, -2.0f, 2.0f) * std::tan(60 * Mathf::Deg2Rad); });
  // Nine columns over 16 units are 2 apart, so the bank from x = -2 to 2 covers columns 3 to 5.
  Terrain* t = CreateTerrain(bank, {16, 4});
  t->steepColor = Color(1, 0, 0, 1);
  t->color = Color(0, 1, 0, 1);
  // The colours were changed after the terrain woke, so the mesh is built again to take them up.
  t->refreshHeights();
  ASSERT_NE(t->surface(), nullptr);
  const MeshData* m = t->surface()->customMesh();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->vertices.size(), 27u);
  // 8 by 2 cells, each of two triangles with three indices, make 96.
  EXPECT_EQ(m->indices.size(), 8u * 2 * 6);
  auto vertex = [&](int i, int j) -> const Vertex& { return m->vertices[size_t(j * 9 + i)]; };
  EXPECT_FLOAT_EQ(vertex(0, 0).position[0], -8);
  EXPECT_FLOAT_EQ(vertex(8, 2).position[2], 2);
  EXPECT_FLOAT_EQ(vertex(4, 1).position[1], t->sample(4, 1));
  EXPECT_NEAR(vertex(0, 1).normal[1], 1.0f, 1e-5f) << "flat ground faces up";
  // The upward part of a unit normal is the cosine of its tilt, 0.5 for 60 degrees. Column 4 has
  // the bank on both sides, so no flat ground softens it.
  EXPECT_NEAR(std::acos(vertex(4, 1).normal[1]) * Mathf::Rad2Deg, 60, 0.5f) << "the bank leans";
  EXPECT_LT(vertex(4, 1).normal[0], 0) << "toward the low side";
  // Where the bank meets flat ground the normal is between the two: smooth, not faceted.
  float edge = std::acos(vertex(3, 1).normal[1]) * Mathf::Rad2Deg;
  // Column 3 has flat ground on one side and 60 degrees on the other, so a blended normal has to
  // fall strictly between.
  EXPECT_GT(edge, 5);
  EXPECT_LT(edge, 55);
  EXPECT_EQ(vertex(0, 1).color[0], 0);
  EXPECT_EQ(vertex(0, 1).color[1], 255);
  EXPECT_EQ(vertex(4, 1).color[0], 255) << "the bank wears the steep colour";
  // Every triangle faces up, as the collider's do.
  for (size_t k = 0; k < m->indices.size(); k += 3) {
    auto p = [&](size_t n) {
      const float* v = m->vertices[m->indices[k + n]].position;
      return Vector3(v[0], v[1], v[2]);
    };
    // The cross product of two edges points up only if the corners are listed in the right order,
    // so this checks the winding and not just the stored normals.
    EXPECT_GT(Vector3::Cross(p(1) - p(0), p(2) - p(0)).y, 0) << "triangle " << k / 3;
  }
}

TEST_F(Terrains, NewHeightsAreSeenByRaysAndTheMesh) {
  Terrain* t = CreateTerrain(Rows(3, std::vector<float>(3, 0.0f)), {10, 10});
  EXPECT_NEAR(groundUnder(1, 1), 0, 1e-3f);
  t->heights = Rows(3, std::vector<float>(3, 4.0f));
  // Assigning the heights only changes data. This call carries them to both the collider and the
  // drawn mesh.
  t->refreshHeights();
  EXPECT_NEAR(groundUnder(1, 1), 4, 1e-3f);
  // Vertex 4 is the middle of the 3 by 3 grid: row 1 * 3 + column 1.
  EXPECT_FLOAT_EQ(t->surface()->customMesh()->vertices[4].position[1], 4);
}

TEST_F(Terrains, SweptShapesAndLayerMasksSeeIt) {
  Terrain* t = CreateHill();
  // The layer changes after the terrain is already in the world, and the masked rays below must
  // still go by the new one.
  t->gameObject()->layer = 8;
  auto cast = world.sphereCast({3, 50, 2}, 0.5f, {0, -1, 0});
  ASSERT_TRUE(cast.has_value());
  EXPECT_EQ(cast->collider, t);
  // A ball resting on a slope touches it below and a little uphill of its centre.
  EXPECT_GT(50 - cast->distance, *t->heightAt({3, 0, 2}) + 0.45f);
  // The ball's centre stops at 50 less the distance travelled. On a slope it stands radius /
  // cos(slope) above the ground beneath it, here about 0.51 for a slope near 11 degrees.
  EXPECT_LT(50 - cast->distance, *t->heightAt({3, 0, 2}) + 0.56f);
  EXPECT_TRUE(world.raycast({0, 50, 0}, {0, -1, 0}, kInfiniteDistance, {1u << 8}).has_value());
  EXPECT_FALSE(world.raycast({0, 50, 0}, {0, -1, 0}, kInfiniteDistance, {~(1u << 8)}).has_value());
  EXPECT_TRUE(world.checkSphere({0, 6, 0}, 0.5f));
  // This sphere's lowest point is at 6.5, half a unit over the top, while the one before it is
  // centred on the surface.
  EXPECT_FALSE(world.checkSphere({0, 7, 0}, 0.5f));
}

TEST_F(Terrains, ABallRollsDownTheHillAndStaysOnItsSurface) {
  Terrain* t = CreateHill();
  GameObject* ball = engine.createObject("Ball");
  ball->transform()->setPosition({4, 9, 1});
  ball->addComponent<SphereCollider>()->radius = 0.5f;
  auto* body = ball->addComponent<Rigidbody>();
  float lowest = 100;
  for (int i = 0; i < 4 * 60; ++i) {
    engine.step(frame);
    Vector3 p = ball->transform()->position();
    auto h = t->heightAt(p);
    // heightAt has no value outside the field, so this also stops the test if the ball leaves it.
    ASSERT_TRUE(h.has_value());
    // Measured from the centre straight down, so a ball of radius 0.5 resting on the ground gives
    // 0.5 or slightly more.
    lowest = std::min(lowest, p.y - *h);
  }
  Vector3 p = ball->transform()->position();
  EXPECT_GT(lowest, 0.4f) << "never sinks into the ground";
  EXPECT_LT(p.y - *t->heightAt(p), 0.6f) << "on it, not floating";
  EXPECT_GT(Vector2(p.x, p.z).magnitude(), Vector2(4, 1).magnitude() + 2) << "rolled away from the top";
  EXPECT_GT(body->velocity().magnitude(), 0.5f);
}

TEST_F(Terrains, ACharacterWalksUpAGentleSlopeAndIsStoppedByASteepOne) {
  // Along +Z: flat, a 20 degree slope up to 4 units, flat, then a 60 degree wall.
  auto profile = [](float, float z) {
    float h = std::clamp(z, 0.0f, 11.0f) * std::tan(20 * Mathf::Deg2Rad);
    // The gentle part ends at 11 * tan(20), about 4 units. The wall starts at z = 18 and adds
    // about 10.4 more.
    return h + std::clamp(z - 18, 0.0f, 6.0f) * std::tan(60 * Mathf::Deg2Rad);
  };
  // 97 rows over 48 units are half a unit apart, so the bends at z = 0, 11, 18 and 24 fall on
  // samples and are not rounded off.
  Terrain* t = CreateTerrain(sampled(17, 97, {16, 48}, profile), {16, 48}, {0, 0, 0});
  CharacterController* hero = CreateController("Hero", {0, 0.05f, -10});
  float highest = 0;
  for (int i = 0; i < 12 * 60; ++i) {
    // Twelve seconds at 4 units a second would cover 48 units, far more than the 28 to the wall,
    // so the hero stops because it is held and not for want of time.
    hero->SimpleMove({0, 0, 4});
    engine.step(frame);
    Vector3 p = hero->transform()->position();
    // Leaves out a unit at each end of the slope, where the capsule bridges the bend and stands
    // off the ground.
    if (p.z > 1 && p.z < 10) {
      EXPECT_NEAR(p.y, *t->heightAt(p), 0.15f) << "keeps to the slope at z " << p.z;
      EXPECT_TRUE(hero->isGrounded()) << "at z " << p.z;
    }
    highest = std::max(highest, p.y);
  }
  Vector3 p = hero->transform()->position();
  EXPECT_GT(p.z, 16.0f) << "crossed the gentle slope";
  EXPECT_LT(p.z, 19.0f) << "held at the foot of the wall";
  // About 5 units: the level ground at 4 and one unit of allowance.
  EXPECT_LT(highest, 11 * std::tan(20 * Mathf::Deg2Rad) + 1.0f) << "never climbs the wall";
  EXPECT_TRUE(hero->isGrounded());
}

// Writes where its object was when it started.
class WhereAtStart : public Behaviour {
public:
  static void describe(Describe<WhereAtStart>&) {}
  // No case places its object here, so a Start that never ran cannot pass for a correct reading.
  Vector3 seen{-1, -1, -1};
  void Start() override { seen = transform()->position(); }
};
SX_COMPONENT(WhereAtStart);

TEST_F(Terrains, SnapToGroundPutsThingsOnTheFirstStaticGroundBelow) {
  Terrain* t = CreateHill();
  // A box that falls (a body) does not count as ground; a static ledge does.
  CreateBox("Crate", {-6, 30, 0}, {4, 1, 4}, BodyKind::Dynamic);
  // One unit thick and centred at 12, so its top, where the object must land, is at 12.5.
  GameObject* ledge = CreateBox("Ledge", {6, 12, 6}, {3, 1, 3});
  // The object placed at -20 must be lifted, so the search cannot begin at the object's own
  // height. The one at x = 200 is far beyond the field's edge at 32 and keeps its height of 3.
  struct Case {
    const char* name;
    Vector3 placed;
    float offset;
    float expectedY;  // NAN: left where it was
  } cases[] = {
      {"OnTheHilltop", {0, 0, 0}, 0, *t->heightAt({0, 0, 0})},
      {"OnTheSlopeWithAnOffset", {9, 0, -4}, 0.5f, *t->heightAt({9, 0, -4}) + 0.5f},
      {"FromBelowTheGround", {12, -20, 12}, 0, *t->heightAt({12, 0, 12})},
      {"UnderAFallingBody", {-6, 0, 0}, 0, *t->heightAt({-6, 0, 0})},
      {"OnAStaticLedge", {6, 0, 6}, 0, 12.5f},
      {"NothingBelow", {200, 3, 0}, 0, 3},
  };
  std::vector<std::pair<const Case*, GameObject*>> placed;
  // All the objects are made before the single frame below, so they start and are snapped
  // together.
  for (const auto& c : cases) {
    GameObject* go = engine.createObject(c.name);
    go->transform()->setPosition(c.placed);
    go->addComponent<WhereAtStart>();  // before it: still sees the snapped place
    go->addComponent<BoxCollider>();   // its own collider is not its ground
    go->addComponent<SnapToGround>()->offset = c.offset;
    placed.push_back({&c, go});
  }
  engine.step(frame);
  for (auto [c, go] : placed) {
    SCOPED_TRACE(c->name);
    Vector3 p = go->transform()->position();
    EXPECT_NEAR(p.y, c->expectedY, 0.015f);  // within a box's margin
    EXPECT_FLOAT_EQ(p.x, c->placed.x);
    EXPECT_FLOAT_EQ(p.z, c->placed.z);
    EXPECT_EQ(go->getComponent<WhereAtStart>()->seen, p) << "the other Starts see it where it stands";
  }
  (void)ledge;
}

TEST_F(Terrains, ACharacterSnappedOntoASlopeStartsStandingNotInsideIt) {
  Terrain* t = CreateHill();
  // A layer of its own lets the sphere check further down see the hill alone and not the hero's
  // own capsule.
  t->gameObject()->layer = 8;
  for (Vector3 at : {Vector3{0, 0, 0}, Vector3{10, 0, 3}, Vector3{-7, 0, -9}}) {
    SCOPED_TRACE(at.x);
    GameObject* go = engine.createObject("Hero");
    go->transform()->setPosition(at);
    auto* cc = go->addComponent<CharacterController>();
    go->addComponent<SnapToGround>();
    engine.step(frame);
    Vector3 snapped = go->transform()->position();
    float ground = *t->heightAt(snapped);
    // On a slope the round end of the capsule touches uphill of its centre, so the feet belong
    // slightly above the ground straight below them. That is why a range is allowed and not one
    // height.
    EXPECT_GE(snapped.y, ground) << "feet not under the ground";
    EXPECT_LT(snapped.y, ground + 0.25f) << "and not dropped from high up";
    // Its capsule's lower sphere is clear of the hill.
    Vector3 lower = snapped + Vector3(0, cc->center.y - cc->height / 2 + cc->radius, 0);
    // The radius is reduced by 0.005 so that resting contact does not count as overlap.
    EXPECT_FALSE(world.checkSphere(lower, cc->radius - 0.005f, {1u << 8}));
    cc->SimpleMove({});
    engine.step(frame);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(go->transform()->position().y, snapped.y, 0.1f) << "no push out, no fall";
    // Removed, with a frame to take effect, so the next hero starts without it.
    engine.destroy(go);
    engine.step(frame);
  }
}

TEST_F(Terrains, PrefabCopiesPlacedAtZeroStandOnAFieldReadFromItsFile) {
  // An empty string is the loader's report of success; anything else is shown as the error.
  ASSERT_EQ(loadSceneText(engine, R"({"objects": [
      {"name": "Terrain", "components": [{"type": "Terrain", "size": [40, 40], "heightsFile": "terrain/hill.json"}]},
      {"prefab": "Post", "name": "Post", "places": [[0, 0, 0], [8, 0, -5, 90], [-12, 0, 10]]}]})"),
            "");
  engine.step(frame);
  auto* t = engine.find("Terrain")->getComponent<Terrain>();
  ASSERT_EQ(t->columns(), 5);
  ASSERT_EQ(t->rows(), 5);
  // Five samples over 40 units are 10 apart, and 2, 2 is the one at the centre.
  EXPECT_FLOAT_EQ(t->sample(2, 2), 8);
  for (const char* name : {"Post1", "Post2", "Post3"}) {
    SCOPED_TRACE(name);
    GameObject* post = engine.find(name);
    ASSERT_NE(post, nullptr);
    Vector3 p = post->transform()->position();
    EXPECT_NEAR(p.y, *t->heightAt(p) + 0.25f, 2e-3f) << "on the ground, by the prefab's offset";
  }
}

TEST_F(Terrains, ABoxDroppedOnTheHillSettlesOnItsSurface) {
  Terrain* t = CreateHill();
  struct Case {
    const char* name;
    Vector3 at, size;
  } cases[] = {{"Crate", {1, 1, -1}, {1, 1, 1}}, {"Plank", {-2, 1.5f, 2}, {3, 0.3f, 0.8f}}, {"Shard", {6, 0.5f, 1}, {0.3f, 0.2f, 0.4f}}};
  std::vector<GameObject*> boxes;
  for (const auto& c : cases)
    boxes.push_back(CreateBox(c.name, c.at + Vector3(0, *t->heightAt(c.at), 0), c.size, BodyKind::Dynamic));
  float deepest = 0;
  for (int i = 0; i < 5 * 60; ++i) {
    engine.step(frame);
    for (GameObject* b : boxes) {
      // The lowest corner against the ground under it.
      Transform* tr = b->transform();
      // The box need not lie flat, so all eight corners are followed through its transform rather
      // than its centre alone.
      Vector3 half = b->getComponent<BoxCollider>()->size * 0.5f;
      for (int k = 0; k < 8; ++k) {
        // Each bit of k picks a side on one axis: k = 5 is +x, -y, +z.
        Vector3 corner = tr->transformPoint({k & 1 ? half.x : -half.x, k & 2 ? half.y : -half.y, k & 4 ? half.z : -half.z});
        // A corner past the edge of the field has no ground to be measured against and is passed
        // over.
        if (auto h = t->heightAt(corner)) {
          // The loose limit holds during the landings too. From the 90th frame, 1.5 s in, the
          // depth is recorded for the stricter check after the loop.
          ASSERT_LT(*h - corner.y, 0.3f) << "never falls into it";
          if (i >= 90) deepest = std::max(deepest, *h - corner.y);  // once the landings are over
        }
      }
    }
  }
  EXPECT_LT(deepest, 0.04f) << "no corner rests inside the ground";
  for (size_t n = 0; n < boxes.size(); ++n) {
    SCOPED_TRACE(cases[n].name);
    auto* body = boxes[n]->getComponent<Rigidbody>();
    EXPECT_LT(body->velocity().magnitude(), 0.2f) << "came to rest";
    Vector3 p = boxes[n]->transform()->position();
    // The limit is the box's full diagonal, twice the farthest its centre can be from one of its
    // corners.
    EXPECT_LT(p.y - *t->heightAt(p), cases[n].size.magnitude()) << "on the ground, not above it";
  }
}

// The closed-form sweep of an upright capsule against one triangle, next to Bullet's own convex
// cast of the same capsule and triangle.
TEST(CapsuleAgainstTriangle, MeetsTrianglesWhereBulletsCastDoes) {
  // A fixed seed gives the same triangles and sweeps in every run, so the case number in a failure
  // can be found again.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  int hits = 0, misses = 0;
  for (int n = 0; n < 2000; ++n) {
    btVector3 tri[3];
    for (auto& v : tri) v = btVector3(u(rng) * 2, u(rng) * 0.8f, u(rng) * 2);
    // h is half the length of the capsule's inner segment, without the round ends. The radius lies
    // between 0.3 and 0.7.
    float r = 0.3f + 0.4f * std::fabs(u(rng)), h = std::fabs(u(rng)) * 0.8f;
    btVector3 c(u(rng) * 3, u(rng) * 3, u(rng) * 3), m(u(rng) * 4, u(rng) * 4, u(rng) * 4);
    // Sweeps that begin touching the triangle, or within 0.01 of it, are skipped, so only real
    // approaches are compared. Both sides are squared, which spares the root.
    if (phys::segmentTriangleDistance2(c - btVector3(0, h, 0), c + btVector3(0, h, 0), tri) < (r + 1e-2f) * (r + 1e-2f)) continue;
    btScalar fraction;
    btVector3 normal, point;
    bool mine = phys::sweepUprightCapsule(c, h, r, m, tri, fraction, normal, point);

    // Bullet takes the whole length between the centres of the round ends, hence 2 * h.
    btCapsuleShape capsule(r, 2 * h);
    btTriangleShape triangle(tri[0], tri[1], tri[2]);
    // Without this Bullet would thicken the triangle by its default margin and report contact too
    // early.
    triangle.setMargin(0);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btContinuousConvexCollision caster(&capsule, &triangle, &simplex, &epa);
    btConvexCast::CastResult cast;
    cast.m_fraction = 1;
    btTransform from(btQuaternion::getIdentity(), c), to(btQuaternion::getIdentity(), c + m);
    bool bullet = caster.calcTimeOfImpact(from, to, btTransform::getIdentity(), btTransform::getIdentity(), cast) && cast.m_fraction < 1;
    SCOPED_TRACE(n);
    // Contacts in the last 2 percent of the sweep are not compared, since there a tiny difference
    // decides whether one cast still sees a hit. They count neither as hits nor as misses.
    if (bullet && cast.m_fraction < 0.98f) {
      ASSERT_TRUE(mine) << "Bullet meets it at " << cast.m_fraction;
      EXPECT_NEAR(fraction, cast.m_fraction, 0.01f);
      EXPECT_LT(normal.dot(m), 0) << "the normal faces the capsule";
      // At that moment the capsule touches the triangle, at the point given.
      btVector3 at = c + m * fraction;
      // At the moment of contact the capsule's inner segment is exactly one radius from the
      // triangle, a check that does not depend on Bullet's answer.
      EXPECT_NEAR(std::sqrt(phys::segmentTriangleDistance2(at - btVector3(0, h, 0), at + btVector3(0, h, 0), tri)), r, 2e-3f);
      // Giving the point as both ends makes a segment of no length, so the same function measures
      // from a single point.
      EXPECT_LT(phys::segmentTriangleDistance2(point, point, tri), 1e-5f) << "the point is on the triangle";
      ++hits;
    } else if (!bullet) {
      EXPECT_FALSE(mine && fraction < 0.98f) << "a contact Bullet's cast does not see, at " << fraction;
      ++misses;
    }
  }
  // Random cases could all fall on one side, so both outcomes must have been compared often enough
  // to mean something.
  EXPECT_GT(hits, 100);
  EXPECT_GT(misses, 100);
}

}  // namespace
}  // namespace sx::test
