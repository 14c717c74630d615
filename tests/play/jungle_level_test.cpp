// The jungle level as shipped: every quest can be completed with what it holds, and the quests
// whose index the driver treats apart carry what that rule is about (the Ogres, Robos and
// helicopters a kill filter counts, the insects whose bodies a spawner makes solid, the end of
// the list); the jungle keeps its own record beside the city's.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "LevelHarness.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/ByName.h"
#include "game/play/LevelManger.h"

namespace sx::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<Engine> loadJungle(const std::filesystem::path& data, const std::string& scene = "jungle") {
  EngineConfig c;
  c.content = STOMRAX_SOURCE_CONTENT;
  c.dataDir = data;
  auto engine = std::make_unique<Engine>(c);
  std::string error;
  if (!engine->loadSceneNow(scene, &error)) ADD_FAILURE() << error;
  return engine;
}

// Characters under an object that fight for the other side, whether or not their name counts.
void fightersUnder(const GameObject& go, std::vector<const GameObject*>& out) {
  if (go.compareTag("Enemy") || go.compareTag("insect")) out.push_back(&go);
  for (Transform* t : go.transform()->children()) fightersUnder(*t->gameObject(), out);
}

// Quests whose enemies arrive during play hold spawners instead of enemies.
bool spawns(const GameObject& go) {
  for (const char* type : {"EnemySpawnerScript", "spawnEnemy", "RespawnMonsterC"})
    if (byname::component(go, type)) return true;
  for (Transform* t : go.transform()->children())
    if (spawns(*t->gameObject())) return true;
  return false;
}

class JungleLevel : public ::testing::Test {
protected:
  std::filesystem::path data = freshDir("jungle");
  std::unique_ptr<Engine> engine = loadJungle(data);
  QuestManager* quests = engine ? engine->findObjectOfType<QuestManager>() : nullptr;

  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(data);
  }
};

TEST_F(JungleLevel, EveryQuestIsItsOwnEncounterAndHoldsWhatItAsksFor) {
  ASSERT_TRUE(quests);
  ASSERT_GE(quests->Quest.size(), 28u);
  std::set<std::string> objectives;
  std::set<std::pair<int, int>> starts;
  for (size_t i = 0; i < quests->Quest.size(); ++i) {
    SCOPED_TRACE("quest index " + std::to_string(i));
    ASSERT_TRUE(quests->Quest[i]);
    EXPECT_FALSE(quests->Quest[i]->activeSelf()) << "quest content waits for Start";
    ASSERT_LT(i, quests->activePlayerAt.size());
    ASSERT_TRUE(quests->activePlayerAt[i]);
    Vector3 at = quests->activePlayerAt[i]->position();
    EXPECT_TRUE(starts.insert({int(at.x), int(at.z)}).second) << "a start of its own";
    EXPECT_TRUE(objectives.insert(quests->QuestObjective[i]).second) << "an objective of its own";
    int kills = quests->EnemyKillInLevel[i], destroy = quests->ObjectsDestroyInLevel[i], score = quests->ScoreInLevel[i];
    EXPECT_TRUE(kills + destroy + score > 0) << "a quest asks for something";
    if (kills > 0 && !spawns(*quests->Quest[i])) {
      std::vector<const GameObject*> fighters;
      fightersUnder(*quests->Quest[i], fighters);
      EXPECT_GE(int(fighters.size()), kills);
    }
  }
  // Kills, destroying and score goals are all asked for somewhere, and some quests mix them.
  int killing = 0, destroying = 0, scoring = 0, mixed = 0;
  for (size_t i = 0; i < quests->Quest.size(); ++i) {
    int asks = (quests->EnemyKillInLevel[i] > 0) + (quests->ObjectsDestroyInLevel[i] > 0) + (quests->ScoreInLevel[i] > 0);
    killing += quests->EnemyKillInLevel[i] > 0;
    destroying += quests->ObjectsDestroyInLevel[i] > 0;
    scoring += quests->ScoreInLevel[i] > 0;
    mixed += asks > 1;
  }
  EXPECT_GT(killing, 0);
  EXPECT_GT(destroying, 0);
  EXPECT_GT(scoring, 0);
  EXPECT_GT(mixed, 0);
}

// Where a kill filter names a kind, the quest at that index holds enough of that kind, and its
// objective says which ones count.
TEST_F(JungleLevel, KillFiltersFindTheirKindInTheirQuest) {
  ASSERT_TRUE(quests);
  struct Case {
    size_t quest;
    const char* name;
    bool exact;  // the whole name, not a part of it
  } cases[] = {{13, "Ogre", false}, {15, "Ogre", false}, {14, "Robo", false}, {24, "Robo", false}, {27, "Heli", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("quest index " + std::to_string(c.quest));
    ASSERT_LT(c.quest, quests->Quest.size());
    std::vector<const GameObject*> fighters;
    fightersUnder(*quests->Quest[c.quest], fighters);
    int counted = 0;
    for (const GameObject* f : fighters)
      counted += c.exact ? f->name == c.name : f->name.find(c.name) != std::string::npos;
    EXPECT_GE(counted, quests->EnemyKillInLevel[c.quest]);
    EXPECT_GT(quests->EnemyKillInLevel[c.quest], 0);
    std::string objective = quests->QuestObjective[c.quest];
    for (char& ch : objective) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    std::string kind = c.name;
    for (char& ch : kind) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(objective.find(kind), std::string::npos) << quests->QuestObjective[c.quest];
  }
}

// The helicopters' quest ends the list: it shows the end panel, and the level selection offers
// exactly as many levels as there are quests.
TEST_F(JungleLevel, TheHelicoptersEndTheListAndTheSelectionCountsEveryQuest) {
  ASSERT_TRUE(quests);
  EXPECT_EQ(quests->Quest.size(), 28u) << "index 27 is the helicopters' quest and the last";
  EXPECT_TRUE(quests->QuestEndPanel);
  EXPECT_TRUE(byname::component(*quests->gameObject(), "RemoveAdsScript")) << "every third quest offers it";
  auto* manager = engine->findObjectOfType<LevelManger>();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->TotalLevels, int(quests->Quest.size()));
  EXPECT_EQ(manager->fileName, "LevelData-jungle");
  std::filesystem::path other = freshDir("jungle-selection");
  {
    auto selection = loadJungle(other, "LevelSelection-jungle");
    auto* shown = selection->findObjectOfType<LevelManger>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->TotalLevels, int(quests->Quest.size()));
    EXPECT_EQ(shown->fileName, "LevelData-jungle");
  }
  std::filesystem::remove_all(other);
}

TEST_F(JungleLevel, EveryStartStandsInTheOpen) {
  ASSERT_TRUE(quests);
  PhysicsWorld& world = engine->physics();
  engine->step(kFrame);
  for (size_t i = 0; i < quests->activePlayerAt.size(); ++i) {
    SCOPED_TRACE("quest index " + std::to_string(i));
    Vector3 at = quests->activePlayerAt[i]->position();
    std::vector<Collider*> found;
    world.overlapSphere(at + Vector3{0, 3.5f, 0}, 3.0f, {}, found);
    for (Collider* c : found) EXPECT_TRUE(c->isTrigger || c->gameObject()->name == "Player") << c->gameObject()->path();
    // On the ground, not in a hill nor above a hollow: the first static ground under it is at its feet.
    std::vector<RaycastHit> hits;
    world.raycastAll(at + Vector3{0, 200, 0}, Vector3{0, -1, 0}, 400, {}, hits);
    const RaycastHit* ground = nullptr;
    for (const RaycastHit& h : hits)
      if (!h.rigidbody && !h.gameObject->getComponent<CharacterController>()) {
        ground = &h;
        break;
      }
    ASSERT_TRUE(ground) << "no ground under the start";
    EXPECT_NEAR(ground->point.y, at.y, 0.05f) << ground->gameObject->path();
  }
}

// Spawned insects: the quests at indexes 20 and 21 get solid ones, those at 19 and 22 keep them
// as their template has them (no body collider), so the rule shows in play.
TEST(JungleInsects, SpawnedInsectsAreSolidExactlyWhereTheRuleSaysSo) {
  struct Case {
    int quest;
    bool solid;
  } cases[] = {{19, false}, {20, true}, {21, true}, {22, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("quest index " + std::to_string(c.quest));
    std::filesystem::path data = freshDir("jungle-insects");
    {
      auto level = loadJungle(data);
      auto* driver = level->findObjectOfType<QuestManager>();
      ASSERT_TRUE(driver);
      ASSERT_LT(size_t(c.quest), driver->Quest.size());
      level->step(kFrame);
      driver->currentQuest = c.quest;
      driver->Quest[size_t(c.quest)]->setActive(true);
      for (int f = 0; f < 60 * 20; ++f) level->step(kFrame);
      // What the hives made (their fighting children); insects take the enemies' tag once awake.
      int insects = 0;
      for (Transform* hive : driver->Quest[size_t(c.quest)]->transform()->children()) {
        if (!byname::component(*hive->gameObject(), "spawnEnemy")) continue;
        for (Transform* made : hive->children()) {
          if (!made->gameObject()->getComponent<StatusC>()) continue;
          auto* body = made->gameObject()->getComponentInChildren<CapsuleCollider>(true);
          ASSERT_TRUE(body) << made->gameObject()->path();
          EXPECT_EQ(body->enabled(), c.solid) << made->gameObject()->path();
          ++insects;
        }
      }
      EXPECT_GE(insects, driver->EnemyKillInLevel[size_t(c.quest)]) << "the hives breed what the quest asks for";
    }
    std::filesystem::remove_all(data);
  }
}

// Quests whose enemies come in during play bring at least as many as they ask for.
TEST(JungleSpawning, QuestsThatSpawnBringTheEnemiesTheyAskFor) {
  std::filesystem::path data = freshDir("jungle-spawn");
  std::vector<size_t> spawning;
  {
    auto level = loadJungle(data);
    auto* driver = level->findObjectOfType<QuestManager>();
    ASSERT_TRUE(driver);
    for (size_t i = 0; i < driver->Quest.size(); ++i)
      if (spawns(*driver->Quest[i])) spawning.push_back(i);
  }
  std::filesystem::remove_all(data);
  EXPECT_GE(spawning.size(), 4u);
  for (size_t i : spawning) {
    SCOPED_TRACE("quest index " + std::to_string(i));
    // Each in a scene of its own: spawners share their stop and drop enemies anywhere.
    std::filesystem::path d = freshDir("jungle-spawn");
    {
      auto level = loadJungle(d);
      auto* driver = level->findObjectOfType<QuestManager>();
      level->step(kFrame);
      driver->currentQuest = int(i);
      auto fighters = [&] { return level->findGameObjectsWithTag("Enemy").size() + level->findGameObjectsWithTag("insect").size(); };
      size_t before = fighters();
      driver->Quest[i]->setActive(true);
      for (int f = 0; f < 60 * 40; ++f) level->step(kFrame);
      EXPECT_GE(fighters() - before, size_t(driver->EnemyKillInLevel[i]));
    }
    std::filesystem::remove_all(d);
  }
}

// The quests the driver waits longer after (indexes 5 and 16) open their panel 3.5 s + 1 s after
// the goals are met, their neighbours 0.5 s + 1 s.
TEST(JungleWaits, TheLongWaitsFallOnTheirQuests) {
  struct Case {
    int level;
    double seconds;
  } cases[] = {{5, 1.5}, {6, 4.5}, {17, 4.5}, {18, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    LevelOptions o;
    o.scene = "jungle";
    o.currentLevel = c.level;
    Level lv(o);
    ASSERT_TRUE(lv.qm);
    lv.startPlaying();
    lv.qm->enemyDead = lv.qm->EnemyKillInLevel[size_t(c.level - 1)];
    lv.qm->objectDestroyed = lv.qm->ObjectsDestroyInLevel[size_t(c.level - 1)];
    lv.qm->currentScore = lv.qm->ScoreInLevel[size_t(c.level - 1)];
    double took = lv.secondsUntil([&] { return on(lv.qm->SuccessPanel); });
    EXPECT_NEAR(took, c.seconds, 0.1);
  }
}

// Winning a jungle level writes the jungle's record and leaves the city's as it was.
TEST(JungleRecord, TheJungleKeepsItsOwnRecord) {
  LevelOptions o;
  o.scene = "jungle";
  o.currentLevel = 1;
  Level lv(o);
  ASSERT_TRUE(lv.qm);
  const std::string city = R"({"Levels":[true,true,true],"Stars":[3,2,0]})";
  lv.prefs().setString("LevelData", city);
  lv.prefs().setInt("Complete", 1);  // as the level button leaves it
  lv.startPlaying();
  lv.qm->enemyDead = lv.qm->EnemyKillInLevel[0];
  lv.qm->currentScore = lv.qm->ScoreInLevel[0];
  ASSERT_GT(lv.secondsUntil([&] { return on(lv.qm->SuccessPanel); }), 0);
  lv.simulate(2.5);  // the panel's buttons wake
  lv.qm->NextQuest();
  lv.step(2);
  EXPECT_EQ(lv.engine->activeSceneName(), "LevelSelection-jungle");
  EXPECT_EQ(lv.prefs().getString("LevelData"), city);
  auto jungle = nlohmann::json::parse(lv.prefs().getString("LevelData-jungle", "{}"));
  ASSERT_TRUE(jungle["Levels"].is_array() && jungle["Levels"].size() >= 2) << jungle.dump();
  EXPECT_TRUE(jungle["Levels"][1].get<bool>()) << "level 2 of the jungle unlocked";
  EXPECT_EQ(jungle["Stars"][0], 3);
}

}  // namespace
}  // namespace sx::test
