// The closed-form meeting of upright capsules against Bullet's general convex cast, which the
// controller used for them before: the same fraction of the move, normal and contact point.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <memory>

#include "engine/physics/UprightCapsules.h"

namespace sx::test {
namespace {

// The half segment runs from the middle to the centre of a cap. Bullet wants the full distance
// between the cap centres: a half segment of 0.5 with radius 0.5 becomes a height of 1, for a
// capsule 2 tall overall. With no segment left, the capsule is a sphere.
std::unique_ptr<btConvexShape> shapeOf(const UprightCapsule& c) {
  if (c.halfSegment <= 0) return std::make_unique<btSphereShape>(c.radius);
  return std::make_unique<btCapsuleShape>(c.radius, 2 * c.halfSegment);
}

// Without a hit the fraction stays at 1, the whole move, and the normal and point hold nothing of
// use; read them only after checking hit.
struct Cast {
  bool hit = false;
  float fraction = 1;
  Vector3 normal, point;
};

// Declared ahead because the capsule overload below hands its work to this one, which also serves
// the box test.
Cast bulletCast(const UprightCapsule& moving, Vector3 motion, const btCollisionShape& other, Vector3 at);

Cast bulletCast(const UprightCapsule& moving, Vector3 motion, const UprightCapsule& still) {
  // Kept in a local so that the shape outlives the query, which holds only a reference to it.
  auto other = shapeOf(still);
  return bulletCast(moving, motion, *other, still.centre);
}

Cast bulletCast(const UprightCapsule& moving, Vector3 motion, const btCollisionShape& otherShape, Vector3 otherAt) {
  auto cast = shapeOf(moving);
  btCollisionObject object;
  // Bullet's setter takes a non-const pointer; the cast is there for that signature, and the query
  // does not change the shape.
  object.setCollisionShape(const_cast<btCollisionShape*>(&otherShape));
  btTransform at;
  at.setIdentity();
  at.setOrigin({otherAt.x, otherAt.y, otherAt.z});
  object.setWorldTransform(at);
  btTransform from, to;
  // Both ends of the cast keep the identity rotation, so the capsule stays along Y, Bullet's axis
  // for btCapsuleShape, and only its position changes.
  from.setIdentity();
  to.setIdentity();
  from.setOrigin({moving.centre.x, moving.centre.y, moving.centre.z});
  Vector3 end = moving.centre + motion;
  to.setOrigin({end.x, end.y, end.z});
  btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
  // Tests this one object directly, so no collision world or broadphase has to be built. The final
  // 0 allows no penetration before a contact counts.
  btCollisionWorld::objectQuerySingle(cast.get(), from, to, &object, &otherShape, at, cb, 0);
  Cast out;
  out.hit = cb.hasHit();
  if (out.hit) {
    out.fraction = float(cb.m_closestHitFraction);
    // btScalar may be float or double depending on how Bullet is built, hence the casts. The
    // normal is brought to unit length so that the dot products below measure only the angle.
    out.normal = Vector3{float(cb.m_hitNormalWorld.x()), float(cb.m_hitNormalWorld.y()), float(cb.m_hitNormalWorld.z())}.normalized();
    out.point = {float(cb.m_hitPointWorld.x()), float(cb.m_hitPointWorld.y()), float(cb.m_hitPointWorld.z())};
  }
  return out;
}

// One capsule moving past or into another still one.
struct Meeting {
  const char* what;
  UprightCapsule moving;
  Vector3 motion;
  UprightCapsule still;
};

TEST(UprightCapsules, MeetWhereBulletsConvexCastMeetsThem) {
  const Meeting cases[] = {
      {"walking straight into another", {{0, 1, 0}, 0.5f, 0.5f}, {0, 0, 3}, {{0, 1, 2}, 0.5f, 0.5f}},
      {"walking past at an angle", {{-1, 1, 0}, 0.5f, 0.5f}, {2, 0, 3}, {{0.3f, 1, 1.8f}, 0.4f, 0.4f}},
      {"a short one into a tall one", {{0, 0.4f, 0}, 0, 0.4f}, {3, 0, 0}, {{2, 2, 0.2f}, 1.5f, 0.6f}},
      {"brushing the top of its cap", {{0, 2.8f, 0}, 0.5f, 0.5f}, {0, 0, 4}, {{0.2f, 1, 2}, 0.5f, 0.5f}},
      {"falling onto one from above", {{0.3f, 5, 0}, 0.5f, 0.5f}, {0, -4, 0}, {{0, 1, 0}, 0.5f, 0.5f}},
      {"falling onto the edge of its cap", {{0.5f, 5, 0}, 0.5f, 0.4f}, {0.2f, -4, 0}, {{0, 1, 0}, 0.5f, 0.5f}},
      {"rising into one overhead", {{0.1f, 0, 0.2f}, 0.6f, 0.5f}, {0.1f, 3, 0}, {{0, 4, 0}, 0.5f, 0.5f}},
      {"a giant against a soldier", {{0, 6, 0}, 3.0f, 3.0f}, {0, 0, 5}, {{0.5f, 1, 7}, 0.5f, 0.4f}},
  };
  // Fractions are multiplied by the length of the move, so the tolerance is a distance and means
  // the same for short and long moves. In the first case the centres are 2 apart and the radii add
  // up to 1, so contact comes after 1 unit of the 3, a fraction of one third.
  for (const Meeting& c : cases) {
    SCOPED_TRACE(c.what);
    Cast want = bulletCast(c.moving, c.motion, c.still);
    auto got = sweepUpright(c.moving, c.motion, c.still);
    ASSERT_TRUE(want.hit);
    ASSERT_TRUE(got.has_value());
    // Bullet's cast stops within its tolerance of the touch; the closed form at the touch itself.
    EXPECT_NEAR(got->fraction * c.motion.magnitude(), want.fraction * c.motion.magnitude(), 0.01f);
    // A dot product above 0.999 keeps the two normals within about 2.6 degrees of each other.
    EXPECT_GT(Vector3::Dot(got->normal, want.normal), 0.999f);
    EXPECT_NEAR((got->point - want.point).magnitude(), 0, 0.02f);
  }
}

// The near misses are narrow on purpose. Stopping short leaves 0.1 of a gap of 1; passing beside
// keeps the axes 1.01 apart where the radii add up to 1; passing over keeps the centres 2.01 apart
// where 2 would touch.
TEST(UprightCapsules, MissesWhatTheMoveDoesNotReach) {
  const Meeting cases[] = {
      {"stopping short", {{0, 1, 0}, 0.5f, 0.5f}, {0, 0, 0.9f}, {{0, 1, 2}, 0.5f, 0.5f}},
      {"passing beside", {{1.01f, 1, 0}, 0.5f, 0.5f}, {0, 0, 4}, {{0, 1, 2}, 0.5f, 0.5f}},
      {"passing over the top", {{0, 3.01f, 0}, 0.5f, 0.5f}, {0, 0, 4}, {{0, 1, 2}, 0.5f, 0.5f}},
      {"moving away", {{0, 1, 0}, 0.5f, 0.5f}, {0, 0, -3}, {{0, 1, 2}, 0.5f, 0.5f}},
  };
  for (const Meeting& c : cases) {
    SCOPED_TRACE(c.what);
    // Bullet has to miss too, which confirms that each case really is a miss and not just one the
    // closed form overlooks.
    EXPECT_FALSE(bulletCast(c.moving, c.motion, c.still).hit);
    EXPECT_FALSE(sweepUpright(c.moving, c.motion, c.still).has_value());
  }
}

TEST(UprightCapsules, OverlappingAtTheStartMeetAtOnceAndPushApart) {
  // Half a radius into the other: the contact is at the start, its normal away from the other.
  auto got = sweepUpright({{0, 1, 0.75f}, 0.5f, 0.5f}, {0, 0, 1}, {{0, 1, 0}, 0.5f, 0.5f});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->fraction, 0.0f);
  EXPECT_NEAR(got->normal.z, 1.0f, 1e-5f);
  // Centre on centre, there is no side to push to: back along the move.
  auto same = sweepUpright({{0, 1, 0}, 0.5f, 0.5f}, {1, 0, 0}, {{0, 1, 0}, 0.5f, 0.5f});
  ASSERT_TRUE(same.has_value());
  EXPECT_NEAR(same->normal.x, -1.0f, 1e-5f);
}

TEST(UprightCapsules, DropOntoABoxTopWhereBulletsConvexCastLands) {
  // The box is centred half its height below zero, so its top lies at y = 0 and the lowest point
  // of a capsule is also its height above the ground.
  const Vector3 centre{0, -0.5f, 0}, half{20, 0.5f, 20};
  btBoxShape ground({half.x, half.y, half.z});
  struct Case {
    const char* what;
    UprightCapsule moving;
    float drop;
    // Two separate answers: applies tells whether the closed form covers the case at all, hits
    // whether it found a landing. A caller must check applies first, because no result with
    // applies false says nothing about a miss.
    bool applies, hits;
  } cases[] = {
      {"standing a hair above the ground", {{3, 1.01f, -2}, 0.5f, 0.5f}, 0.3f, true, true},
      {"falling from a height", {{-7, 6, 11}, 1.0f, 0.8f}, 8, true, true},
      {"a sphere landing", {{0.5f, 2, 0.5f}, 0, 0.4f}, 2, true, true},
      {"still falling at the end of the move", {{0, 5, 0}, 0.5f, 0.5f}, 1, true, false},
      {"over the edge: left to the general cast", {{20.2f, 3, 0}, 0.5f, 0.5f}, 5, false, false},
      {"already sunk in: left to the general cast", {{0, 0.9f, 0}, 0.5f, 0.5f}, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool applies = false;
    auto got = dropOntoBox(c.moving, c.drop, centre, half, applies);
    EXPECT_EQ(applies, c.applies);
    EXPECT_EQ(got.has_value(), c.hits);
    // Nothing to compare without a landing. With one, the fraction is the gap over the drop: the
    // fall from a height starts with its lowest point at 6 - 1.8 = 4.2, so it lands at 4.2 / 8 =
    // 0.525.
    if (!got) continue;
    Cast want = bulletCast(c.moving, {0, -c.drop, 0}, ground, centre);
    ASSERT_TRUE(want.hit);
    EXPECT_NEAR(got->fraction * c.drop, want.fraction * c.drop, 0.01f);
    EXPECT_GT(Vector3::Dot(got->normal, want.normal), 0.999f);
    EXPECT_NEAR((got->point - want.point).magnitude(), 0, 0.02f);
  }
}

}  // namespace
}  // namespace sx::test
