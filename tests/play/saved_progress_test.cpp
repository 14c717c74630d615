/*
 * Checks what the game keeps between runs: the defaults of its stored keys, the text form of the
 * level record, and how a level manager loads, rebuilds and updates that record. Stored input has
 * to be in place before makeManager runs, because the manager settles its level list while its
 * object is activated. Afterwards the tests compare the manager's own lists with a record loaded
 * again from the store.
 */
#include <gtest/gtest.h>

#include "LevelHarness.h"
#include "game/play/LevelData.h"
#include "game/play/LevelManger.h"
#include "game/play/PrefKeys.h"

namespace sx::test {
namespace {

TEST(SavedProgress, AFreshInstallationReadsEveryKeyAsItsDefault) {
  Engine engine;  // an in-memory store with no keys
  const Prefs& p = engine.prefs();
  struct IntCase {
    pref::IntKey key;
    const char* name;
    int expected;
  };
  // S_Atk, both attack counts and Policy start above zero, so falling back to 0 for an absent key
  // would fail here.
  const IntCase ints[] = {
      {pref::CurrentLevel, "CurrentLevel", 0}, {pref::Complete, "Complete", 0},   {pref::setTexture, "setTexture", 0},
      {pref::jungleLock, "jungleLock", 0},     {pref::currentQuest, "currentQuest", 0}, {pref::S_Atk, "S_Atk", 1},
      {pref::attackCount(0), "AttackCount0", 2}, {pref::attackCount(1), "AttackCount1", 2}, {pref::Started, "Started", 0},
      {pref::demo, "demo", 0},                 {pref::Player, "Player", 0},       {pref::YinSi, "YinSi", 0},
      {pref::Policy, "Policy", 1},
  };
  for (const auto& c : ints) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.key.name, c.name);
    EXPECT_EQ(pref::get(p, c.key), c.expected);
    EXPECT_FALSE(p.has(c.key.name)) << "reading writes nothing";
  }
  EXPECT_EQ(pref::get(p, pref::PlayerName), "");
  EXPECT_EQ(pref::get(p, pref::sceneIndex), "");
  EXPECT_EQ(pref::get(p, pref::LevelRecord), "");
  EXPECT_EQ(pref::LevelRecord.name, "LevelData");
  EXPECT_FALSE(pref::owned(p, "Skin_Green")) << "no skin is owned before it is bought";
  EXPECT_FALSE(LevelData::load(engine.prefs(), "LevelData")) << "no level record";
}

TEST(SavedProgress, TheLevelRecordIsCompactJsonAndComesBackWhole) {
  LevelData fresh({0, 0, 0}, 0, {true, false, false}, false);
  // The whole text is compared, so member order and the absence of spaces count as much as the
  // values.
  EXPECT_EQ(fresh.toText(), R"({"Stars":[0,0,0],"highScore":0,"Levels":[true,false,false],"IsGameStartedFirstTime":false})");

  LevelData played;
  played.setStars({3, 1, 0, 2});
  played.setHighScore(900);
  played.setLevels({true, true, true, false});
  played.setIsGameStartedFirstTime(true);
  auto back = LevelData::fromText(played.toText());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getStars(), played.getStars());
  EXPECT_EQ(back->getHighScore(), 900);
  EXPECT_EQ(back->getLevels(), played.getLevels());
  EXPECT_TRUE(back->getIsGameStartedFirstTime());

  // Through the store and a second opening of the same data folder.
  auto dir = freshDir("record");
  {
    // This block ends the first store's life before another opens the same folder, so the record
    // read below has come through the folder and not from memory.
    Log log;
    Prefs store(log);
    ASSERT_TRUE(store.open(dir));
    played.save(store, "LevelData");
  }
  Log log;
  Prefs reopened(log);
  ASSERT_TRUE(reopened.open(dir));
  auto loaded = LevelData::load(reopened, "LevelData");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->toText(), played.toText());
  std::filesystem::remove_all(dir);
}

TEST(SavedProgress, DamagedRecordTextIsNoRecord) {
  struct Case {
    const char* why;
    const char* text;
    bool isRecord;
  };
  // Both arrays must be there, and Levels must hold booleans. highScore may be missing, but text
  // in its place spoils the record; an unknown member such as coins does not.
  const Case cases[] = {
      {"empty", "", false},
      {"not JSON", "{\"Stars\":[0,0", false},
      {"not an object", "[[0],[true]]", false},
      {"no Levels", R"({"Stars":[0,0],"highScore":0})", false},
      {"no Stars", R"({"Levels":[true,false],"highScore":0})", false},
      {"Stars not an array", R"({"Stars":3,"Levels":[true]})", false},
      {"a level that is not a boolean", R"({"Stars":[0],"Levels":[1]})", false},
      {"a score that is not a number", R"({"Stars":[0],"Levels":[true],"highScore":"high"})", false},
      {"both arrays, nothing else", R"({"Stars":[2],"Levels":[true]})", true},
      {"an extra member", R"({"Stars":[2],"Levels":[true],"IsGameStartedFirstTime":false,"coins":5})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(bool(LevelData::fromText(c.text)), c.isRecord);
  }
}

// A level manager on its own object, as a level-selection scene has one.
LevelManger* makeManager(Engine& engine, int totalLevels) {
  GameObject* go = engine.createObject("LevelManager");
  // The object stays inactive until TotalLevels is set. The manager builds its lists on
  // activation, so setting the count later would leave them at the wrong length.
  go->setActive(false);
  auto* m = go->addComponent<LevelManger>();
  m->TotalLevels = totalLevels;
  go->setActive(true);
  return m;
}

TEST(LevelProgress, AFirstRunOrADamagedOrResetRecordIsRebuilt) {
  // The third text is well formed, but its flag is true: its two unlocked levels must give way to
  // twenty with only the first open.
  const char* before[] = {nullptr, "garbage", R"({"Stars":[3,3],"Levels":[true,true],"IsGameStartedFirstTime":true})"};
  for (const char* text : before) {
    SCOPED_TRACE(text ? text : "no record");
    Engine engine;
    if (text) engine.prefs().setString("LevelData", text);
    LevelManger* m = makeManager(engine, 20);
    std::vector<bool> levels(20, false);
    levels[0] = true;
    EXPECT_EQ(m->Levels, levels);
    EXPECT_EQ(m->Stars, std::vector<int>(20, 0));
    EXPECT_EQ(m->currentLevel, 1);
    auto saved = LevelData::load(engine.prefs(), "LevelData");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Levels, levels);
    EXPECT_FALSE(saved->IsGameStartedFirstTime);
    // ins is static, so the second and third passes also show that the manager of the engine
    // destroyed before has given up its place.
    EXPECT_EQ(LevelManger::ins.get(), m);
  }
}

TEST(LevelProgress, ACompletedLevelUnlocksTheNextAndKeepsItsStars) {
  struct Case {
    int complete;  // stored "Complete"
    std::vector<bool> levels;
    std::vector<int> stars;
  };
  // Three levels, the first two unlocked, level 1 with one star.
  const Case cases[] = {
      {1, {true, true, false}, {3, 0, 0}},   // overwrites the earlier result
      {2, {true, true, true}, {1, 3, 0}},
      {3, {true, true, false}, {1, 0, 3}},   // the last level unlocks nothing
      {0, {true, true, false}, {1, 0, 0}},   // nothing played
      {7, {true, true, false}, {1, 0, 0}},   // outside the set
      {-2, {true, true, false}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.complete);
    Engine engine;
    // The record goes in before the manager exists and Complete after it, so LevelCompleted has to
    // read Complete when called. For 2 it puts the 3 stars at index 1 and opens index 2, giving
    // {1, 3, 0}.
    engine.prefs().setString("LevelData", LevelData({1, 0, 0}, 0, {true, true, false}, false).toText());
    LevelManger* m = makeManager(engine, 3);
    engine.prefs().setInt("Complete", c.complete);
    m->LevelCompleted(3);
    EXPECT_EQ(m->Levels, c.levels);
    EXPECT_EQ(m->Stars, c.stars);
    auto saved = LevelData::load(engine.prefs(), "LevelData");
    ASSERT_TRUE(saved) << "saved at once";
    EXPECT_EQ(saved->Levels, c.levels);
    EXPECT_EQ(saved->Stars, c.stars);
  }
}

TEST(LevelProgress, ASecondManagerLeavesAndTheFirstStaysShared) {
  Engine engine;
  LevelManger* first = makeManager(engine, 5);
  LevelManger* second = makeManager(engine, 5);
  // Taken before the step that destroys the second object: afterwards the Ref tests false, while
  // the plain pointer must no longer be used.
  Ref<GameObject> secondObject = second->gameObject();
  engine.step(frame);
  EXPECT_EQ(LevelManger::ins.get(), first);
  EXPECT_FALSE(secondObject) << "the newcomer removes itself at the end of the frame";
}

}  // namespace
}  // namespace sx::test
