/*
 * Pins down the rotation convention and the parent and child arithmetic of transforms by comparing
 * them with hand-worked vectors. One test works on bare quaternions, while the others build an
 * engine and move objects through their transforms. In those, each step starts from the pose the
 * previous one left, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include "support/Probe.h"

namespace sx::test {
namespace {

void expectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Transforms, EulerAnglesFollowTheLeftHandedConvention) {
  struct Case {
    Vector3 euler, forward, up;
  } cases[] = {
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},    // yaw turns +Z toward +X
      {{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},
      {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},   // pitch down
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},   // roll
      {{30, 90, 0}, {0.866f, -0.5f, 0}, {0.5f, 0.866f, 0}},  // Z, then X, then Y
  };
  for (const auto& c : cases) {
    Quaternion q = Quaternion::Euler(c.euler);
    expectNear(q * Vector3::forward(), c.forward);
    expectNear(q * Vector3::up(), c.up);
    // Compares the resulting direction rather than the angles, since different Euler triples can
    // describe the same rotation.
    expectNear(Quaternion::Euler(q.eulerAngles()) * Vector3::forward(), c.forward);
  }
}

TEST(Transforms, ChildrenFollowTheirParentAndKeepTheirPlaceWhenReparented) {
  Engine engine{configFor("core")};
  GameObject* p = engine.createObject("p");
  GameObject* c = engine.createObject("c", p->transform());
  p->transform()->setPosition({10, 0, 0});
  p->transform()->setRotation(Quaternion::Euler(0, 90, 0));
  p->transform()->setLocalScale({2, 2, 2});
  c->transform()->setLocalPosition({0, 0, 1});
  // Scale, then rotate, then move: (0,0,1) doubles to (0,0,2), yaw 90 turns it to (2,0,0), and
  // adding (10,0,0) gives (12,0,0).
  expectNear(c->transform()->position(), {12, 0, 0});
  expectNear(c->transform()->forward(), {1, 0, 0});
  expectNear(p->transform()->inverseTransformPoint({12, 0, 0}), {0, 0, 1});
  // By default the world pose is kept, so the parent's scale of 2 moves into the local scale.
  c->transform()->setParent(nullptr);
  expectNear(c->transform()->position(), {12, 0, 0});
  expectNear(c->transform()->localScale(), {2, 2, 2});
  // With false the local values are kept instead, and the world position changes.
  c->transform()->setParent(p->transform(), false);
  expectNear(c->transform()->localPosition(), {12, 0, 0});
}

TEST(Transforms, LookAtRotateAroundAndTranslate) {
  Engine engine{configFor("core")};
  Transform* t = engine.createObject("t")->transform();
  t->lookAt(Vector3{0, 0, -5});
  expectNear(t->forward(), {0, 0, -1});
  t->setRotation(Quaternion{});
  t->setPosition({1, 0, 0});
  // Both position and facing turn: (1,0,0) goes to (0,0,-1), and +Z to +X.
  t->rotateAround(Vector3{}, Vector3::up(), 90);
  expectNear(t->position(), {0, 0, -1});
  expectNear(t->forward(), {1, 0, 0});
  t->translate({0, 0, 2});  // along its own forward
  expectNear(t->position(), {2, 0, -1});
  t->rotate({0, 90, 0});
  expectNear(t->forward(), {0, 0, -1});
}

}  // namespace
}  // namespace sx::test
