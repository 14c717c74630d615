// The city level as shipped: every quest can be completed with what it holds, its start stands
// on open street, and what the creature bumps into has the collider and tag the game needs.
#include <gtest/gtest.h>

#include <string>

#include "LevelHarness.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/ByName.h"

namespace sx::test {
namespace {

class CityLevel : public ::testing::Test {
protected:
  std::filesystem::path data = freshDir("city");
  std::unique_ptr<Engine> engine;
  QuestManager* quests = nullptr;

  void SetUp() override {
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    c.dataDir = data;
    engine = std::make_unique<Engine>(c);
    std::string error;
    ASSERT_TRUE(engine->loadSceneNow("STOMRAX", &error)) << error;
    quests = engine->findObjectOfType<QuestManager>();
    ASSERT_TRUE(quests);
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(data);
  }
  static int enemiesUnder(const GameObject& go) {
    int n = go.compareTag("Enemy");
    for (Transform* t : go.transform()->children()) n += enemiesUnder(*t->gameObject());
    return n;
  }
  // Quests whose enemies arrive during play hold spawners instead of enemies.
  static bool spawns(const GameObject& go) {
    for (const char* type : {"EnemySpawnerScript", "spawnEnemy", "RespawnMonsterC"})
      if (byname::component(go, type)) return true;
    for (Transform* t : go.transform()->children())
      if (spawns(*t->gameObject())) return true;
    return false;
  }
};

TEST_F(CityLevel, EveryQuestHoldsTheEnemiesItAsksFor) {
  ASSERT_GE(quests->Quest.size(), 3u);
  ASSERT_GE(quests->EnemyKillInLevel.size(), quests->Quest.size());
  for (size_t i = 0; i < quests->Quest.size(); ++i) {
    SCOPED_TRACE("quest index " + std::to_string(i));
    ASSERT_TRUE(quests->Quest[i]);
    EXPECT_FALSE(quests->Quest[i]->activeSelf()) << "quest content waits for Start";
    if (!spawns(*quests->Quest[i])) {
      EXPECT_GE(enemiesUnder(*quests->Quest[i]), quests->EnemyKillInLevel[i]);
    }
    // A quest asks for kills, destroyed objects or a score (smashing the street).
    EXPECT_TRUE(quests->EnemyKillInLevel[i] + quests->ObjectsDestroyInLevel[i] > 0 ||
                (i < quests->ScoreInLevel.size() && quests->ScoreInLevel[i] > 0))
        << "a quest asks for something";
  }
}

TEST_F(CityLevel, QuestsThatSpawnBringTheEnemiesTheyAskFor) {
  int spawning = 0;
  for (size_t i = 0; i < quests->Quest.size(); ++i) {
    if (!spawns(*quests->Quest[i])) continue;
    SCOPED_TRACE("quest index " + std::to_string(i));
    ++spawning;
    // Each in a scene of its own: spawners share their stop and drop enemies anywhere.
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    c.dataDir = freshDir("spawning");
    Engine level(c);
    std::string error;
    ASSERT_TRUE(level.loadSceneNow("STOMRAX", &error)) << error;
    auto* driver = level.findObjectOfType<QuestManager>();
    level.step(1.0f / 60.0f);
    driver->currentQuest = int(i);
    size_t before = level.findGameObjectsWithTag("Enemy").size();
    driver->Quest[i]->setActive(true);
    for (int f = 0; f < 60 * 60; ++f) level.step(1.0f / 60.0f);
    EXPECT_GE(level.findGameObjectsWithTag("Enemy").size() - before, size_t(quests->EnemyKillInLevel[i]));
    std::filesystem::remove_all(c.dataDir);
  }
  EXPECT_GT(spawning, 0);
}

TEST_F(CityLevel, EveryStartStandsInTheOpen) {
  PhysicsWorld& world = engine->physics();
  engine->step(1.0f / 60.0f);
  for (size_t i = 0; i < quests->activePlayerAt.size(); ++i) {
    SCOPED_TRACE("quest index " + std::to_string(i));
    ASSERT_TRUE(quests->activePlayerAt[i]);
    Vector3 at = quests->activePlayerAt[i]->position();
    // Room for the creature: nothing solid but the ground within its body.
    std::vector<Collider*> found;
    world.overlapSphere(at + Vector3{0, 3.5f, 0}, 3.0f, {}, found);
    // Driving traffic passes every point of its road; only what stands there counts.
    for (Collider* c : found) {
      if (c->gameObject()->path().rfind("Traffic/", 0) != 0) {
        EXPECT_TRUE(c->isTrigger || c->gameObject()->name == "Player") << c->gameObject()->path();
      }
    }
  }
}

TEST_F(CityLevel, WhatTheCreatureMeetsIsTaggedAndSolid) {
  struct Case {
    const char* tag;
    bool body;  // props and vehicles are knocked about; buildings fall when knocked down
    size_t least;
  };
  const Case cases[] = {{"Building", true, 30}, {"Props", true, 200}, {"Vehicle", true, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    auto all = engine->findGameObjectsWithTag(c.tag);
    EXPECT_GE(all.size(), c.least);
    for (GameObject* go : all) {
      EXPECT_TRUE(go->getComponent<BoxCollider>()) << go->path();
      EXPECT_EQ(go->getComponent<Rigidbody>() != nullptr, c.body) << go->path();
    }
  }
}

}  // namespace
}  // namespace sx::test
