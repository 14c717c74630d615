// The game's own content: from launch through the menus into a level of the jungle set.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Screens.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/gameStartPoint.h"
#include "game/play/LevelData.h"
#include "game/play/LevelManger.h"
#include "platform/AdMediation.h"

namespace sx::test {
namespace {

// Runs the game's real content headless and plays it as a user would, from the consent screen to a
// jungle level. A Game is one launch with a fresh data folder, so saved preferences never pass
// from one Game to the next. Tests load a scene, press objects through click or tapOn, which both
// run two frames afterwards, and then read the active scene, the preferences, the log or the UI
// tree. Waits for a scene change are loops with a frame limit, followed by an assertion that the
// change came.
struct Game {
  Game() {
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    c.dataDir = data.path;
    engine = std::make_unique<Engine>(c);
    engine->addModule<UISystem>(*engine);
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine->step(frame);
  }
  bool click(const std::string& path) {
    bool ok = UISystem::of(*engine).clickPath(path);
    step(2);
    return ok;
  }
  // Must stay declared before engine: members are destroyed in reverse order, so the folder is
  // removed only after the engine that uses it is gone. The constructor also reads data.path while
  // building the engine.
  DataDir data;
  std::unique_ptr<Engine> engine;
};

// A player's tap on the middle of an object; true when it pressed a button.
bool tapOn(Game& g, const std::string& path) {
  GameObject* go = g.engine->find(path);
  if (!go) return false;
  Rect r = uiRectOf(*go);
  // Clicks a point on the screen, not a named object, so what lies on top there decides who gets
  // it. A rect at x 100 with width 80 is hit at x 140.
  bool pressed = UISystem::of(*g.engine).click({r.x + r.width / 2, r.y + r.height / 2});
  g.step(2);
  return pressed;
}

TEST(Road, TheJungleButtonIsUnderItsLockUntilTheSetIsOpen) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open);
    Game g;
    if (open) g.engine->prefs().setInt("jungleLock", 1);
    std::string err;
    ASSERT_TRUE(g.engine->loadSceneNow("MainMenu", &err)) << err;
    g.step();
    // The result is ignored, so the test goes on whether or not this panel was open.
    g.click("Canvas/Daily/Panel/Close");
    ASSERT_TRUE(g.click("Canvas/Main/Shop"));
    EXPECT_EQ(tapOn(g, "Canvas/Shop/Jungle"), open);
    EXPECT_EQ(g.engine->activeSceneName(), open ? "LevelSelection-jungle" : "MainMenu");
  }
}

TEST(Road, EveryScreenOfTheBuildLoadsAndRuns) {
  for (const char* scene : {"Consent", "Start", "MainMenu", "LevelSelection-city", "LevelSelection-jungle", "Loading", "jungle"}) {
    SCOPED_TRACE(scene);
    Game g;
    std::string err;
    ASSERT_TRUE(g.engine->loadSceneNow(scene, &err)) << err;
    g.step(5);
    EXPECT_TRUE(g.engine->fatalError().empty()) << g.engine->fatalError();
    for (const LogLine& l : g.engine->log().lines())
      EXPECT_EQ(l.text.find("Please assign"), std::string::npos) << l.text;
  }
}

TEST(Road, FromTheConsentScreenIntoTheFirstJungleLevel) {
  Game g;
  std::string err;
  ASSERT_TRUE(g.engine->loadSceneNow(g.engine->buildList().front(), &err)) << err;
  EXPECT_EQ(g.engine->activeSceneName(), "Consent");
  ASSERT_TRUE(g.click("Canvas/Consent/Dialog/Panel/Accept"));
  // The scene changes some frames after the click. The loop ends as soon as it does, or after 150
  // frames, and the assertion below tells the two apart.
  for (int i = 0; i < 150 && g.engine->activeSceneName() == "Consent"; ++i) g.step();
  ASSERT_EQ(g.engine->activeSceneName(), "Start");
  ASSERT_TRUE(g.click("Canvas/Policy/Panel/Agree"));
  g.engine->prefs().setInt("jungleLock", 1);  // as the city's fifth level leaves it
  ASSERT_TRUE(g.click("Canvas/StartButton"));
  ASSERT_EQ(g.engine->activeSceneName(), "MainMenu");
  g.click("Canvas/Daily/Panel/Close");
  ASSERT_TRUE(g.click("Canvas/Main/Shop"));
  ASSERT_TRUE(tapOn(g, "Canvas/Shop/Jungle"));
  ASSERT_EQ(g.engine->activeSceneName(), "LevelSelection-jungle");
  EXPECT_EQ(g.engine->prefs().getString("sceneIndex"), "jungle");
  ASSERT_TRUE(g.click("Canvas/Path/Top/1"));
  EXPECT_EQ(g.engine->prefs().getInt("CurrentLevel"), 1);
  ASSERT_EQ(g.engine->activeSceneName(), "Loading");
  for (int i = 0; i < 90 && g.engine->activeSceneName() == "Loading"; ++i) g.step();
  EXPECT_EQ(g.engine->activeSceneName(), "jungle");
  EXPECT_TRUE(g.engine->fatalError().empty()) << g.engine->fatalError();
}

// HOME and "Reset progress" on the first visit and on later ones, whose own level manager
// removes itself at once in favour of the shared one.
TEST(Road, HomeAndAConfirmedResetWorkOnEveryVisitToTheLevelSelection) {
  Game g;
  std::string err;
  auto visit = [&] {
    ASSERT_TRUE(g.engine->loadSceneNow("LevelSelection-city", &err)) << err;
    g.step(2);
  };
  // Reads the saved record, not the buttons. Levels count from 1 and the list from 0, so level 2
  // is Levels[1]. A missing record or a list that is too short counts as locked, and those checks
  // must come before the indexing.
  auto unlocked = [&](int level) {
    auto record = LevelData::load(g.engine->prefs(), "LevelData");
    return record && int(record->Levels.size()) >= level && record->Levels[size_t(level - 1)];
  };
  visit();
  ASSERT_TRUE(g.click("Canvas/TopBar/Home")) << "first visit";
  EXPECT_EQ(g.engine->activeSceneName(), "MainMenu");
  visit();
  // Level 1 won: Next on its success panel records it and the selection opens again.
  g.engine->prefs().setInt("Complete", 1);
  ASSERT_TRUE(LevelManger::ins);
  LevelManger::ins->LevelCompleted(3);
  g.step(2);
  ASSERT_EQ(g.engine->activeSceneName(), "LevelSelection-city");
  ASSERT_TRUE(unlocked(2));
  for (const char* when : {"after a won level", "chosen again"}) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(g.click("Canvas/TopBar/Home"));
    EXPECT_EQ(g.engine->activeSceneName(), "MainMenu");
    visit();
  }
  // The reset asks first; keeping changes nothing.
  ASSERT_TRUE(g.click("Canvas/Reset"));
  // Looked up only after Reset is clicked, because find sees active objects only. The pointer is
  // kept so that the panel can still be checked once it is hidden.
  GameObject* confirm = g.engine->find("Canvas/ResetConfirm");
  ASSERT_TRUE(confirm);
  EXPECT_TRUE(confirm->activeInHierarchy());
  EXPECT_TRUE(unlocked(2));
  ASSERT_TRUE(g.click("Canvas/ResetConfirm/Panel/No"));
  EXPECT_FALSE(confirm->activeInHierarchy());
  EXPECT_TRUE(unlocked(2));
  ASSERT_TRUE(g.click("Canvas/Reset"));
  ASSERT_TRUE(g.click("Canvas/ResetConfirm/Panel/Yes"));
  EXPECT_FALSE(unlocked(2));
  EXPECT_TRUE(unlocked(1));
  EXPECT_EQ(g.engine->activeSceneName(), "LevelSelection-city");
  for (const LogLine& l : g.engine->log().lines()) EXPECT_EQ(l.text.find("is missing"), std::string::npos) << l.text;
}

// 28 levels, ten to a page: the pages turn with the arrows and every button shows its number.
TEST(Road, TheLevelSelectionShowsItsLevelsAPageAtATime) {
  Game g;
  std::string err;
  ASSERT_TRUE(g.engine->loadSceneNow("LevelSelection-city", &err)) << err;
  g.step(2);
  // Collects the numbers of the visible level buttons, taken from their object names, so every
  // active child of the two rows must be named with a number or std::stoi throws. The result is
  // sorted because a page is split over two rows.
  auto shown = [&] {
    std::vector<int> levels;
    for (const char* row : {"Canvas/Path/Top", "Canvas/Path/Bottom"})
      for (Transform* t : g.engine->find(row)->transform()->children())
        if (t->gameObject()->activeInHierarchy()) levels.push_back(std::stoi(t->gameObject()->name));
    std::sort(levels.begin(), levels.end());
    return levels;
  };
  auto range = [](int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
  };
  EXPECT_EQ(shown(), range(1, 10));
  // find skips inactive objects, so a null result means that the arrow is not showing.
  EXPECT_FALSE(g.engine->find("Canvas/Previous"));
  ASSERT_TRUE(g.click("Canvas/Next"));
  EXPECT_EQ(shown(), range(11, 20));
  ASSERT_TRUE(g.click("Canvas/Next"));
  EXPECT_EQ(shown(), range(21, 28));
  EXPECT_FALSE(g.engine->find("Canvas/Next")) << "no page after the last";
  GameObject* locked = g.engine->find("Canvas/Path/Top/21");
  ASSERT_TRUE(locked);
  EXPECT_TRUE(g.engine->find("Canvas/Path/Top/21/Number")) << "a locked level shows its number";
  EXPECT_TRUE(g.engine->find("Canvas/Path/Top/21/Lock"));
  ASSERT_TRUE(g.click("Canvas/Previous"));
  EXPECT_EQ(shown(), range(11, 20));
}

// The publisher's timed interstitial comes up on the start screen under a finger pressing
// START: the press starts nothing and closes nothing; a press that begins later on Close does.
TEST(Road, AFingerOnStartAsAnInterstitialAppearsStartsNothingAndClosesNothing) {
  auto toStart = [](Game& g) {
    std::string err;
    ASSERT_TRUE(g.engine->loadSceneNow("Consent", &err)) << err;
    ASSERT_TRUE(g.click("Canvas/Consent/Dialog/Panel/Accept"));
    for (int i = 0; i < 200 && g.engine->activeSceneName() != "Start"; ++i) g.step();
    ASSERT_EQ(g.engine->activeSceneName(), "Start");
    ASSERT_TRUE(g.click("Canvas/Policy/Panel/Agree"));
  };
  auto up = [](Game& g) { return AdOverlay::of(*g.engine).showing() == AdOverlay::Kind::Interstitial; };
  // A first run finds the frame the interstitial comes up in; the run repeats exactly.
  long long appears = 0;
  {
    Game g;
    toStart(g);
    for (int i = 0; i < 60 * 40 && !up(g); ++i) g.step();
    ASSERT_TRUE(up(g)) << "no timed interstitial";
    // Read after the step that brought it up, so it is the number of that very frame. The second
    // run stops one short of it: with appears at 900, the loop there ends at 899.
    appears = g.engine->time().frameCount();
  }
  Game g;
  toStart(g);
  while (g.engine->time().frameCount() + 1 < appears) g.step();
  ASSERT_FALSE(up(g));
  GameObject* start = g.engine->find("Canvas/StartButton");
  ASSERT_TRUE(start);
  const Vector2 finger = uiRectOf(*start).center();
  // Within this function the name frame now means a frame number and hides the step length of the
  // same name; Game::step still uses the step length.
  long long frame = 0;
  g.engine->addInputSource([&](Engine& e) {
    frame = e.time().frameCount() + 1;  // the frame being made
    if (frame == appears) e.input().touchDown(1, finger);
    if (frame == appears + 10) e.input().touchUp(1, finger);
  });
  // Eleven frames cover the whole press: the first is the frame numbered appears, with the finger
  // going down, and the eleventh is appears + 10, with the finger going up.
  g.step(11);
  ASSERT_TRUE(up(g)) << "it came up in the same frame as the finger";
  // Gives a delayed scene change or close time to show, had the press caused one.
  g.step(200);
  EXPECT_EQ(g.engine->activeSceneName(), "Start") << "START was not pressed";
  EXPECT_TRUE(up(g)) << "nor was the interstitial closed";
  EXPECT_TRUE(UISystem::of(*g.engine).tap(uiRectOf(*g.engine->find("AdOverlay/Close")).center())) << "a new press closes it";
  g.step(2);
  EXPECT_FALSE(up(g));
}

// The sound toggle is one picture that says its state, on and off.
TEST(Road, TheSoundToggleShowsOnePictureForItsState) {
  Game g;
  std::string err;
  ASSERT_TRUE(g.engine->loadSceneNow("MainMenu", &err)) << err;
  g.step();
  g.click("Canvas/Daily/Panel/Close");
  // Lists the sprites of the images that are both enabled and active. Comparing with a list of one
  // name fails if the other picture is drawn as well, not only if the wrong one is.
  auto pictures = [&] {
    std::vector<Image*> images;
    g.engine->find("Canvas/Main/Sound")->getComponentsInChildren(images);
    std::vector<std::string> names;
    for (Image* i : images)
      if (i->enabled() && i->gameObject()->activeInHierarchy()) names.push_back(i->sprite);
    return names;
  };
  EXPECT_EQ(pictures(), std::vector<std::string>{"sound_on"});
  ASSERT_TRUE(g.click("Canvas/Main/Sound"));
  EXPECT_EQ(pictures(), std::vector<std::string>{"sound_off"});
  ASSERT_TRUE(g.click("Canvas/Main/Sound"));
  EXPECT_EQ(pictures(), std::vector<std::string>{"sound_on"});
}

}  // namespace
}  // namespace sx::test
