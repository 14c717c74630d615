// The camera rig: yaw and pitch from the axes, the aim, the body turn, and the camera kept out
// of what stands between it and the creature.
#include <gtest/gtest.h>

#include "MotionHarness.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/ARPGcameraC.h"

namespace sx::test {
namespace {

class CameraRigTest : public ::testing::Test {
protected:
  static EngineConfig motionContent() {
    EngineConfig c;
    c.content = std::filesystem::path(STOMRAX_TEST_FIXTURES) / "motion";
    return c;
  }
  Engine engine{motionContent()};
  PhysicsWorld& world = engine.physics();
  GameObject* player = nullptr;
  ARPGcameraC* rig = nullptr;

  // The creature tagged "Player" at the origin and a rig behind it, started.
  void Build(float bodyYaw = 0) {
    player = engine.createObject("Player");
    player->tag = "Player";
    player->transform()->setEulerAngles({0, bodyYaw, 0});
    GameObject* cam = engine.createObject("Camera");
    cam->tag = "MainCamera";
    cam->transform()->setEulerAngles({0, bodyYaw, 0});
    rig = cam->addComponent<ARPGcameraC>();
    engine.step(frame);
  }
  void Axis(const char* name, float v) { engine.input().setAxis(name, v); }
  Vector3 look() const { return player->transform()->position() + Vector3{0, rig->targetHeight, 0}; }
  float bodyYaw() const { return player->transform()->eulerAngles().y; }
};

TEST_F(CameraRigTest, StartsFromItsOwnAnglesAndFindsThePlayer) {
  Build(35);
  EXPECT_EQ(rig->target.get(), player->transform());
  EXPECT_NEAR(rig->x, 35, 1e-3f);
  EXPECT_NEAR(Vector3::Distance(rig->transform()->position(), look()), rig->distance, 1e-3f);
}

TEST_F(CameraRigTest, FullSideStickTurns180DegreesASecondAtAnyFrameRate) {
  const float rates[] = {60, 30, 144};
  for (float fps : rates) {
    SCOPED_TRACE(fps);
    Engine e(motionContent());
    GameObject* p = e.createObject("Player");
    p->tag = "Player";
    auto* r = e.createObject("Camera")->addComponent<ARPGcameraC>();
    e.step(1 / fps);
    float x0 = r->x;
    e.input().setAxis("Horizontal", 1);
    for (int i = 0; i < int(fps); ++i) e.step(1 / fps);
    EXPECT_NEAR(r->x - x0, 180, 0.5f);
    EXPECT_NEAR(Mathf::DeltaAngle(p->transform()->eulerAngles().y, r->x), 0, 0.01f) << "input turns the body to the yaw";
  }
}

TEST_F(CameraRigTest, PitchIsHeldInItsLimitsAndTheAimRidesEightBelow) {
  struct Case {
    float mouseY;
    float pitch, aimPitch;
  };
  // "Mouse Y" up lowers the pitch; the aim is the pitch less aimAngle.
  const Case cases[] = {{-100, 70, 62}, {100, -10, -18}, {-1, 2.4f, -5.6f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mouseY);
    Build();
    Axis("Mouse Y", c.mouseY);
    engine.step(frame);
    Axis("Mouse Y", 0);
    EXPECT_NEAR(rig->y, c.pitch, 1e-3f);
    Vector3 e = rig->aim.eulerAngles();
    EXPECT_NEAR(Mathf::DeltaAngle(0, e.x), c.aimPitch, 1e-2f);
    EXPECT_NEAR(Mathf::DeltaAngle(rig->x, e.y), 0, 1e-2f);
    EXPECT_NEAR(rig->transform()->eulerAngles().x, rig->lookAngle, 1e-3f) << "the camera keeps its own pitch";
  }
}

TEST_F(CameraRigTest, TheBodyTurnsOnlyWithInputOrLockOn) {
  Build();
  // A look drag moves the yaw and turns the body with it.
  Axis("Mouse X", 50);
  engine.step(frame);
  Axis("Mouse X", 0);
  EXPECT_NEAR(rig->x, 40, 1e-3f);
  EXPECT_NEAR(bodyYaw(), 40, 1e-2f);
  // Without input the yaw may change (here by hand) and the body keeps its heading.
  rig->x = 100;
  simulate(engine, 0.5);
  EXPECT_NEAR(bodyYaw(), 40, 1e-2f);
  // The forward stick alone is input too.
  Axis("Vertical", 0.3f);
  engine.step(frame);
  Axis("Vertical", 0);
  EXPECT_NEAR(bodyYaw(), 100, 1e-2f);
  rig->x = 150;
  rig->lockOn = true;
  engine.step(frame);
  EXPECT_NEAR(bodyYaw(), 150, 1e-2f);
}

TEST_F(CameraRigTest, TheCameraSwingsBehindTheBodySmoothly) {
  Build();
  player->transform()->setEulerAngles({0, 90, 0});
  engine.step(frame);
  float first = rig->transform()->eulerAngles().y;
  EXPECT_NEAR(first, 90 * 3 * frame, 0.05f) << "closes 3 x frame time of the gap each frame";
  simulate(engine, 2);
  EXPECT_NEAR(rig->transform()->eulerAngles().y, 90, 0.5f);
  // Behind the body: the camera looks along the body's forward.
  Vector3 toLook = (look() - rig->transform()->position()).normalized();
  EXPECT_NEAR(Vector3::Dot(toLook, player->transform()->forward()), 1, 1e-3f);
}

// What stands between the look point and the camera pulls it in, 0.28 short of the surface
// (the swept sphere's radius): a "Wall" as before, and every other standing collider too. What
// walks, flies about or is a trigger does not, nor does it hide a wall behind it.
TEST_F(CameraRigTest, WhatStandsBetweenCreatureAndCameraPullsItIn) {
  enum class Body { None, Kinematic, Dynamic, Controller, Trigger };
  struct Case {
    const char* what;
    const char* tag;
    Body body;
    float x;  // the obstacle's centre, across the line
    float expected;
  };
  const Case cases[] = {
      {"a wall", "Wall", Body::None, 0, 1.72f},
      {"an untagged slab", "Untagged", Body::None, 0, 1.72f},
      {"a building on its kinematic body", "Building", Body::Kinematic, 0, 1.72f},
      // The slab's edge 0.2 off the line: the ray misses it, the sphere meets the edge at 2 - sqrt(0.28² - 0.2²).
      {"an edge the line just misses", "Untagged", Body::None, 3.2f, 1.804f},
      {"a crate knocked about", "Props", Body::Dynamic, 0, 4.0f},
      {"a standing prop", "Props", Body::Kinematic, 0, 4.0f},
      {"a soldier", "Enemy", Body::Controller, 0, 4.0f},
      {"a trigger", "Untagged", Body::Trigger, 0, 4.0f},
      {"an edge well off the line", "Untagged", Body::None, 3.5f, 4.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e(motionContent());
    e.physics();
    GameObject* p = e.createObject("Player");
    p->tag = "Player";
    // A thin slab across the line, its near face 2 units behind the look point.
    GameObject* wall = e.createObject("Obstacle");
    wall->tag = c.tag;
    wall->transform()->setPosition({c.x, 1.2f, -2.05f});
    if (c.body == Body::Controller) {
      auto* cc = wall->addComponent<CharacterController>();
      cc->radius = 0.05f;
      cc->height = 6;
      cc->center = {0, 0, 0};
    } else {
      auto* box = wall->addComponent<BoxCollider>();
      box->size = {6, 6, 0.1f};
      box->isTrigger = c.body == Body::Trigger;
    }
    if (c.body == Body::Kinematic || c.body == Body::Dynamic) {
      auto* rb = wall->addComponent<Rigidbody>();
      rb->isKinematic = c.body == Body::Kinematic;
      rb->useGravity = false;
    }
    auto* r = e.createObject("Camera")->addComponent<ARPGcameraC>();
    e.step(frame);
    e.step(frame);
    Vector3 l = p->transform()->position() + Vector3{0, r->targetHeight, 0};
    EXPECT_NEAR(Vector3::Distance(r->transform()->position(), l), c.expected, 0.01f);  // Bullet's shape margins
    EXPECT_EQ(r->hit.gameObject, c.expected < 4 ? wall : nullptr);
  }
}

TEST_F(CameraRigTest, AWallBehindASoldierStillPullsTheCameraIn) {
  Build();
  GameObject* soldier = engine.createObject("Soldier");
  soldier->tag = "Enemy";
  soldier->transform()->setPosition({0, 0, -1.5f});
  soldier->addComponent<CharacterController>()->radius = 0.4f;
  GameObject* wall = engine.createObject("Wall");
  wall->transform()->setPosition({0, 1.2f, -3.05f});
  wall->addComponent<BoxCollider>()->size = {6, 6, 0.1f};
  engine.step(frame);
  EXPECT_NEAR(Vector3::Distance(rig->transform()->position(), look()), 2.72f, 2e-3f);
}

// A wall that comes between pulls the camera in on that frame; once it is gone the camera
// goes back out smoothly, never past its distance.
TEST_F(CameraRigTest, PulledInAtOnceEasedBackOutWhenClear) {
  Build();
  ASSERT_NEAR(Vector3::Distance(rig->transform()->position(), look()), 4.0f, 1e-3f);
  GameObject* wall = engine.createObject("Wall");
  wall->transform()->setPosition({0, 1.2f, -2.05f});
  wall->addComponent<BoxCollider>()->size = {6, 6, 0.1f};
  engine.step(frame);
  EXPECT_NEAR(Vector3::Distance(rig->transform()->position(), look()), 1.72f, 2e-3f);
  engine.destroy(wall);
  engine.step(frame);
  engine.step(frame);
  float last = Vector3::Distance(rig->transform()->position(), look());
  EXPECT_GT(last, 1.72f);
  EXPECT_LT(last, 2.3f) << "no jump back";
  for (int i = 0; i < 90; ++i) {
    engine.step(frame);
    float d = Vector3::Distance(rig->transform()->position(), look());
    EXPECT_GE(d, last - 1e-4f);
    EXPECT_LE(d, 4.0f + 1e-4f);
    last = d;
  }
  EXPECT_NEAR(last, 4.0f, 0.01f) << "back out within a second and a half";
}

// A look point closer to a wall than the sphere's radius: the sphere starts touching it and a
// sweep alone would not see it; the camera still stays on this side.
TEST_F(CameraRigTest, ALookPointHardAgainstAWallKeepsTheCameraOnItsSide) {
  Build();
  GameObject* wall = engine.createObject("Wall");
  wall->transform()->setPosition({0, 1.2f, -0.2f});
  wall->addComponent<BoxCollider>()->size = {6, 6, 0.2f};  // near face 0.1 behind the look point
  engine.step(frame);
  EXPECT_GT(rig->transform()->position().z, -0.1f + 1e-4f);
}

TEST_F(CameraRigTest, InTheJungleTheBodyKeepsTheTiltOfTheTerrain) {
  struct Case {
    const char* scene;
    bool keepsTilt;
  };
  const Case cases[] = {{"jungle", true}, {"STOMRAX", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    ASSERT_TRUE(engine.loadSceneNow(c.scene));
    Build();
    player->transform()->setEulerAngles({12, 0, -7});
    Axis("Horizontal", 1);
    engine.step(frame);
    Axis("Horizontal", 0);
    Vector3 e = player->transform()->eulerAngles();
    EXPECT_NEAR(Mathf::DeltaAngle(e.y, rig->x), 0, 0.01f);
    EXPECT_NEAR(Mathf::DeltaAngle(0, e.x), c.keepsTilt ? 12 : 0, 0.01f);
    EXPECT_NEAR(Mathf::DeltaAngle(0, e.z), c.keepsTilt ? -7 : 0, 0.01f);
  }
}

TEST_F(CameraRigTest, NothingMovesWhilePausedOrWithoutATarget) {
  Build();
  Axis("Horizontal", 1);
  engine.time().setTimeScale(0);
  float x0 = rig->x;
  simulate(engine, 0.2);
  EXPECT_EQ(rig->x, x0);
  engine.time().setTimeScale(1);
  engine.destroy(player);
  engine.step(frame);  // gone at the end of this frame
  ASSERT_FALSE(rig->target);
  x0 = rig->x;
  simulate(engine, 0.2);
  EXPECT_EQ(rig->x, x0) << "a destroyed target stops the rig";
}

}  // namespace
}  // namespace sx::test
