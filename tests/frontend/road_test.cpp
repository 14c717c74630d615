// The game's own content: from launch through the menus into a level of the jungle set.
#include <gtest/gtest.h>

#include "Screens.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/gameStartPoint.h"

namespace sx::test {
namespace {

// Runs the real content with a data folder of its own, so stored values do not carry over from one
// Game to the next.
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
  // Steps two frames after the press so that a scene change requested by the handler is finished
  // when the caller looks. The result is that of the press alone.
  bool click(const std::string& path) {
    bool ok = UISystem::of(*engine).clickPath(path);
    step(2);
    return ok;
  }
  // Declared before the engine, so the engine is destroyed first and the folder it uses is removed
  // afterwards.
  DataDir data;
  std::unique_ptr<Engine> engine;
};

// A player's tap on the middle of an object; true when it pressed a button.
bool tapOn(Game& g, const std::string& path) {
  GameObject* go = g.engine->find(path);
  if (!go) return false;
  Rect r = uiRectOf(*go);
  // Goes by position, so whatever lies on top at that point takes the press. clickPath names its
  // button and would not notice a lock covering it.
  bool pressed = UISystem::of(*g.engine).click({r.x + r.width / 2, r.y + r.height / 2});
  g.step(2);
  return pressed;
}

// The jungle button exists in both runs; what differs is the lock over its middle. With the lock
// the tap presses nothing and the menu stays; without it the level selection opens.
TEST(Road, TheJungleButtonIsUnderItsLockUntilTheSetIsOpen) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open);
    Game g;
    if (open) g.engine->prefs().setInt("jungleLock", 1);
    std::string err;
    ASSERT_TRUE(g.engine->loadSceneNow("MainMenu", &err)) << err;
    g.step();
    // The result is not asserted, so the test goes on whether or not this button could be pressed.
    g.click("Canvas/Daily/Panel/Close");
    ASSERT_TRUE(g.click("Canvas/Main/Shop"));
    EXPECT_EQ(tapOn(g, "Canvas/Shop/Jungle"), open);
    EXPECT_EQ(g.engine->activeSceneName(), open ? "LevelSelection-jungle" : "MainMenu");
  }
}

// A new Game per scene shows that each one can be the first to load. "Please assign" is how
// components report a missing reference, so such a line means that the scene is wired
// incompletely.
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

// Follows the road without jumping to a scene after the first. The ASSERTs stop at the first wrong
// screen, since later paths would not exist there.
TEST(Road, FromTheConsentScreenIntoTheFirstJungleLevel) {
  Game g;
  std::string err;
  ASSERT_TRUE(g.engine->loadSceneNow(g.engine->buildList().front(), &err)) << err;
  EXPECT_EQ(g.engine->activeSceneName(), "Consent");
  ASSERT_TRUE(g.click("Canvas/Consent/Dialog/Panel/Accept"));
  // The screen leaves by itself some frames after the press. The loop ends as soon as it does, and
  // the limit of 150 frames turns a stuck screen into a failure instead of a hang.
  for (int i = 0; i < 150 && g.engine->activeSceneName() == "Consent"; ++i) g.step();
  ASSERT_EQ(g.engine->activeSceneName(), "Start");
  ASSERT_TRUE(g.click("Canvas/Policy/Panel/Agree"));
  // Has to be stored before the start button loads the menu, so that the lock is already off when
  // the shop is opened.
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
  // As with the consent screen, waits a limited number of frames for the loading screen to move on
  // by itself.
  for (int i = 0; i < 90 && g.engine->activeSceneName() == "Loading"; ++i) g.step();
  EXPECT_EQ(g.engine->activeSceneName(), "jungle");
  EXPECT_TRUE(g.engine->fatalError().empty()) << g.engine->fatalError();
}

}  // namespace
}  // namespace sx::test
