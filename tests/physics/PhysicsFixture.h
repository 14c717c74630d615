/*
 * Gives each physics test its own engine and world, builders that put boxes, bodies and
 * controllers into it, and a recorder for the callbacks. A test builds a scene, attaches recorders
 * before the event it waits for, advances time and then reads transforms and recorded lines. What
 * happened before a recorder was attached is not in its lists.
 */
#pragma once
// A real Bullet world in an engine, and small builders for the scenes the physics tests need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/Probe.h"

namespace sx::test {

// Writes every physics callback of its object as "<object>.<Callback>:<other object>".
class PhysicsLog : public Behaviour {
public:
  static void describe(Describe<PhysicsLog>&) {}
  std::vector<std::string> lines;
  std::vector<Collision> collisions;
  std::vector<ControllerColliderHit> hits;
  void OnTriggerEnter(Collider& other) override { lines.push_back(name() + ".Enter:" + other.gameObject()->name); }
  void OnTriggerExit(Collider& other) override { lines.push_back(name() + ".Exit:" + other.gameObject()->name); }
  void OnCollisionEnter(const Collision& c) override {
    collisions.push_back(c);
    lines.push_back(name() + ".Collision:" + c.gameObject->name);
  }
  void OnControllerColliderHit(const ControllerColliderHit& h) override {
    hits.push_back(h);
    lines.push_back(name() + ".Hit:" + h.gameObject->name);
  }
  // Counts the lines that start with the prefix, so "Hero.Hit" covers hits on every object, while
  // "Hero.Hit:Floor" narrows it to names that begin with Floor.
  int count(const std::string& prefix) const {
    int n = 0;
    for (auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }

private:
  std::string name() const { return gameObject()->name; }
};

enum class BodyKind { None, Kinematic, Dynamic };

// The tolerance holds for each axis alone, so with 0.03 the points may lie about 0.052 apart along
// the diagonal.
inline void expectNear(Vector3 a, Vector3 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class PhysicsTest : public ::testing::Test {
protected:
  Engine engine{configFor("physics")};
  // Bound from engine, so it must stay declared after it: members are initialised in the order of
  // declaration.
  PhysicsWorld& world = engine.physics();

  GameObject* CreateBox(const std::string& name, Vector3 position, Vector3 size = {1, 1, 1}, BodyKind body = BodyKind::None,
                        bool trigger = false) {
    GameObject* go = engine.createObject(name);
    go->transform()->setPosition(position);
    auto* box = go->addComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    // BodyKind::None adds no Rigidbody at all, which leaves a static collider; the other two kinds
    // differ only in this flag.
    if (body != BodyKind::None) go->addComponent<Rigidbody>()->isKinematic = body == BodyKind::Kinematic;
    return go;
  }
  // A wide floor whose top is at `top`.
  GameObject* CreateFloor(float top = 0, float size = 60) { return CreateBox("Floor", {0, top - 0.5f, 0}, {size, 1, size}); }
  CharacterController* CreateController(const std::string& name, Vector3 feet) {
    GameObject* go = engine.createObject(name);
    go->transform()->setPosition(feet);
    return go->addComponent<CharacterController>();
  }
  template <class T = PhysicsLog>
  T* logOn(GameObject* go) {
    return go->addComponent<T>();
  }
  void Simulate(double seconds) { simulate(engine, seconds); }
};

}  // namespace sx::test
