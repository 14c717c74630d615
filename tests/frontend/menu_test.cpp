// The main menu and its panel switcher, driven as a player drives them.
#include <gtest/gtest.h>

#include "Screens.h"
#include "engine/audio/AudioListener.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/gameStartPoint.h"
#include "game/play/PrefKeys.h"
#include "platform/AdMediation.h"
#include "platform/AndroidActivity.h"
#include "platform/Screen.h"
#include "platform/UrlOpener.h"

namespace sx::test {
namespace {

// The loaded scene must have a MainMenu on an object named "Menu". The reference belongs to that
// scene, so ask again after a reload, as the tests below do.
MainMenu& menuOf(Screens& s) {
  auto* m = s.get<MainMenu>("Menu");
  EXPECT_TRUE(m);
  return *m;
}

// Returns a copy of the name, so the result stays usable after a handler or a scene change
// replaces the image.
std::string spriteOf(Screens& s, const std::string& path) { return s.get<Image>(path)->sprite; }

// Both stores are given values the menu must change, and before the load, because the creation
// steps run during it. No frame is stepped, so what is checked here was done by loading alone.
TEST(MainMenu, CreationResetsQuickPlayUnpausesAndStartsAdvertising) {
  Screens s("Empty");
  s.prefs().setInt("demo", 1);
  s.engine->time().setTimeScale(0);  // a paused level was left through its home button
  s.load("MainMenu");
  MainMenu& m = menuOf(s);
  EXPECT_TRUE(m.initialised());
  EXPECT_EQ(MainMenu::instance.get(), &m);
  EXPECT_EQ(s.prefs().getInt("demo"), 0);
  EXPECT_EQ(s.engine->time().timeScale(), 1);
  EXPECT_EQ(Screen::of(*s.engine).orientation, ScreenOrientation::LandscapeLeft);
  EXPECT_TRUE(AdMediation::of(*s.engine).initialized());
  EXPECT_TRUE(AdMediation::of(*s.engine).consent());
  EXPECT_EQ(m.start.get(), s.get<gameStartPoint>("Switcher"));
}

// "demo" is set to 1 after the first menu has reset it. If the second menu ran the creation steps
// too, it would go back to 0.
TEST(MainMenu, OfTwoMenusOnlyTheFirstRunsTheCreationSteps) {
  Screens s("MainMenu");
  MainMenu& first = menuOf(s);
  s.prefs().setInt("demo", 1);
  // MainPanel is the one reference wired here, which is enough for ExitWindow to hide the main
  // panel at the end.
  auto added = s.add(R"({"objects": [{"name": "SecondMenu", "components": [{"type": "MainMenu", "MainPanel": "Canvas/Main"}]}]})");
  auto* second = added[0]->getComponent<MainMenu>();
  EXPECT_FALSE(second->initialised());
  EXPECT_EQ(MainMenu::instance.get(), &first);
  EXPECT_FALSE(second->start) << "the second never looked up the switcher";
  EXPECT_EQ(s.prefs().getInt("demo"), 1) << "the second did not store \"demo\" again";
  // Its handlers still work.
  second->ExitWindow();
  EXPECT_FALSE(s.on("Canvas/Main"));
}

// If the instance still referred to the old menu, the new one would count as a second menu and
// skip its creation steps.
TEST(MainMenu, AReloadedMenuSceneIsInitialisedAgain) {
  Screens s("MainMenu");
  // Kept for comparing addresses; the object must not be used once the scene has been replaced.
  MainMenu* before = &menuOf(s);
  // The change takes place during the next step, not in this call.
  s.engine->loadScene("MainMenu");
  s.step();
  MainMenu& after = menuOf(s);
  EXPECT_NE(&after, before);
  EXPECT_TRUE(after.initialised()) << "the old menu went with its scene";
  EXPECT_EQ(MainMenu::instance.get(), &after);
}

TEST(MainMenu, TheBackKeyOpensTheRatingDialogAndPressingItAgainChangesNothing) {
  Screens s("MainMenu");
  s.step();
  s.press(KeyCode::Escape);
  // Two frames: the key goes down in the first and up in the second, and the release is what opens
  // the dialog.
  s.step(2);
  EXPECT_TRUE(s.on("Canvas/Rate"));
  EXPECT_FALSE(s.on("Canvas/Main"));
  EXPECT_FALSE(s.on("Canvas/Exit"));
  s.press(KeyCode::Escape);
  s.step(2);
  EXPECT_TRUE(s.on("Canvas/Rate"));
  EXPECT_FALSE(s.on("Canvas/Main"));
  EXPECT_FALSE(s.on("Canvas/Exit"));
  // From the rating dialog "later" leads to the exit dialog.
  menuOf(s).Ratelater();
  EXPECT_TRUE(s.on("Canvas/Exit"));
  EXPECT_FALSE(s.on("Canvas/Rate"));
}

// The hook sets the key directly in each frame. press() would not do here, since it lets go after
// a single frame.
TEST(MainMenu, TheBackKeyCountsWhenItIsLetGoNotWhileItIsHeld) {
  Screens s("MainMenu");
  s.step();
  s.inputHook = [](Input& in) { in.setKey(KeyCode::Escape, true); };
  s.step(5);
  EXPECT_FALSE(s.on("Canvas/Rate")) << "held, not yet released";
  s.inputHook = [](Input& in) { in.setKey(KeyCode::Escape, false); };
  // One frame is enough, as this is the frame in which the key changes from down to up.
  s.step();
  EXPECT_TRUE(s.on("Canvas/Rate"));
}

// "Started" separates the two saves: the first stores 1 and opens the shop, and the second finds
// it set and returns to the main panel.
TEST(MainMenu, SavingTheNameOpensTheShopOnlyTheFirstTime) {
  Screens s("MainMenu");
  s.step();
  MainMenu& m = menuOf(s);
  m.ChangeName();
  EXPECT_TRUE(s.on("Canvas/Name"));
  EXPECT_EQ(s.get<InputField>("Canvas/Name/Field")->text(), "") << "nothing stored yet";
  s.get<InputField>("Canvas/Name/Field")->setText("Rexy");
  m.SaveName();
  EXPECT_EQ(s.prefs().getString("PlayerName"), "Rexy");
  EXPECT_EQ(s.get<Text>("Canvas/Shop/Name")->text, "Rexy");
  EXPECT_EQ(s.prefs().getInt("Started"), 1);
  EXPECT_FALSE(s.on("Canvas/Name"));
  EXPECT_TRUE(s.on("Canvas/Shop")) << "the first name leads into the shop";
  EXPECT_FALSE(s.on("Canvas/Main"));

  // Closes the shop first, so that finding it off after the second save means that the save did
  // not open it.
  s.get<gameStartPoint>("Switcher")->gotoMainMenu();
  m.ChangeName();
  EXPECT_EQ(s.get<InputField>("Canvas/Name/Field")->text(), "Rexy") << "the field shows the stored name";
  s.get<InputField>("Canvas/Name/Field")->setText("");
  m.SaveName();
  EXPECT_TRUE(s.prefs().has("PlayerName"));
  // The default "absent" would come back if the key were missing, so an empty result proves that
  // an empty string was stored.
  EXPECT_EQ(s.prefs().getString("PlayerName", "absent"), "") << "an empty name is stored as such";
  EXPECT_FALSE(s.on("Canvas/Name"));
  EXPECT_FALSE(s.on("Canvas/Shop")) << "the second save only closes the panel";
  EXPECT_TRUE(s.on("Canvas/Main"));
}

// Runs three handlers with and without the purchase. Each combination gets its own Screens, so the
// list of shown interstitials starts empty and a count of 0 or 1 belongs to that one handler.
TEST(MainMenu, TheMenusInterstitialsHonourTheRemoveAdsPurchaseButThePanelsStillChange) {
  struct Case {
    const char* handler;
    void (MainMenu::*op)();
    int slot;
    const char* shown;  // panel on afterwards
  };
  const Case cases[] = {
      {"Ads", &MainMenu::Ads, 0, "Canvas/Main"},
      {"ExitNo", &MainMenu::ExitNo, 0, "Canvas/Main"},
      {"Ratelater", &MainMenu::Ratelater, 4, "Canvas/Exit"},
  };
  for (bool noAds : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.handler) + (noAds ? " with no_ads" : ""));
      Screens s("MainMenu");
      // Added after the scene has loaded, so a purchase made while the menu is open has to count
      // as well.
      if (noAds) s.prefs().addPurchase("no_ads");
      s.step();
      AdMediation& ads = AdMediation::of(*s.engine);
      (menuOf(s).*c.op)();
      EXPECT_EQ(ads.shownAt(c.slot), noAds ? 0 : 1);
      // The total is checked beside the slot: together they rule out an extra interstitial in some
      // other slot.
      EXPECT_EQ(ads.shownInterstitials().size(), noAds ? 0u : 1u);
      EXPECT_TRUE(s.on(c.shown));
    }
}

// Uses the slot that the table above gives for Ads, without the purchase, so readiness is the sole
// reason for nothing being shown.
TEST(MainMenu, AnInterstitialThatIsNotReadyIsSkipped) {
  Screens s("MainMenu");
  s.step();
  AdMediation& ads = AdMediation::of(*s.engine);
  ads.setInterstitialReady(0, false);
  menuOf(s).Ads();
  EXPECT_TRUE(ads.shownInterstitials().empty());
}

// Volume belongs to the engine and survives a scene change, while the sprite belongs to the scene
// and returns to the layout's. The toggle must therefore go by the volume: after the reload the
// image is the layout's, yet a press turns the sound on.
TEST(MainMenu, TheSoundToggleWorksFromEitherStateAndTheVolumeOutlivesTheScene) {
  Screens s("MainMenu");
  s.step();
  MainMenu& m = menuOf(s);
  EXPECT_EQ(spriteOf(s, "Canvas/Main/Sound"), "layout_sound");
  m.triggerAudio();
  EXPECT_EQ(AudioListener::volume(*s.engine), 0);
  EXPECT_EQ(spriteOf(s, "Canvas/Main/Sound"), "sound_off");

  s.engine->loadScene("MainMenu");  // back from a level
  s.step();
  EXPECT_EQ(AudioListener::volume(*s.engine), 0) << "still off";
  EXPECT_EQ(spriteOf(s, "Canvas/Main/Sound"), "layout_sound") << "the layout's image until the toggle is pressed";
  menuOf(s).triggerAudio();
  EXPECT_EQ(AudioListener::volume(*s.engine), 1);
  EXPECT_EQ(spriteOf(s, "Canvas/Main/Sound"), "sound_on");
}

// Starts from 9, a value that no handler stores; otherwise storing 0 for the first character could
// not be told from storing nothing.
TEST(MainMenu, ChoosingACharacterStoresItAndShowsItsPortrait) {
  struct Case {
    void (MainMenu::*op)();
    int stored;
    const char* portrait;
  };
  for (const Case& c : {Case{&MainMenu::ChoosePlayer1, 0, "portrait_rex"}, Case{&MainMenu::ChoosePlayer2, 1, "portrait_roo"},
                        Case{&MainMenu::ChoosePlayer3, 2, "portrait_croc"}}) {
    SCOPED_TRACE(c.portrait);
    Screens s("MainMenu");
    s.prefs().setInt("Player", 9);
    s.step();
    menuOf(s).play();
    EXPECT_TRUE(s.on("Canvas/ChoosePlayer"));
    EXPECT_FALSE(s.on("Canvas/Main"));
    (menuOf(s).*c.op)();
    EXPECT_EQ(s.prefs().getInt("Player"), c.stored);
    EXPECT_EQ(spriteOf(s, "Canvas/ChooseGame/Selected"), c.portrait);
    EXPECT_FALSE(s.on("Canvas/ChoosePlayer"));
    EXPECT_TRUE(s.on("Canvas/ChooseGame"));
  }
}

// With one portrait left, index 2 is out of range. The choice is still stored and the image keeps
// the layout's sprite, so a gap in the layout costs the picture and not the selection.
TEST(MainMenu, PortraitsMissingFromTheLayoutAreLoggedNotRead) {
  Screens s("MainMenu");
  s.step();
  MainMenu& m = menuOf(s);
  m.playerImage.resize(1);
  m.ChoosePlayer3();
  EXPECT_EQ(s.prefs().getInt("Player"), 2);
  EXPECT_EQ(spriteOf(s, "Canvas/ChooseGame/Selected"), "layout_portrait");
  EXPECT_TRUE(s.logged("Please assign the portrait of character 2"));
}

// Skin and character start at 2 so that their reset to 0 shows. The three values are stored at
// once, before the scene changes in the next step, so the loading screen can already read them.
TEST(MainMenu, QuickPlayGoesToTheLoadingScreenAsTheBaseCreature) {
  Screens s("MainMenu");
  s.step();
  s.prefs().setInt("setTexture", 2);
  s.prefs().setInt("Player", 2);
  menuOf(s).playDemo();
  EXPECT_EQ(s.prefs().getInt("demo"), 1);
  EXPECT_EQ(s.prefs().getInt("Player"), 0);
  EXPECT_EQ(s.prefs().getInt("setTexture"), 0);
  s.step();
  EXPECT_EQ(s.scene(), "Loading");
}

TEST(MainMenu, EveryShopEntryOfTheMenuOpensTheShopPanel) {
  struct Case {
    const char* name;
    void (MainMenu::*op)();
  };
  for (const Case& c : {Case{"PlayGame", &MainMenu::PlayGame}, Case{"PlayFreeMode", &MainMenu::PlayFreeMode},
                        Case{"YesToBonus", &MainMenu::YesToBonus}, Case{"NoToBonus", &MainMenu::NoToBonus}}) {
    SCOPED_TRACE(c.name);
    Screens s("MainMenu");
    s.step();
    // Turned on by hand so that closing it can be observed. The two bonus handlers close it, while
    // the other two must leave it alone.
    s.object("Canvas/Bonus")->setActive(true);
    (menuOf(s).*c.op)();
    EXPECT_TRUE(s.on("Canvas/Shop"));
    EXPECT_FALSE(s.on("Canvas/Main"));
    // The expectation is derived from the case's name, so a new handler that closes the bonus
    // panel needs "Bonus" in its name here.
    bool bonusHandler = std::string(c.name).find("Bonus") != std::string::npos;
    EXPECT_EQ(s.on("Canvas/Bonus"), !bonusHandler);
  }
}

// opened() keeps the addresses of the whole test, so a size that stays at 1 shows that the calls
// with an empty address added nothing.
TEST(MainMenu, RatingPrivacyAndExitReachThePlatform) {
  Screens s("MainMenu");
  s.step();
  MainMenu& m = menuOf(s);
  // Hides the main panel first, so that finding it on after RateNow is the work of RateNow.
  m.ExitWindow();
  m.RateNow();
  EXPECT_EQ(UrlOpener::of(*s.engine).opened(), std::vector<std::string>{"https://example.org/rate"});
  EXPECT_TRUE(s.on("Canvas/Main"));
  EXPECT_FALSE(s.on("Canvas/Rate"));

  m.rateUrl.clear();
  m.RateNow();
  EXPECT_EQ(UrlOpener::of(*s.engine).opened().size(), 1u) << "an empty address opens nothing";

  m.MoreGames();
  EXPECT_EQ(UrlOpener::of(*s.engine).opened().size(), 1u) << "no more-games address in this layout";
  m.moreGamesUrl = "https://example.org/games";
  m.MoreGames();
  EXPECT_EQ(UrlOpener::of(*s.engine).opened().back(), "https://example.org/games");

  m.Hide();
  EXPECT_EQ(AndroidActivity::of(*s.engine).count("Hide"), 1);
  EXPECT_TRUE(s.logged("隐私政策"));

  // Checked just before Exityes, so the request can't have come from one of the earlier handlers.
  EXPECT_FALSE(s.engine->quitRequested());
  m.Exityes();
  EXPECT_TRUE(s.engine->quitRequested());
}

// Just the value 1 opens the set: an absent key counts as 0, and 2 leaves the lock in place. The
// value is stored before the menu loads, from the empty scene.
TEST(PanelSwitcher, TheJungleLockShowsUntilTheSetIsUnlocked) {
  struct Case {
    const char* why;
    int stored;  // -1: absent
    bool lockShown;
  };
  for (const Case& c : {Case{"absent", -1, true}, Case{"0", 0, true}, Case{"1", 1, false}, Case{"2", 2, true}}) {
    SCOPED_TRACE(c.why);
    Screens s("Empty");
    if (c.stored >= 0) s.prefs().setInt("jungleLock", c.stored);
    s.load("MainMenu");
    s.step();
    // on() reads the object's own active flag, so the lock can be on while the shop panel above it
    // is off.
    EXPECT_EQ(s.on("Canvas/Shop/JungleLock"), c.lockShown);
    EXPECT_TRUE(s.on("Canvas/Main"));
    EXPECT_FALSE(s.on("Canvas/Shop"));
  }
}

}  // namespace
}  // namespace sx::test
