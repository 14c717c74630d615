// The creature's bite volumes come from a pool: the second bite reuses the first one's copy, and
// that copy must bite exactly as a new one would: every soldier in reach once, for its whole
// lifetime, nothing carried over from the first bite.
#include <gtest/gtest.h>

#include <functional>

#include "CombatHarness.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/AttackTriggerC.h"
#include "game/combat/BulletStatusC.h"

namespace sx::test {
namespace {

// The volume's original sits under a switched-off object, so it never starts a lifetime of its own.
const char* kScene = R"({"objects": [
  {"name": "Templates", "active": false, "children": [
    {"name": "Swipe", "position": [0, -50, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "BulletStatusC", "damage": 10, "damageMax": 20, "penetrate": true},
      {"type": "BulletSetParentC", "duration": 0.25}]}]},
  {"name": "Rex", "position": [0, 0, 0], "components": [
    {"type": "StatusC", "maxHealth": 500, "health": 500, "atk": 40},
    {"type": "AttackTriggerC", "attackPoint": "Rex/AttackPoint", "attackPrefab": {"object": "Templates/Swipe"},
     "attackCombo": ["attack1", "attack2", "attack3"], "whileAttack": 1, "aimingType": "Normal"}],
   "children": [{"name": "AttackPoint", "position": [0, 1, 1.5]}]},
  {"name": "Left", "tag": "Enemy", "position": [-0.6, 0, 2], "components": [
    {"type": "CharacterController"}, {"type": "StatusC", "maxHealth": 100000, "health": 100000}]},
  {"name": "Right", "tag": "Enemy", "position": [0.6, 0, 2], "components": [
    {"type": "CharacterController"}, {"type": "StatusC", "maxHealth": 100000, "health": 100000}]}
]})";

// Counts the volumes that touch its object.
class Touches : public Behaviour {
public:
  // Nothing is exposed to scene data, because the tests add this component from code and the JSON
  // never names it.
  static void describe(Describe<Touches>&) {}
  int count = 0;
  // The comparison adds 1 for a bite volume and 0 for anything else, so contact with the other
  // soldier or with scenery leaves the count alone. Only copies carry the "(Clone)" suffix.
  void OnTriggerEnter(Collider& other) override { count += other.gameObject()->name == "Swipe(Clone)"; }
};
SX_COMPONENT(Touches);

class PooledBite : public ::testing::Test {
protected:
  Engine engine;
  std::vector<std::function<void(Input&)>> pending;
  GameObject* original = nullptr;
  Touches* left = nullptr;
  Touches* right = nullptr;

  void SetUp() override {
    engine.physics();
    // Key changes wait in `pending` and are handed over when the engine polls its input sources,
    // so a press arrives inside a step as a real one would. The list is cleared after each poll,
    // so each change is applied once.
    engine.addInputSource([this](Engine& e) {
      for (auto& f : pending) f(e.input());
      pending.clear();
    });
    engine.loadObjects(Json::parse(kScene), "pooled_bite.json");
    // The template is reached through the attacker's own reference and kept because `pooledCount`
    // is asked about the template, not about a copy.
    original = engine.find("Rex")->getComponent<AttackTriggerC>()->attackPrefab.get();
    left = engine.find("Left")->addComponent<Touches>();
    right = engine.find("Right")->addComponent<Touches>();
    simulate(engine, 0.5);
  }
  // Presses X and waits until the volume has appeared.
  GameObject* bite() {
    // The key goes down for one step and its release is queued for the next, which is the first
    // pass of the loop. The lookup is by name, so an earlier bite must be over before this is
    // called, or its volume would be returned instead. After 30 frames without a volume the result
    // is null, which callers must check.
    pending.push_back([](Input& in) { in.setKey(KeyCode::X, true); });
    engine.step(frame);
    pending.push_back([](Input& in) { in.setKey(KeyCode::X, false); });
    for (int i = 0; i < 30; ++i) {
      engine.step(frame);
      if (GameObject* v = engine.find("Swipe(Clone)")) return v;
    }
    return nullptr;
  }
  int health(const char* name) { return engine.find(name)->getComponent<StatusC>()->health; }
};

TEST_F(PooledBite, TheSecondBiteReusesTheFirstsVolumeAndBitesAsANewOne) {
  GameObject* first = bite();
  ASSERT_TRUE(first);
  // The raw pointer is kept for comparing identity later, while this handle tells whether that one
  // use is still alive.
  Ref<GameObject> firstUse = first;
  simulate(engine, 0.1);
  EXPECT_EQ(left->count, 1);
  EXPECT_EQ(right->count, 1);
  EXPECT_LT(health("Left"), 100000);
  // Together with the 0.1 s before it this makes at least 0.4 s, well past the volume's duration
  // of 0.25 s.
  simulate(engine, 0.3);
  EXPECT_FALSE(firstUse) << "its lifetime is over";
  EXPECT_EQ(engine.pooledCount(*original), 1u);
  EXPECT_EQ(left->count, 1) << "once per target for the whole lifetime";
  const int leftAfterFirst = health("Left"), rightAfterFirst = health("Right");

  simulate(engine, 0.5);
  GameObject* second = bite();
  ASSERT_EQ(second, first) << "the parked copy came back";
  EXPECT_FALSE(firstUse) << "a handle to the first bite does not see the second";
  auto* volume = second->getComponent<BulletStatusC>();
  EXPECT_EQ(volume->shooterTag, "Player");
  EXPECT_EQ(volume->shooter.get(), engine.find("Rex")) << "armed again by the bite";
  Ref<GameObject> secondUse = second;
  // At 0.15 s the volume is still within its 0.25 s, and the 0.2 s further down brings it to 0.35
  // s, past the end. The two waits therefore bracket the second lifetime.
  simulate(engine, 0.15);
  EXPECT_EQ(left->count, 2) << "it hits again";
  EXPECT_EQ(right->count, 2);
  // The counters only prove contact, so health is compared as well to show that the reused volume
  // dealt damage to both soldiers again.
  EXPECT_LT(health("Left"), leftAfterFirst);
  EXPECT_LT(health("Right"), rightAfterFirst);
  EXPECT_TRUE(secondUse) << "its lifetime started over when it was taken";
  EXPECT_EQ(second->transform()->parent(), engine.find("Rex")->transform()) << "rides with the creature again";
  simulate(engine, 0.2);
  EXPECT_FALSE(secondUse);
  EXPECT_EQ(left->count, 2);
  EXPECT_EQ(right->count, 2);
}

}  // namespace
}  // namespace sx::test
