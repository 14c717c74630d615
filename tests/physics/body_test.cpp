/*
 * Drops, pushes, freezes and destroys rigid bodies and compares the motion with numbers worked out
 * by hand. Each test sets the body up through its component, lets the engine step, and reads the
 * result back from the transform or the velocity, so both directions of the link between scene and
 * world are covered. Tests that loop over cases share one engine, and so each round destroys its
 * body and steps once before the next one is built in the same place.
 */
#include "PhysicsFixture.h"

namespace sx::test {
namespace {

using Bodies = PhysicsTest;

TEST_F(Bodies, BoxFallsAndRestsOnTheFloorReportingTheImpact) {
  CreateFloor();
  GameObject* box = CreateBox("Box", {0, 5, 0}, {1, 1, 1}, BodyKind::Dynamic);
  auto* log = logOn(box);
  // Both recorders go on before the first step; the floor has no Rigidbody and must still report
  // the contact.
  auto* floorLog = logOn(engine.find("Floor"));
  auto* rb = box->getComponent<Rigidbody>();
  Simulate(0.5);
  EXPECT_LT(box->transform()->position().y, 4.0f) << "the transform follows the falling body";
  Simulate(3.0);
  // Half the box's side of 1 above a floor whose top is at 0.
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
  EXPECT_LT(rb->velocity().magnitude(), 0.05f);
  ASSERT_EQ(log->collisions.size(), 1u) << "one enter for the whole stay";
  const Collision& c = log->collisions[0];
  EXPECT_EQ(c.gameObject->name, "Floor");
  EXPECT_GT(c.normal.y, 0.9f) << "from the floor toward the box";
  // A free fall of 4.5 units at 9.81 ends at about 9.4 units a second, well over the 5 asked for.
  EXPECT_GT(c.relativeVelocity.y, 5.0f) << "the floor rushes up at the falling box";
  EXPECT_EQ(floorLog->lines, (std::vector<std::string>{"Floor.Collision:Box"})) << "the static side hears it too";
}

TEST_F(Bodies, KinematicPropSwitchedToDynamicIsPushedForward) {
  CreateFloor();
  GameObject* prop = CreateBox("Prop", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  // The ram's front face starts at -1.1 and the prop's back face is at -0.5, so there is a gap of
  // 0.6 and the two don't touch while the prop is still kinematic.
  GameObject* ram = CreateBox("Ram", {0, 0.5f, -1.6f}, {1, 1, 1}, BodyKind::Kinematic);
  auto* rb = prop->getComponent<Rigidbody>();
  rb->AddForce({0, 0, 50}, ForceMode::VelocityChange);
  Simulate(0.5);
  expectNear(prop->transform()->position(), {0, 0.5f, 0}, 1e-4f);  // kinematic: no gravity, no forces

  rb->isKinematic = false;
  auto* ramBody = ram->getComponent<Rigidbody>();
  for (int i = 0; i < 15; ++i) {  // the ram drives through where the prop stands
    // The target is built from the body's current position, so a step has to run between two calls
    // for the moves to add up. A shift of 0.2 per 0.02 s makes the ram travel at 10 units a
    // second, and it closes the gap in about three steps.
    ramBody->MovePosition(ramBody->position() + Vector3{0, 0, 0.2f});
    engine.step(0.02f);
  }
  EXPECT_GT(prop->transform()->position().z, 1.0f);
  EXPECT_GT(rb->velocity().z, 2.0f) << "it flies on ahead of the ram";
  // 15 moves of 0.2 add up to 3.0; pushing the prop must not slow a kinematic body down.
  EXPECT_NEAR(ram->transform()->position().z, -1.6f + 3.0f, 1e-3f) << "the ram goes where it was moved";
}

TEST_F(Bodies, FrozenRotationKeepsABodyUpright) {
  struct Case {
    RigidbodyConstraints constraints;
    // Whether the torque below should turn the box. The last case leaves Y free, but the torque
    // has no Y part, so the box must stay upright there too.
    bool turns;
  } cases[] = {{ConstraintsNone, true}, {FreezeRotation, false}, {FreezeRotationX | FreezeRotationZ, false}};
  for (const auto& c : cases) {
    GameObject* box = CreateBox("Box", {0, 10, 0}, {1, 1, 1}, BodyKind::Dynamic);
    auto* rb = box->getComponent<Rigidbody>();
    // There is no floor here; without gravity the box stays in the air and touches nothing that
    // could turn it.
    rb->useGravity = false;
    rb->constraints = c.constraints;
    rb->AddTorque({20, 0, 20}, ForceMode::VelocityChange);
    Simulate(0.5);
    float angle = Quaternion::Angle(box->transform()->rotation(), Quaternion{});
    if (c.turns) EXPECT_GT(angle, 30.0f);
    else EXPECT_LT(angle, 0.01f) << "constraints " << unsigned(c.constraints);
    engine.destroy(box);
    // Lets the removal go through before the next case creates a box at the same point.
    engine.step(0.02f);
  }
}

// A push of 10 on mass 2 for one step of 0.02 s: VelocityChange gives 10, Impulse 10 / 2 = 5,
// Acceleration 10 * 0.02 = 0.2 and Force 10 / 2 * 0.02 = 0.1. The mass of 2 is what tells the
// modes that divide by it from those that don't.
TEST_F(Bodies, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    float mass;
    float expectedSpeed;  // after one step of 0.02 s with a push of 10
  } cases[] = {{ForceMode::VelocityChange, 2, 10}, {ForceMode::Impulse, 2, 5}, {ForceMode::Acceleration, 2, 0.2f}, {ForceMode::Force, 2, 0.1f}};
  for (const auto& c : cases) {
    GameObject* box = CreateBox("Box", {0, 10, 0}, {1, 1, 1}, BodyKind::Dynamic);
    auto* rb = box->getComponent<Rigidbody>();
    rb->useGravity = false;
    rb->mass = c.mass;
    rb->angularDrag = 0;
    rb->AddForce({10, 0, 0}, c.mode);
    engine.step(0.02f);
    EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-3f) << "mode " << int(c.mode);
    engine.destroy(box);
    engine.step(0.02f);
  }
}

TEST_F(Bodies, NonFiniteValuesAreRefusedAndTheBodyStays) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each one feeds the
    // bad value in through a different entry point.
    void (*act)(Rigidbody&, float bad);
  } cases[] = {
      {"velocity", [](Rigidbody& rb, float bad) { rb.setVelocity({bad, 0, 0}); }},
      {"force", [](Rigidbody& rb, float bad) { rb.AddForce({0, bad, 0}, ForceMode::Impulse); }},
      {"position", [](Rigidbody& rb, float bad) { rb.MovePosition({bad, 0, 0}); }},
      {"position", [](Rigidbody& rb, float bad) { rb.transform()->setPosition({0, bad, 0}); }},
  };
  CreateFloor();
  for (float bad : {nan, inf})
    for (const auto& c : cases) {
      GameObject* box = CreateBox("Box", {2, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
      auto* rb = box->getComponent<Rigidbody>();
      Simulate(0.5);
      // Cleared right before the act, so the message found afterwards belongs to this case and not
      // to an earlier round.
      engine.log().clear();
      c.act(*rb, bad);
      Simulate(0.2);
      EXPECT_TRUE(engine.log().contains("refused a non-finite")) << c.what;
      Vector3 p = box->transform()->position();
      EXPECT_TRUE(p.isFinite()) << c.what;
      // The bad vectors also hold finite zeros, yet x must still be 2: the whole vector is
      // refused, not just its bad component.
      expectNear(p, {2, 0.5f, 0}, 0.05f);
      EXPECT_TRUE(rb->velocity().isFinite());
      engine.destroy(box);
      engine.step(0.02f);
    }
}

// The wall fills z from 9.95 to 10.05. A shot of radius 0.1 that is tested only at the ends of its
// steps stands at 8 and then at 12, so it never overlaps the wall; the continuous mode has to look
// at the path between them.
TEST_F(Bodies, ContinuousDetectionStopsFastBodiesAtThinWalls) {
  CreateBox("Wall", {0, 0, 10}, {10, 10, 0.1f});
  for (auto mode : {CollisionDetectionMode::Discrete, CollisionDetectionMode::Continuous}) {
    GameObject* shot = engine.createObject("Shot");
    shot->addComponent<SphereCollider>()->radius = 0.1f;
    auto* rb = shot->addComponent<Rigidbody>();
    rb->useGravity = false;
    rb->collisionDetectionMode = mode;
    rb->setVelocity({0, 0, 200});  // 4 units a step
    Simulate(0.2);
    if (mode == CollisionDetectionMode::Continuous) EXPECT_LT(shot->transform()->position().z, 10.0f);
    else EXPECT_GT(shot->transform()->position().z, 10.0f) << "tunnels without it";
    engine.destroy(shot);
    engine.step(0.02f);
  }
}

TEST_F(Bodies, SleepStopsABodyAndWakeUpLetsItFall) {
  GameObject* box = CreateBox("Box", {0, 10, 0}, {1, 1, 1}, BodyKind::Dynamic);
  auto* rb = box->getComponent<Rigidbody>();
  rb->Sleep();
  Simulate(0.5);
  EXPECT_TRUE(rb->IsSleeping());
  // Gravity is left on, so only sleep can hold the box at exactly its starting height.
  EXPECT_FLOAT_EQ(box->transform()->position().y, 10.0f);
  rb->WakeUp();
  Simulate(0.5);
  EXPECT_FALSE(rb->IsSleeping());
  EXPECT_LT(box->transform()->position().y, 9.0f);
}

TEST_F(Bodies, ExplosionPushesBodiesAwayWithinItsRadius) {
  GameObject* near = CreateBox("Near", {2, 0, 0}, {1, 1, 1}, BodyKind::Dynamic);
  GameObject* far = CreateBox("Far", {0, 0, 20}, {1, 1, 1}, BodyKind::Dynamic);
  for (GameObject* go : {near, far}) {
    // With gravity on, the far body would gain speed in the step and the exact comparison with
    // zero below would fail.
    go->getComponent<Rigidbody>()->useGravity = false;
    go->getComponent<Rigidbody>()->AddExplosionForce(10, {0, 0, 0}, 5, 0, ForceMode::Impulse);
  }
  engine.step(0.02f);
  EXPECT_GT(near->getComponent<Rigidbody>()->velocity().x, 1.0f);
  EXPECT_EQ(far->getComponent<Rigidbody>()->velocity().magnitude(), 0.0f);
}

TEST_F(Bodies, ChildCollidersMakeOneCompoundBody) {
  CreateFloor();
  GameObject* cart = CreateBox("Cart", {0, 3, 0}, {2, 0.5f, 1}, BodyKind::Dynamic);
  // The wheel gets no Rigidbody of its own, so its collider has to join the body of its parent,
  // and it must do so before any step has run.
  GameObject* wheel = engine.createObject("Wheel", cart->transform());
  wheel->transform()->setLocalPosition({0.8f, -0.5f, 0});
  wheel->addComponent<SphereCollider>()->radius = 0.25f;
  auto* rb = cart->getComponent<Rigidbody>();
  ASSERT_EQ(rb->colliders().size(), 2u);
  EXPECT_EQ(wheel->getComponent<SphereCollider>()->attachedRigidbody(), rb);
  Simulate(3);
  // Either state counts as rest, since a body can be still for a while before it falls asleep.
  EXPECT_TRUE(rb->IsSleeping() || rb->velocity().magnitude() < 0.05f);
  EXPECT_LT(cart->transform()->position().y, 1.0f) << "came down onto the floor";
  EXPECT_NEAR(wheel->transform()->position().y - cart->transform()->position().y,
              (cart->transform()->rotation() * Vector3{0.8f, -0.5f, 0}).y, 1e-3f)
      << "the child rides with the body";
  auto hit = world.raycast(cart->transform()->position() + Vector3{0, 5, 0}, Vector3::down(), 10);
  ASSERT_TRUE(hit);
  // The ray may meet any collider of the compound; the body it reports must be the cart's.
  EXPECT_EQ(hit->rigidbody, rb);
}

}  // namespace
}  // namespace sx::test
