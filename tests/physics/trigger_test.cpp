/*
 * Drives colliders into, through and out of trigger boxes and compares the logged enter and exit
 * lines with exact lists, so a doubled or a missing event fails as surely as a wrong one. Objects
 * come from the fixture's helpers, a log is attached to the zone and sometimes to the mover, and
 * simulated time then runs to chosen moments. Each looped test builds its objects anew for every
 * case and destroys them at the end, because the cases share one engine.
 */
#include "PhysicsFixture.h"

namespace sx::test {
namespace {

// Carries its object along +X the way its kind moves: controllers by Move, kinematic bodies by
// MovePosition, plain colliders by their transform (dynamic bodies coast on their own).
class Mover : public Behaviour {
public:
  static void describe(Describe<Mover>&) {}
  float speed = 5;
  void FixedUpdate() override {
    Vector3 step{speed * Time::fixedDeltaTime, 0, 0};
    // The controller is looked for first, then a body; an object with neither is moved by its
    // transform. The order lets one component serve every case of the table.
    if (auto* cc = getComponent<CharacterController>()) {
      cc->Move(step);
    } else if (auto* rb = getComponent<Rigidbody>()) {
      // A dynamic body gets no push here. It keeps the velocity of 5 the test gave it, which
      // equals the default speed, so all kinds cover the same distance in the same time.
      if (rb->isKinematic) rb->MovePosition(rb->position() + step);
    } else {
      transform()->translate(step, Space::World);
    }
  }
};

enum class Shape { Box, Sphere, Capsule, Mesh, Controller };

using Triggers = PhysicsTest;

// Whether events fire depends on bodies, not on which side is the trigger: the zone has none, so a
// mover without one stays silent even when it is a trigger itself. A character controller has no
// Rigidbody and fires all the same.
TEST_F(Triggers, EveryKindOfColliderEntersAndLeavesOnce) {
  struct Case {
    const char* name;
    Shape shape;
    BodyKind body;
    bool trigger;
    bool fires;
  } cases[] = {
      {"static box moved by its transform", Shape::Box, BodyKind::None, false, false},
      {"static trigger moved by its transform", Shape::Box, BodyKind::None, true, false},
      {"kinematic sphere", Shape::Sphere, BodyKind::Kinematic, false, true},
      {"kinematic trigger", Shape::Box, BodyKind::Kinematic, true, true},
      {"dynamic capsule", Shape::Capsule, BodyKind::Dynamic, false, true},
      {"dynamic convex mesh", Shape::Mesh, BodyKind::Dynamic, false, true},
      {"character controller", Shape::Controller, BodyKind::None, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* zone = CreateBox("Zone", {0, 0, 0}, {2, 2, 2}, BodyKind::None, true);
    GameObject* mover = engine.createObject("Mover");
    mover->transform()->setPosition({-4, c.shape == Shape::Controller ? -1.0f : 0.0f, 0});
    Collider* col = nullptr;
    switch (c.shape) {
      case Shape::Box: col = mover->addComponent<BoxCollider>(); break;
      case Shape::Sphere: col = mover->addComponent<SphereCollider>(); break;
      case Shape::Capsule: col = mover->addComponent<CapsuleCollider>(); break;
      case Shape::Mesh: col = mover->addComponent<MeshCollider>(); break;
      case Shape::Controller: col = mover->addComponent<CharacterController>(); break;
    }
    if (auto* mesh = dynamic_cast<MeshCollider*>(col)) mesh->primitive = "Cube";
    col->isTrigger = c.trigger;
    if (c.body != BodyKind::None) {
      auto* rb = mover->addComponent<Rigidbody>();
      rb->isKinematic = c.body == BodyKind::Kinematic;
      // With gravity on, a dynamic mover would drop below the zone before reaching it.
      rb->useGravity = false;
      rb->setVelocity({5, 0, 0});
    }
    mover->addComponent<Mover>();
    auto* zoneLog = logOn(zone);
    auto* moverLog = logOn(mover);
    // From x = -4 at 5 units a second, 0.8 s brings the mover to x = 0, the middle of the zone.
    // The 1.2 s that follow bring it to x = 6, past the far side at x = 1.
    Simulate(0.8);
    if (c.fires) {
      EXPECT_EQ(zoneLog->lines, (std::vector<std::string>{"Zone.Enter:Mover"})) << "inside now";
    }
    Simulate(1.2);
    // Checked for the silent cases too: without it, a mover that never moved would pass as one
    // that triggers nothing.
    EXPECT_GT(mover->transform()->position().x, 4.0f) << "went all the way through";
    if (c.fires) {
      EXPECT_EQ(zoneLog->lines, (std::vector<std::string>{"Zone.Enter:Mover", "Zone.Exit:Mover"}));
      EXPECT_EQ(moverLog->lines, (std::vector<std::string>{"Mover.Enter:Zone", "Mover.Exit:Zone"}));
    } else {
      EXPECT_TRUE(zoneLog->lines.empty()) << "two colliders without bodies never trigger";
      EXPECT_TRUE(moverLog->lines.empty());
    }
    engine.destroy(zone);
    engine.destroy(mover);
    // One step after the destroy calls, before the next case creates objects with the same names.
    engine.step(0.02f);
  }
}

// Only a collider that moves out produces an exit. One that is taken away while inside ends the
// contact silently, and bringing it back counts as a new entry.
TEST_F(Triggers, SwitchedOffOrDestroyedInsideGivesNoExitAndNothingLater) {
  enum Act { DestroyObject, DeactivateObject, DisableCollider };
  for (Act act : {DestroyObject, DeactivateObject, DisableCollider}) {
    SCOPED_TRACE(int(act));
    GameObject* zone = CreateBox("Zone", {0, 0, 0}, {4, 4, 4}, BodyKind::None, true);
    GameObject* ball = engine.createObject("Ball");
    auto* sphere = ball->addComponent<SphereCollider>();
    // A dynamic body without gravity rests at the origin, so nothing but the chosen act can end
    // the overlap.
    ball->addComponent<Rigidbody>()->useGravity = false;
    auto* zoneLog = logOn(zone);
    Simulate(0.1);
    ASSERT_EQ(zoneLog->lines, (std::vector<std::string>{"Zone.Enter:Ball"}));
    if (act == DestroyObject) engine.destroy(ball);
    if (act == DeactivateObject) ball->setActive(false);
    if (act == DisableCollider) sphere->setEnabled(false);
    Simulate(0.5);
    EXPECT_EQ(zoneLog->lines, (std::vector<std::string>{"Zone.Enter:Ball"})) << "no exit, no stale event";
    if (act == DeactivateObject) ball->setActive(true);
    if (act == DisableCollider) sphere->setEnabled(true);
    Simulate(0.1);
    if (act != DestroyObject) {
      EXPECT_EQ(zoneLog->lines, (std::vector<std::string>{"Zone.Enter:Ball", "Zone.Enter:Ball"})) << "back on: a fresh entry";
    }
    engine.destroy(zone);
    // In the destroy case the ball has already gone, and its pointer must not be used again.
    if (act != DestroyObject) engine.destroy(ball);
    engine.step(0.02f);
  }
}

TEST_F(Triggers, AMovedTriggerLeavesABodyThatFellAsleepInIt) {
  CreateFloor();
  GameObject* zone = CreateBox("Zone", {0, 1, 0}, {3, 3, 3}, BodyKind::None, true);
  GameObject* crate = CreateBox("Crate", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  auto* zoneLog = logOn(zone);
  Simulate(4);
  // The body has to be asleep before the zone moves; otherwise the exit could come from a crate
  // that is still being simulated.
  ASSERT_TRUE(crate->getComponent<Rigidbody>()->IsSleeping());
  // Only the trigger moves: it now covers x from 8.5 to 11.5, while the crate stays within 0.5 of
  // the origin.
  zone->transform()->setPosition({10, 1, 0});
  Simulate(0.1);
  EXPECT_EQ(zoneLog->lines, (std::vector<std::string>{"Zone.Enter:Crate", "Zone.Exit:Crate"}));
  EXPECT_TRUE(crate->getComponent<Rigidbody>()->IsSleeping()) << "a trigger passing by does not wake it";
  // The way back must be noticed as well, giving a second entry for a crate that has not moved at
  // all.
  zone->transform()->setPosition({0, 1, 0});
  Simulate(0.1);
  EXPECT_EQ(zoneLog->count("Zone.Enter"), 2);
}

TEST_F(Triggers, ADisabledColliderNeitherTriggersNorBlocks) {
  GameObject* floor = CreateFloor();
  GameObject* zone = CreateBox("Zone", {0, 1, 3}, {2, 2, 2}, BodyKind::None, true);
  GameObject* wall = CreateBox("Wall", {0, 1, 6}, {4, 2, 0.5f});
  CharacterController* cc = CreateController("Hero", {0, 0, 0});
  auto* zoneLog = logOn(zone);
  zone->getComponent<BoxCollider>()->setEnabled(false);
  wall->getComponent<BoxCollider>()->setEnabled(false);
  // One second at 8 units a second ends near z = 8, beyond the zone (z 2 to 4) and the wall (z
  // 5.75 to 6.25). With the wall solid the hero would stop short of it.
  for (int i = 0; i < 60; ++i) {
    cc->SimpleMove({0, 0, 8});
    engine.step(1 / 60.0f);
  }
  EXPECT_GT(cc->transform()->position().z, 7.0f) << "walked through the switched-off wall";
  EXPECT_TRUE(zoneLog->lines.empty());
  // The floor is still on here, which shows that switching off two colliders left the third one
  // working.
  EXPECT_TRUE(cc->isGrounded());

  // No step is taken between the switch and the ray, so the collider must leave the queries at
  // once, and must return to them just as promptly below.
  floor->getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_FALSE(world.raycast({0, 5, 0}, Vector3::down(), 10)) << "out of queries at once";
  GameObject* box = CreateBox("Box", {10, 2, 0}, {1, 1, 1}, BodyKind::Dynamic);
  Simulate(1);
  EXPECT_LT(box->transform()->position().y, -1.0f) << "fell through the switched-off floor";
  floor->getComponent<BoxCollider>()->setEnabled(true);
  EXPECT_TRUE(world.raycast({0, 5, 0}, Vector3::down(), 10));
}

}  // namespace
}  // namespace sx::test
