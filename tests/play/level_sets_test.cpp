// Each level set's selection screen offers exactly the quests its level scene holds, and both
// level scenes play the one creature through the one interface.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LevelHarness.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "game/combat/AttackTriggerC.h"
#include "game/combat/HitOnpoint.h"
#include "game/play/LevelManger.h"

namespace sx::test {
namespace {

// The number of levels is stored in the selection scene and the quests in the level scene, so
// adding a quest to one without the other fails here. For the jungle both numbers are 28.
TEST(LevelSets, EachSelectionScreenHasOneButtonPerQuestOfItsLevel) {
  struct Case {
    const char* selection;
    const char* level;
  } cases[] = {{"LevelSelection-city", "STOMRAX"}, {"LevelSelection-jungle", "jungle"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    auto data = freshDir("sets");
    {
      // The engine lives in an inner block so that it is destroyed before its data directory is
      // removed; the other tests here do the same.
      EngineConfig config;
      config.content = STOMRAX_SOURCE_CONTENT;
      config.dataDir = data;
      Engine engine(config);
      std::string err;
      ASSERT_TRUE(engine.loadSceneNow(c.selection, &err)) << err;
      auto* manager = engine.findObjectOfType<LevelManger>(true);
      ASSERT_NE(manager, nullptr);
      // Copied out before the next load, because manager belongs to the selection scene and must
      // not be used once the level scene has replaced it.
      int levels = manager->TotalLevels;
      ASSERT_TRUE(engine.loadSceneNow(c.level, &err)) << err;
      auto* quests = engine.findObjectOfType<QuestManager>(true);
      ASSERT_NE(quests, nullptr);
      EXPECT_EQ(levels, quests->questCount());
      // Without this, two empty scenes would pass the comparison above as 0 equal to 0.
      EXPECT_GT(levels, 0);
    }
    std::filesystem::remove_all(data);
  }
}

TEST(LevelSets, BothLevelScenesPlayTheSameCreatureThroughTheSameInterface) {
  for (const char* level : {"STOMRAX", "jungle"}) {
    SCOPED_TRACE(level);
    auto data = freshDir("shared");
    {
      EngineConfig config;
      config.content = STOMRAX_SOURCE_CONTENT;
      config.dataDir = data;
      Engine engine(config);
      std::string err;
      ASSERT_TRUE(engine.loadSceneNow(level, &err)) << err;
      auto* quests = engine.findObjectOfType<QuestManager>(true);
      ASSERT_NE(quests, nullptr);
      ASSERT_GT(quests->questCount(), 0) << "the driver took the scene's own quests";
      // These lists run parallel to Quest: index i in each describes the same quest, so a shorter
      // one would leave a quest without its objective or its start.
      EXPECT_EQ(quests->QuestObjective.size(), quests->Quest.size());
      EXPECT_EQ(quests->activePlayerAt.size(), quests->Quest.size());
      // The list holds the addresses of the driver's fields, so the loop tests the fields
      // themselves and a new panel needs only one more entry.
      for (const auto* panel : {&quests->InstructionPanel, &quests->SuccessPanel, &quests->QuestEndPanel,
                                &quests->pausePanel, &quests->RevivePanel, &quests->FailurePanel, &quests->GameBtns})
        EXPECT_TRUE(*panel);
      EXPECT_TRUE(quests->mapPnl);
      EXPECT_TRUE(quests->CurrentScore);
      GameObject* player = engine.find("Player");
      ASSERT_NE(player, nullptr);
      auto* attacks = player->getComponent<AttackTriggerC>();
      ASSERT_NE(attacks, nullptr) << "the creature bites";
      EXPECT_TRUE(attacks->Maincam);
      auto* super = player->getComponent<HitOnpoint>();
      ASSERT_NE(super, nullptr);
      EXPECT_TRUE(super->pickPanel);
      EXPECT_TRUE(engine.find("MiniMapCamera"));
      EXPECT_TRUE(engine.find("SoundManager"));
    }
    std::filesystem::remove_all(data);
  }
}

// The skin chosen in the shop is the one the creature wears, in both level sets.
TEST(LevelSets, TheCreatureWearsTheSkinChosenInTheShop) {
  // The four items are split between the two scenes, so each scene is tried with two skins and no
  // item is tried twice.
  struct Case {
    const char* level;
    int item;
    const char* skin;
  } cases[] = {{"STOMRAX", 0, "skin_classic"}, {"STOMRAX", 2, "skin_frost"}, {"jungle", 1, "skin_tiger"}, {"jungle", 3, "skin_mecha"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " " + c.skin);
    auto data = freshDir("look");
    {
      EngineConfig config;
      config.content = STOMRAX_SOURCE_CONTENT;
      config.dataDir = data;
      Engine engine(config);
      // Saved before the scene loads, so the choice is already there when the creature wakes, as
      // it would be after a visit to the shop.
      engine.prefs().setInt("setTexture", c.item);
      std::string err;
      ASSERT_TRUE(engine.loadSceneNow(c.level, &err)) << err;
      engine.step(1.0f / 60);
      GameObject* player = engine.find("Player");
      ASSERT_NE(player, nullptr);
      auto* body = player->getComponent<MeshRenderer>();
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(body->texture.name, c.skin);
      // Checked apart from the name, since a texture can carry the right name without its picture
      // having been loaded.
      EXPECT_TRUE(body->texture) << "the skin's picture is loaded";
    }
    std::filesystem::remove_all(data);
  }
}

// A QuestList in the scene supplies quests only to a driver that has none. Here the list offers A
// and B while the driver brings B alone.
TEST(LevelSets, ADriverWithQuestsOfItsOwnKeepsThem) {
  auto data = freshDir("own");
  {
    EngineConfig config;
    config.content = STOMRAX_SOURCE_CONTENT;
    config.dataDir = data;
    Engine engine(config);
    engine.loadObjects(nlohmann::json::parse(R"({"objects": [
      {"name": "A", "active": false}, {"name": "B", "active": false},
      {"name": "List", "components": [{"type": "QuestList", "quests": [{"quest": "A", "objective": "a"}, {"quest": "B", "objective": "b"}]}]},
      {"name": "Driver", "components": [{"type": "QuestManager", "quests": [{"quest": "B", "objective": "own"}]}]}]})"),
                       "own.json");
    auto* quests = engine.findObjectOfType<QuestManager>();
    ASSERT_NE(quests, nullptr);
    // One quest means the list neither replaced the driver's own, which would give two, nor was
    // added to it, which would give three.
    ASSERT_EQ(quests->questCount(), 1);
    // Quest B is in both places with different objectives, so the text shows whose entry was kept:
    // "own" from the driver, not "b" from the list.
    EXPECT_EQ(quests->QuestObjective[0], "own");
  }
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace sx::test
