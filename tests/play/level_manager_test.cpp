// The level manager and its level buttons, in a level-selection scene of 20 levels.
#include <gtest/gtest.h>

#include "frontend/Screens.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/play/LevelData.h"
#include "game/play/LevelManger.h"
#include "platform/AdMediation.h"

namespace sx::test {
namespace {

// Has to equal the number of levels the city selection scene sets up, since record sizes and the
// last button are checked against it.
constexpr int kLevels = 20;

// Starts in the "Empty" scene so that a test can save a record or a purchase before open() brings
// in the manager that reads them. Passing the same data folder to a second Selection plays the
// part of a later run.
struct Selection {
  // Advertising is up: the menu initialised it earlier in the run.
  explicit Selection(const std::filesystem::path& data = {}) : s("Empty", data) { AdMediation::of(*s.engine).initialize(true); }
  // Opens the level selection and runs its first frame.
  void open() {
    s.load("LevelSelection-city");
    s.step();
  }
  // Buttons are named by their level number and dealt out by parity: 7 is "Canvas/Top/7" and 20 is
  // "Canvas/Bottom/20". Null when the container or the button is missing.
  GameObject* button(int n) const {
    GameObject* parent = s.object(n % 2 == 1 ? "Canvas/Top" : "Canvas/Bottom");
    Transform* t = parent ? parent->transform()->find(std::to_string(n)) : nullptr;
    return t ? t->gameObject() : nullptr;
  }
  // This and the helpers below follow the button pointer unchecked, so the level must have a
  // button; the first-run test asserts that for all twenty.
  bool interactable(int n) const { return button(n)->getComponent<Button>()->interactable; }
  bool child(int n, const char* name) const { return button(n)->transform()->find(name)->gameObject()->activeSelf(); }
  int starsShown(int n) const { return child(n, "Star1") + child(n, "Star2") + child(n, "Star3"); }
  // The shared manager, which can be older than the scene on screen because it survives scene
  // changes. Needs open() to have run once.
  LevelManger& manager() const { return *LevelManger::ins.get(); }
  // Reads the saved record afresh, so tests check what was stored and not what the manager holds
  // in memory.
  std::optional<LevelData> record() const { return LevelData::load(s.prefs(), "LevelData"); }
  // What a level scene's success does: the quest driver reports three stars for "Complete".
  void complete(int level) {
    // LevelCompleted takes the level from this key, so it has to be stored before the call.
    s.prefs().setInt("Complete", level);
    manager().LevelCompleted(3);
    s.step(2);  // the reload, then the new buttons' first frame
  }
  Screens s;
};

TEST(LevelManager, AFirstRunOpensLevelOneOnlyAndMarksIt) {
  Selection sel;
  sel.open();
  auto rec = sel.record();
  ASSERT_TRUE(rec);
  std::vector<bool> levels(kLevels, false);
  levels[0] = true;
  // Index 0 stands for level 1, here and in the star list.
  EXPECT_EQ(rec->Levels, levels);
  EXPECT_EQ(rec->Stars, std::vector<int>(kLevels, 0));
  EXPECT_FALSE(rec->IsGameStartedFirstTime);
  EXPECT_EQ(sel.manager().currentLevel, 1);
  for (int n = 1; n <= kLevels; ++n) {
    SCOPED_TRACE(n);
    // Stops the test here if a button is missing, because the helpers below would follow a null
    // pointer.
    ASSERT_TRUE(sel.button(n)) << "odd levels in the first container, even in the second";
    EXPECT_FLOAT_EQ(sel.button(n)->transform()->localScale().x, 0.7f);
    EXPECT_EQ(sel.interactable(n), n == 1);
    EXPECT_EQ(sel.child(n, "Marker"), n == 1);
    EXPECT_EQ(sel.child(n, "Lock"), n != 1);
    EXPECT_EQ(sel.child(n, "Number"), n == 1);
    EXPECT_EQ(sel.starsShown(n), 0);
  }
  EXPECT_EQ(sel.button(1)->transform()->find("Number")->gameObject()->getComponent<Text>()->text, "1");
}

TEST(LevelManager, CompletingLevelsUnlocksTheNextWhileTheMarkerWaitsForTheNextRun) {
  // Both runs share this folder. The first Selection is destroyed before the second is made, so
  // the second can know the progress only from what was saved.
  DataDir data;
  {
    Selection sel(data.path);
    sel.open();
    sel.complete(1);
    EXPECT_EQ(sel.s.scene(), "LevelSelection-city") << "the active scene is reloaded";
    auto rec = sel.record();
    EXPECT_TRUE(rec->Levels[1]);
    EXPECT_EQ(rec->Stars[0], 3);
    EXPECT_TRUE(sel.interactable(2));
    EXPECT_TRUE(sel.child(1, "Marker")) << "currentLevel is only computed when a manager is created";
    EXPECT_FALSE(sel.child(2, "Marker"));
    EXPECT_EQ(sel.starsShown(1), 3);

    // The shared manager still has currentLevel 1 from its creation. Level 2's three stars
    // therefore reach the record and level 3 opens, but the stars of button 2 stay hidden.
    sel.complete(2);
    EXPECT_EQ(sel.record()->Stars[1], 3);
    EXPECT_TRUE(sel.interactable(3));
    EXPECT_EQ(sel.starsShown(2), 0) << "stars show only up to the level reached at creation";
    sel.s.step();
  }
  // A new manager is created with levels 1 to 3 open, so currentLevel becomes 3 and the stars of
  // levels 1 and 2 both show.
  Selection next(data.path);  // the next run
  next.open();
  EXPECT_EQ(next.manager().currentLevel, 3);
  EXPECT_TRUE(next.child(3, "Marker"));
  EXPECT_EQ(next.starsShown(2), 3);
  EXPECT_EQ(next.starsShown(1), 3);
}

TEST(LevelManager, CompletingLevelThreeAgainAfterFiveRewritesItsStars) {
  Selection sel;
  // Five levels are open. The closing false is the first-start flag; with true the manager would
  // rebuild the record on opening, and this progress would be lost.
  LevelData rec({3, 3, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0,
                {true, true, true, true, true, false, false, false, false, false, false, false, false, false, false, false, false,
                 false, false, false},
                false);
  rec.save(sel.s.prefs(), "LevelData");
  sel.open();
  EXPECT_EQ(sel.manager().currentLevel, 5);
  sel.s.prefs().setInt("Complete", 3);
  // Level 3 is index 2, so its stars go from 3 to 1. The level it opens is index 3, which was open
  // already, and index 5 stays closed because replaying an old level must not move the frontier.
  sel.manager().LevelCompleted(1);
  auto after = sel.record();
  EXPECT_EQ(after->Stars[2], 1) << "overwritten, even by a worse result";
  EXPECT_TRUE(after->Levels[3]);
  EXPECT_FALSE(after->Levels[5]);
  EXPECT_EQ(after->Stars[3], 2);
}

TEST(LevelManager, CompletingTheLastLevelUnlocksNothingAndOutOfRangeLevelsChangeNothing) {
  struct Case {
    int complete;
    std::vector<int> starred;  // levels that get the stars
  };
  // Level 20 is the last; 0 re-opens level 1, which is open anyway; the others name no level.
  for (const Case& c : {Case{kLevels, {kLevels}}, Case{0, {}}, Case{-4, {}}, Case{kLevels + 1, {}}}) {
    SCOPED_TRACE(c.complete);
    Selection sel;
    sel.open();
    sel.s.prefs().setInt("Complete", c.complete);
    sel.manager().LevelCompleted(3);
    auto rec = sel.record();
    // Level 1 is open from the first run, so a count of one means that the completion opened
    // nothing new. For level 20 the next flag would be index 20, past the end of the list, which
    // is why the sizes are checked too.
    int unlocked = 0;
    for (bool b : rec->Levels) unlocked += b;
    EXPECT_EQ(unlocked, 1);
    EXPECT_TRUE(rec->Levels[0]);
    EXPECT_EQ(rec->Levels.size(), size_t(kLevels));
    // The count serves as a membership test: levels named in the case must have three stars, the
    // rest none.
    for (int n = 1; n <= kLevels; ++n) EXPECT_EQ(rec->Stars[size_t(n - 1)], std::count(c.starred.begin(), c.starred.end(), n) ? 3 : 0);
    EXPECT_EQ(rec->Stars.size(), size_t(kLevels));
  }
}

TEST(LevelManager, CompletedRecordsTheLevelReachedAtCreation) {
  Selection sel;
  LevelData rec(std::vector<int>(kLevels, 0), 0, {true, true, true, false, false, false, false, false, false, false, false, false, false,
                                                   false, false, false, false, false, false, false}, false);
  rec.save(sel.s.prefs(), "LevelData");
  sel.open();
  sel.s.prefs().setInt("Complete", 9);  // not read by Completed
  // Three levels are open, so currentLevel is 3: the stars go to index 2 and index 3 opens. Had
  // the stored 9 been used, index 9 would have opened instead.
  sel.manager().Completed(2);
  auto after = sel.record();
  EXPECT_EQ(after->Stars[2], 2);
  EXPECT_TRUE(after->Levels[3]);
  EXPECT_FALSE(after->Levels[9]);
  EXPECT_TRUE(sel.s.logged("3"));
}

TEST(LevelManager, ResetLeavesLevelOneAndTheNextManagerRebuildsTheRecord) {
  Selection sel;
  LevelData played(std::vector<int>(kLevels, 2), 40, std::vector<bool>(kLevels, true), false);
  played.save(sel.s.prefs(), "LevelData");
  sel.open();
  EXPECT_EQ(sel.manager().currentLevel, kLevels);
  sel.manager().Reset();
  // Read before any frame runs, because the reload lets a new manager rebuild the record and clear
  // the first-start flag.
  auto rec = sel.record();
  EXPECT_TRUE(rec->IsGameStartedFirstTime) << "saved so that the next start rebuilds it";
  EXPECT_EQ(rec->Stars, std::vector<int>(kLevels, 0));
  EXPECT_EQ(std::count(rec->Levels.begin(), rec->Levels.end(), true), 1);
  EXPECT_EQ(rec->highScore, 0);
  EXPECT_EQ(sel.manager().currentLevel, 1);
  sel.s.step(2);  // the reload: this scene's new manager reads the record and goes
  EXPECT_FALSE(sel.record()->IsGameStartedFirstTime) << "rebuilt once more";
  EXPECT_TRUE(sel.interactable(1));
  EXPECT_FALSE(sel.interactable(2));
}

TEST(LevelManager, TheFirstManagerStaysSharedAndLaterOnesBuildTheirButtonsAndGo) {
  Selection sel;
  sel.open();
  // The address is kept to tell the first manager from the one that the second visit creates.
  LevelManger* shared = &sel.manager();
  sel.s.load("Empty");
  EXPECT_EQ(LevelManger::ins.get(), shared) << "survives scene changes";
  sel.open();
  EXPECT_EQ(LevelManger::ins.get(), shared);
  // open() has already run a frame, which gives the duplicate time to be removed.
  EXPECT_EQ(sel.s.engine->findObjectsOfType<LevelManger>().size(), 1u) << "the scene's own manager removed itself";
  // The last button exists, so the duplicate built the whole set before it went.
  EXPECT_TRUE(sel.button(kLevels));
}

TEST(LevelButton, PressingSevenStoresItThenOpensTheLoadingScreen) {
  Selection sel;
  sel.open();
  GameObject* b = sel.button(7);
  // Level 7 is still locked on a first run. Calling Play directly does not pass through the lock,
  // which only stops clicks.
  b->getComponent<Levels>()->Play();
  EXPECT_EQ(sel.s.prefs().getInt("CurrentLevel"), 7);
  EXPECT_EQ(sel.s.prefs().getInt("Complete"), 7);
  EXPECT_EQ(AdMediation::of(*sel.s.engine).shownInterstitials(), std::vector<int>{4});
  sel.s.step();
  EXPECT_EQ(sel.s.scene(), "Loading");
}

TEST(LevelButton, ALockedButtonCannotBeClickedButAnOpenOneCan) {
  Selection sel;
  sel.open();
  EXPECT_FALSE(sel.s.click("Canvas/Top/3"));
  // The handler did not run at all, since Play would have stored the level.
  EXPECT_FALSE(sel.s.prefs().has("CurrentLevel"));
  EXPECT_TRUE(sel.s.click("Canvas/Top/1"));
  EXPECT_EQ(sel.s.prefs().getInt("CurrentLevel"), 1);
}

TEST(LevelButton, ANameThatIsNoLevelOfTheSetIsLoggedAndDoesNothing) {
  // Covers text that is no number, a number with a trailing letter, the values just outside 1 to
  // 20, a negative one and one too large for an int.
  for (const char* name : {"seven", "", "7a", "0", "21", "-1", "99999999999"}) {
    SCOPED_TRACE(name);
    Selection sel;
    sel.open();
    GameObject* b = sel.button(7);
    // Renamed only after the scene has built its buttons, and through a kept pointer, because
    // button(7) looks up by name and would no longer find it.
    b->name = name;
    b->getComponent<Levels>()->Play();
    b->getComponent<Levels>()->InitializeLevel();
    EXPECT_FALSE(sel.s.prefs().has("CurrentLevel"));
    EXPECT_TRUE(sel.s.logged("level button \"" + std::string(name) + "\""));
    sel.s.step();
    EXPECT_EQ(sel.s.scene(), "LevelSelection-city");
  }
}

TEST(LevelManager, NoAdsSilencesTheLevelScreensInterstitials) {
  for (bool noAds : {false, true}) {
    SCOPED_TRACE(noAds);
    Selection sel;
    // Bought before the selection opens, so the purchase is in place for every call that could
    // show an ad.
    if (noAds) sel.s.prefs().addPurchase("no_ads");
    sel.open();
    sel.manager().MainMenu();
    // No frame runs after MainMenu(), so the selection screen and its button are still there. The
    // expected list also fixes the order: 1 from MainMenu, then 4 from Play.
    sel.button(1)->getComponent<Levels>()->Play();
    AdMediation& ads = AdMediation::of(*sel.s.engine);
    EXPECT_EQ(ads.shownInterstitials(), noAds ? std::vector<int>{} : (std::vector<int>{1, 4}));
  }
}

TEST(LevelManager, ARecordForFewerLevelsGrowsToTheSetKeepingItsProgress) {
  Selection sel;
  // Two levels with both open, against a set of twenty: the old entries must keep their places and
  // the eighteen new ones start closed.
  LevelData old({3, 1}, 0, {true, true}, false);
  old.save(sel.s.prefs(), "LevelData");
  sel.open();
  auto rec = sel.record();
  // Asserted because the lines below index into both lists.
  ASSERT_EQ(rec->Levels.size(), size_t(kLevels));
  ASSERT_EQ(rec->Stars.size(), size_t(kLevels));
  EXPECT_EQ(rec->Stars[0], 3);
  EXPECT_TRUE(rec->Levels[1]);
  EXPECT_FALSE(rec->Levels[2]);
  EXPECT_TRUE(sel.interactable(2));
  EXPECT_FALSE(sel.interactable(kLevels));
  EXPECT_TRUE(sel.s.logged("holds 2 levels"));
}

}  // namespace
}  // namespace sx::test

namespace sx::test {
namespace {

TEST(LevelManager, EachLevelSetKeepsItsOwnRecordAndManager) {
  Screens s("LevelSelection-city");
  s.step();
  LevelManger* city = LevelManger::ins.get();
  ASSERT_TRUE(city);
  // "Complete" is one key for all sets; the record it changes is that of the manager that is
  // called.
  s.prefs().setInt("Complete", 1);
  city->LevelCompleted(3);
  s.step(2);
  EXPECT_EQ(LevelManger::ins.get(), city) << "a later visit of the same set keeps the shared manager";

  // A different fileName marks another level set. This manager replaces the shared one, whereas a
  // second city manager would have removed itself.
  s.add(R"({"objects": [{"name": "JungleManager", "components": [{"type": "LevelManger", "TotalLevels": 3, "fileName": "LevelData-jungle"}]}]})");
  s.step();
  LevelManger* jungle = LevelManger::ins.get();
  ASSERT_TRUE(jungle);
  // The city manager is gone by now, so its pointer is only compared and must not be followed.
  EXPECT_NE(jungle, city);
  EXPECT_EQ(jungle->TotalLevels, 3);
  EXPECT_EQ(s.engine->findObjectsOfType<LevelManger>().size(), 1u);
  // Level 2 is closed here although the city has opened its own, so nothing leaks from one record
  // into the other.
  EXPECT_EQ(LevelData::load(s.prefs(), "LevelData-jungle")->Levels, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(LevelData::load(s.prefs(), "LevelData")->Levels[1]) << "the city's progress is untouched";
  EXPECT_EQ(LevelData::load(s.prefs(), "LevelData")->Levels.size(), 20u);
}

}  // namespace
}  // namespace sx::test
