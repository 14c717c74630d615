// The creature as its prefab builds it, touching what stands in a street: props are knocked
// over forward and break, soldiers and weakened enemies die on contact, others do not.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/StatusC.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;


class CreatureContact : public ::testing::Test {
protected:
  Engine engine{realContent()};
  float vertical = 0;

  void SetUp() override {
    engine.addInputSource([this](Engine& e) { e.input().setAxis("Vertical", vertical); });
  }
  // The ground, the creature at the origin facing +z, and the given entries.
  void build(const nlohmann::json& extra) {
    nlohmann::json doc = {{"objects",
                           {{{"name", "Ground"}, {"position", {0, -0.5, 0}}, {"components", {{{"type", "BoxCollider"}, {"size", {200, 1, 200}}}}}},
                            {{"prefab", "Player/CameraRig"}, {"name", "Main Camera"}},
                            {{"prefab", "Player/Creature"}, {"name", "Player"}, {"components", {{{"type", "AttackTriggerC"}, {"Maincam", "Main Camera"}}}}}}}};
    for (const auto& e : extra) doc["objects"].push_back(e);
    engine.loadObjects(doc, "contact.json");
  }
  void simulate(double seconds) {
    for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) engine.step(kFrame);
  }
  bool alive(const std::string& path) const {
    GameObject* go = engine.find(path);
    return go && !go->destroyQueued();
  }
};

TEST_F(CreatureContact, EnemiesInTheBodyDieByNameOrWeakness) {
  struct Case {
    const char* name;
    int health;
    bool dies;
  };
  const Case cases[] = {
      {"Soldier7", 60, true},   // any soldier, at full health
      {"Ogre", 26, false},      // strong enough to stand
      {"Ogre", 25, true},       // weak enough to fall
      {"Robo", 1, true},
  };
  float x = 0;
  nlohmann::json entries = nlohmann::json::array();
  for (const Case& c : cases) {
    // Each enemy stands in its own creature's mouth; the creatures face +z.
    entries.push_back({{"prefab", "Level/Soldier"}, {"name", c.name}, {"position", {x, 0, 3}},
                       {"set", {{"StatusC.health", c.health}}}});
    x += 40;
  }
  build(entries);
  // Three more creatures for the other enemies (the first came with build()).
  for (int i = 1; i < int(std::size(cases)); ++i) {
    GameObject* copy = engine.instantiate(*engine.loadPrefab("Player/Creature"), Vector3{40.0f * float(i), 0, 0}, Quaternion{});
    copy->tag = "Untagged";  // only one creature is the player
  }
  simulate(0.2);
  x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.health));
    bool found = false;
    for (GameObject* go : engine.sceneObjects())
      if (go->name == c.name && go->transform()->position().x == x && !go->destroyQueued()) found = true;
    EXPECT_EQ(found, !c.dies);
    x += 40;
  }
}

TEST_F(CreatureContact, WalkingIntoAPropKnocksItForward) {
  build({{{"prefab", "Level/Crate"}, {"name", "Crate"}, {"position", {0, 0, 8}}},
         {{"prefab", "Level/Crate"}, {"name", "FarCrate"}, {"position", {30, 0, 8}}}});
  simulate(0.3);
  auto* crate = engine.find("Crate")->getComponent<Rigidbody>();
  ASSERT_TRUE(crate->isKinematic);  // untouched, it waits
  vertical = 1;
  simulate(1.5);
  EXPECT_FALSE(crate->isKinematic);
  EXPECT_TRUE(crate->useGravity);
  EXPECT_GT(engine.find("Crate")->transform()->position().z, 8.5f);  // pushed along the creature's heading
  EXPECT_TRUE(engine.find("FarCrate")->getComponent<Rigidbody>()->isKinematic);
}

TEST_F(CreatureContact, WalkingIntoASoldierKillsItUnhurt) {
  build({{{"prefab", "Level/Soldier"}, {"name", "Soldier"}, {"position", {0, 0, 12}}}});
  simulate(0.3);
  ASSERT_TRUE(alive("Soldier"));
  vertical = 1;
  simulate(2.5);
  EXPECT_FALSE(alive("Soldier"));
  EXPECT_TRUE(alive("SoldierBody(Clone)"));  // its death body lies where it stood
  EXPECT_EQ(engine.find("Player")->getComponent<StatusC>()->health, 1000);
}

}  // namespace
}  // namespace sx::test
