// Each level set's selection screen offers exactly the quests its level scene holds.
#include <gtest/gtest.h>

#include "LevelHarness.h"
#include "game/play/LevelManger.h"

namespace sx::test {
namespace {

TEST(LevelSets, EachSelectionScreenHasOneButtonPerQuestOfItsLevel) {
  struct Case {
    const char* selection;
    const char* level;
  } cases[] = {{"LevelSelection-city", "STOMRAX"}, {"LevelSelection-jungle", "jungle"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    // Each case gets its own data folder, so nothing saved for one level set can affect the next.
    auto data = freshDir("sets");
    {
      EngineConfig config;
      config.content = STOMRAX_SOURCE_CONTENT;
      config.dataDir = data;
      Engine engine(config);
      std::string err;
      ASSERT_TRUE(engine.loadSceneNow(c.selection, &err)) << err;
      auto* manager = engine.findObjectOfType<LevelManger>(true);
      ASSERT_NE(manager, nullptr);
      // Copied out as a number because the next load replaces the scene that the manager came
      // from.
      int levels = manager->TotalLevels;
      ASSERT_TRUE(engine.loadSceneNow(c.level, &err)) << err;
      auto* quests = engine.findObjectOfType<QuestManager>(true);
      ASSERT_NE(quests, nullptr);
      EXPECT_EQ(levels, quests->questCount());
      // Without this, a screen offering no levels and a scene holding no quests would agree at 0
      // and pass.
      EXPECT_GT(levels, 0);
    }
    std::filesystem::remove_all(data);
  }
}

}  // namespace
}  // namespace sx::test
