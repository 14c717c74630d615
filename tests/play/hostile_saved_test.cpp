// Saved progress damaged by hand or by a bad disk: the game starts with its defaults and a log
// line, and a record it cannot read is moved aside once instead of being read at every start.
#include <gtest/gtest.h>

#include <climits>

#include "LevelHarness.h"
#include "app/demo/PrefCounter.h"
#include "engine/render/MeshRenderer.h"
#include "game/frontend/inappurchase.h"
#include "game/monetisation/PurchaseStore.h"
#include "game/play/LevelData.h"
#include "game/play/LevelManger.h"
#include "game/play/PrefKeys.h"

namespace sx::test {
namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Counts lines, not occurrences, so a line holding the fragment twice adds one. The tests below
// use it to tell a message logged once from one repeated or absent.
int linesWith(const Log& log, const std::string& fragment) {
  int n = 0;
  for (const auto& l : log.lines()) n += l.text.find(fragment) != std::string::npos;
  return n;
}

// A saved value outside its key's range reads as 0 and is logged; one inside the range comes back
// unchanged. CurrentLevel saved as 12 reads 12, while -1 reads 0.
TEST(HostileSaved, KeysTheGameDoesArithmeticOnReadAsTheirDefaultsOutsideTheirRange) {
  struct Case {
    pref::IntKey key;
    int saved;
    int read;
  } cases[] = {
      {pref::CurrentLevel, INT_MIN, 0}, {pref::CurrentLevel, INT_MAX, 0},   {pref::CurrentLevel, -1, 0},
      {pref::CurrentLevel, 12, 12},     {pref::setTexture, INT_MAX, 0},     {pref::setTexture, INT_MIN, 0},
      {pref::setTexture, 3, 3},         {pref::Complete, INT_MIN, 0},       {pref::Complete, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key.name) + " = " + std::to_string(c.saved));
    Engine engine;
    engine.prefs().setInt(c.key.name, c.saved);
    EXPECT_EQ(pref::get(engine.prefs(), c.key), c.read);
    // Counted after a single get, so one rejected read must log one line and an accepted read
    // none. The expected count comes from comparing read with saved, so a rejected value in the
    // table has to differ from the default it reads as.
    EXPECT_EQ(linesWith(engine.log(), "prefs: saved \"" + std::string(c.key.name) + "\" = " + std::to_string(c.saved)),
              c.read == c.saved ? 0 : 1);
  }
}

// Syntax and depth errors name a column. In the nested case the object is level 1 and its key
// fills columns 1 to 9, so the bracket at column 10 opens level 2 and the one at column 137 opens
// level 129, the first past the limit. The cut text has 13 characters, so its error sits at column
// 14. The value 1e10 parses as a number and fails only as an int, so its reason names the field
// instead.
TEST(HostileSaved, ARecordThatCannotBeReadIsMovedAsideOnceAndRebuilt) {
  struct Case {
    const char* why;
    std::string text;
    std::string reason;
  } cases[] = {
      {"nested 20,000 deep", R"({"Stars":)" + repeat("[", 20000) + repeat("]", 20000) + R"(,"Levels":[true]})",
       "column 137: nested deeper than 128 levels"},
      {"a number beyond a double", R"({"Stars":[1e400],"Levels":[true]})", "column 11: number 1e400 is out of range"},
      {"stars beyond an int", R"({"Stars":[1e10],"Levels":[true]})", "Stars[0]: integer out of range (-2147483648 to 2147483647)"},
      {"a huge unsigned score", R"({"Stars":[0],"Levels":[true],"highScore":18446744073709551615})",
       "highScore: integer out of range (-2147483648 to 2147483647)"},
      {"cut", R"({"Stars":[0,0)", "column 14: syntax error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Engine engine;
    engine.prefs().setString("LevelData", c.text);
    // The failed load itself moves the text to the second key. Both keys are checked before the
    // manager below wakes, because that writes LevelData again.
    EXPECT_FALSE(LevelData::load(engine.prefs(), "LevelData"));
    EXPECT_EQ(engine.prefs().getString("LevelData.damaged"), c.text) << "kept for a look";
    EXPECT_FALSE(engine.prefs().has("LevelData")) << "not read again at the next start";
    EXPECT_EQ(linesWith(engine.log(), "prefs: saved \"LevelData\" cannot be used (" + c.reason), 1)
        << (engine.log().lines().empty() ? "" : engine.log().lines().back().text);

    LevelManger* m = nullptr;
    {
      GameObject* go = engine.createObject("LevelManager");
      // The object is inactive while TotalLevels is set, so the component wakes knowing it has
      // three levels and sizes the record by that.
      go->setActive(false);
      m = go->addComponent<LevelManger>();
      m->TotalLevels = 3;
      go->setActive(true);
    }
    EXPECT_EQ(m->Levels, (std::vector<bool>{true, false, false})) << "the record is rebuilt from nothing";
    // This load can succeed only if waking the manager stored a valid record under the key emptied
    // above, with one star entry per level.
    auto rebuilt = LevelData::load(engine.prefs(), "LevelData");
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->Stars, (std::vector<int>{0, 0, 0}));
  }
}

TEST(HostileSaved, TheDemoCounterStopsAtTheEndOfTheIntRange) {
  struct Case {
    int saved;
    int add;
    int after;
  } cases[] = {{INT_MAX, 1, INT_MAX}, {INT_MAX - 1, 1, INT_MAX}, {INT_MIN, -1, INT_MIN}, {5, 1, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    Engine engine;
    engine.prefs().setInt("DemoPresses", c.saved);
    GameObject* go = engine.createObject("Counter");
    go->setActive(false);
    auto* counter = go->addComponent<PrefCounter>();
    go->setActive(true);
    counter->Add(c.add);
    EXPECT_EQ(engine.prefs().getInt("DemoPresses"), c.after);
    // A log line is expected only when the count could not move: INT_MAX plus 1 stays put and is
    // logged, while INT_MAX - 1 plus 1 lands on the limit silently.
    EXPECT_EQ(linesWith(engine.log(), "cannot change by"), c.saved == c.after ? 1 : 0);
  }
}

// The store can hold more coins than an int, and the shop's int balance is clamped. With the 1000
// added, INT_MAX - 1001 ends one below the limit, INT_MAX - 1000 lands exactly on it, and INT_MAX
// - 999 would pass it by one. The 5LL makes that product a long long, since it would overflow as
// an int.
TEST(HostileSaved, AVideoRewardOnASavedBalanceNearTheIntLimitShowsTheLimit) {
  struct Case {
    long long saved;  // coins in the store
    int shown;        // the shop's balance after the video's 1000
  } cases[] = {{INT_MAX - 999, INT_MAX}, {INT_MAX - 1000, INT_MAX}, {INT_MAX, INT_MAX}, {5LL * INT_MAX, INT_MAX},
               {INT_MAX - 1001, INT_MAX - 1}, {5, 1005}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    Engine engine;
    engine.prefs().increaseFunds("coins", c.saved);
    GameObject* go = engine.createObject("Shop");
    auto* shop = go->addComponent<inappurchase>();
    engine.step(1.0f / 60);  // shows the saved balance
    shop->ifVideoWatched();
    EXPECT_EQ(shop->scorecount, c.shown);
    EXPECT_EQ(store::getFunds(engine, "coins"), c.shown) << "the store's count, read as the shop reads it";
  }
}

}  // namespace
}  // namespace sx::test
