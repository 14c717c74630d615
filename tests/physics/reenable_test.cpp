// Colliders and bodies switched off and on again keep their Bullet objects for the next time;
// what comes back must act as if it were new: no event from before, its current shape, no motion
// carried over.
#include "PhysicsFixture.h"

namespace sx::test {
namespace {

using Reenabled = PhysicsTest;

TEST_F(Reenabled, ATriggerSwitchedOffAndOnGetsNoStaleEvents) {
  struct Case {
    const char* name;
    Vector3 whileOff;  // where the ball is moved while its collider is off
    // Zero steps means the collider goes off and on between two physics steps, so the world never
    // runs without it and only the switch itself can clear the old contact.
    int steppedOff;    // physics steps taken while off
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"on again in the same frame, still inside: a fresh entry", {0, 0, 0}, 0, {"Zone.Enter:Ball", "Zone.Enter:Ball"}},
      {"on again later, still inside: a fresh entry", {0, 0, 0}, 10, {"Zone.Enter:Ball", "Zone.Enter:Ball"}},
      {"on again outside: no exit, no entry", {10, 0, 0}, 10, {"Zone.Enter:Ball"}},
      {"moved out and on in the same frame: no exit, no entry", {10, 0, 0}, 0, {"Zone.Enter:Ball"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The zone reaches from -2 to 2 on each axis, so the ball at the origin is inside it and at x
    // = 10 is well clear.
    GameObject* zone = CreateBox("Zone", {0, 0, 0}, {4, 4, 4}, BodyKind::None, true);
    GameObject* ball = engine.createObject("Ball");
    auto* sphere = ball->addComponent<SphereCollider>();
    // The zone has no body, so the ball needs one for the pair to report anything; kinematic keeps
    // it exactly where the test puts it.
    ball->addComponent<Rigidbody>()->isKinematic = true;
    auto* zoneLog = logOn(zone);
    Simulate(0.1);
    ASSERT_EQ(zoneLog->lines, (std::vector<std::string>{"Zone.Enter:Ball"}));
    sphere->setEnabled(false);
    ball->transform()->setPosition(c.whileOff);
    for (int i = 0; i < c.steppedOff; ++i) engine.step(frame);
    sphere->setEnabled(true);
    Simulate(0.2);
    EXPECT_EQ(zoneLog->lines, c.expected);
    // Brings the ball in if it came back outside and leaves it if it is already inside, so in
    // every case one entry stands before the ball is taken out.
    ball->transform()->setPosition({0, 0, 0});
    Simulate(0.1);
    ball->transform()->setPosition({10, 0, 0});
    Simulate(0.1);
    EXPECT_EQ(zoneLog->count("Zone.Exit"), 1) << "one exit for the one entry that stood";
    engine.destroy(zone);
    engine.destroy(ball);
    engine.step(frame);
  }
}

TEST_F(Reenabled, AColliderChangedWhileOffComesBackAsItIsNow) {
  GameObject* zone = CreateBox("Zone", {0, 0, 0}, {1, 1, 1}, BodyKind::None, true);
  GameObject* ball = engine.createObject("Ball");
  ball->transform()->setPosition({3, 0, 0});
  ball->addComponent<SphereCollider>()->radius = 0.5f;
  ball->addComponent<Rigidbody>()->isKinematic = true;
  auto* zoneLog = logOn(zone);
  Simulate(0.1);
  ASSERT_TRUE(zoneLog->lines.empty());
  auto* box = zone->getComponent<BoxCollider>();
  box->setEnabled(false);
  // The ball covers x from 2.5 to 3.5. The old box reached only x = 0.5; the new one reaches 4, so
  // an entry can come only from a shape rebuilt with the new size.
  box->size = {8, 8, 8};
  box->setEnabled(true);
  Simulate(0.1);
  EXPECT_EQ(zoneLog->lines, (std::vector<std::string>{"Zone.Enter:Ball"})) << "the bigger box reaches the ball";

  box->setEnabled(false);
  box->isTrigger = false;
  box->setEnabled(true);
  EXPECT_TRUE(world.raycast({0, 10, 0}, Vector3::down(), 20)) << "solid now: rays stop at it";
  // 8 * 0.1 gives a box 0.8 wide that ends at x = 0.4, so the ray at x = 0.5 passes it unless the
  // old scale is still in use.
  zone->transform()->setLocalScale({0.1f, 0.1f, 0.1f});
  box->setEnabled(false);
  box->setEnabled(true);
  EXPECT_FALSE(world.raycast({0.5f, 10, 0}, Vector3::down(), 20)) << "scaled down while it was off";
}

TEST_F(Reenabled, ABodySwitchedOffAndOnStartsAtRest) {
  CreateFloor(-20);
  GameObject* crate = CreateBox("Crate", {0, 5, 0}, {1, 1, 1}, BodyKind::Dynamic);
  auto* body = crate->getComponent<Rigidbody>();
  Simulate(0.5);
  ASSERT_LT(body->velocity().y, -3.0f);
  crate->setActive(false);
  crate->transform()->setPosition({0, 5, 0});
  crate->setActive(true);
  // Read before any step, so the speed must be gone by the time the object is active again, not
  // after the next simulation.
  EXPECT_EQ(body->velocity(), (Vector3{0, 0, 0}));
  engine.step(frame);
  // The height also shows that the body took up the position set while it was off: half a second
  // of falling had already brought it below 4.9.
  EXPECT_GT(crate->transform()->position().y, 4.9f) << "falls from rest again";
  Simulate(0.5);
  EXPECT_LT(body->velocity().y, -3.0f) << "and gravity still acts on it";
  // Changed while the body is live, then switched off and on: the body that comes back must be
  // kinematic, or gravity would move it away from the exact position compared below.
  body->isKinematic = true;
  crate->setActive(false);
  crate->setActive(true);
  Vector3 at = crate->transform()->position();
  Simulate(0.5);
  EXPECT_EQ(crate->transform()->position(), at) << "kinematic now";
}

}  // namespace
}  // namespace sx::test
