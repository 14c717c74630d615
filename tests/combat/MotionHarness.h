#pragma once
// A real physics world with ground, ramps and a character that stands in a controller and is
// moved by a motor, stepped at 60 frames per second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CombatHarness.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/CharacterMotorC.h"

namespace sx::test {

// Writes down the motor's messages in the order they came.
class MotorMessages : public Behaviour {
public:
  std::vector<std::string> got;
  static void describe(Describe<MotorMessages>& d) {
    d.SX_OP(OnJump).SX_OP(OnFall).SX_OP(OnLand).SX_OP(PlayLandingAnim).SX_OP(OnExternalVelocity);
  }
  void OnJump() { got.push_back("OnJump"); }
  void OnFall() { got.push_back("OnFall"); }
  void OnLand() { got.push_back("OnLand"); }
  void PlayLandingAnim() { got.push_back("PlayLandingAnim"); }
  void OnExternalVelocity() { got.push_back("OnExternalVelocity"); }
  int count(const std::string& m) const {
    int n = 0;
    for (auto& g : got) n += g == m;
    return n;
  }
};

// Moves its object at a constant velocity and turn rate every physics step.
class PlatformMover : public Behaviour {
public:
  Vector3 velocity;
  float yawPerSecond = 0;
  static void describe(Describe<PlatformMover>& d) { d.SX_FIELD(velocity).SX_FIELD(yawPerSecond); }
  void FixedUpdate() override {
    float dt = engine().time().deltaTime();
    transform()->setPosition(transform()->position() + velocity * dt);
    if (yawPerSecond != 0) transform()->rotate({0, yawPerSecond * dt, 0}, Space::World);
  }
};

class MotionTest : public ::testing::Test {
protected:
  Engine engine;
  PhysicsWorld& world = installPhysics(engine);

  GameObject* CreateBox(const std::string& name, Vector3 position, Vector3 size, Vector3 euler = {}) {
    GameObject* go = engine.createObject(name);
    go->transform()->setPosition(position);
    go->transform()->setEulerAngles(euler);
    go->addComponent<BoxCollider>()->size = size;
    return go;
  }
  // A wide floor whose top is at `top`.
  GameObject* CreateFloor(float top = 0, float size = 200) { return CreateBox("Floor", {0, top - 0.5f, 0}, {size, 1, size}); }
  // A thin slab tilted `degrees` about X, so that it rises toward +Z; `at` is a point on its top.
  GameObject* CreateRamp(float degrees, Vector3 at) {
    Quaternion q = Quaternion::Euler(-degrees, 0, 0);
    Vector3 centre = at - q * Vector3{0, 0.5f, 0};
    return CreateBox("Ramp", centre, {20, 1, 60}, {-degrees, 0, 0});
  }
  // A character with a controller and a motor, feet at `feet`, looking along +Z.
  CharacterMotorC* CreateCharacter(Vector3 feet, const std::string& name = "Creature") {
    GameObject* go = engine.createObject(name);
    go->transform()->setPosition(feet);
    go->addComponent<CharacterController>();
    auto* m = go->addComponent<CharacterMotorC>();
    messages = go->addComponent<MotorMessages>();
    return m;
  }
  void Simulate(double seconds) { simulate(engine, seconds); }
  static void simulate(Engine& e, double seconds, float dt = frame) {
    int n = int(seconds / dt + 0.5);
    for (int i = 0; i < n; ++i) e.step(dt);
  }
  // Steps until `done` holds or `seconds` pass; the time taken, or -1.
  template <class F>
  double SimulateUntil(F&& done, double seconds) {
    int n = int(seconds / frame + 0.5);
    for (int i = 1; i <= n; ++i) {
      engine.step(frame);
      if (done()) return i * double(frame);
    }
    return -1;
  }

  MotorMessages* messages = nullptr;
};

inline float horizontal(Vector3 v) { return Vector3{v.x, 0, v.z}.magnitude(); }

inline void expectNearVector(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace sx::test
