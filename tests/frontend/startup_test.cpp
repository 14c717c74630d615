// Consent, privacy, the start button's pulse, the loading screen and the display turners.
#include <gtest/gtest.h>

#include <set>

#include "Screens.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/MyStartGame.h"
#include "game/frontend/RotateCameraAround.h"
#include "game/frontend/RotateObjectWithSwipe.h"
#include "game/frontend/YinSi.h"
#include "game/frontend/loading.h"
#include "game/frontend/privacy.h"
#include "platform/UrlOpener.h"

namespace sx::test {
namespace {

// Refusing leaves the dialog, the scene and the saved data alone. Accepting stores 1 and opens the
// next scene two seconds later.
TEST(Consent, TheFirstLaunchWaitsForConsentAndRefusingChangesNothing) {
  DataDir data;
  Screens s("Consent", data.path);
  EXPECT_TRUE(s.on("Consent/Dialog"));
  s.simulate(1);
  s.get<YinSi>("Consent")->Refuse();
  // Longer than the two second wait, so a countdown wrongly begun by Refuse would show here.
  s.simulate(5);
  EXPECT_EQ(s.scene(), "Consent");
  EXPECT_TRUE(s.on("Consent/Dialog"));
  EXPECT_FALSE(s.prefs().has("YinSi"));

  s.get<YinSi>("Consent")->Accept();
  EXPECT_FALSE(s.on("Consent/Dialog"));
  EXPECT_EQ(s.prefs().getInt("YinSi"), 1);
  double t = s.secondsUntil([&] { return s.scene() != "Consent"; });
  // A scene can only change on a frame, hence the tolerance of two frames.
  EXPECT_NEAR(t, 2.0, 2 * frame);
  EXPECT_EQ(s.scene(), "Start") << "build position 1";
}

TEST(Consent, TheSecondLaunchShowsNoDialogAndMovesOnTwoSecondsLater) {
  DataDir data;
  { Screens first("Consent", data.path); first.get<YinSi>("Consent")->Accept(); first.step(); }
  // The launch above has ended, so the stored answer is all this one knows of it.
  Screens s("Consent", data.path);
  EXPECT_FALSE(s.on("Consent/Dialog"));
  double t = s.secondsUntil([&] { return s.scene() != "Consent"; });
  EXPECT_NEAR(t, 2.0, 2 * frame);
  EXPECT_EQ(s.scene(), "Start");
}

TEST(Consent, ConsentPressedTwiceOpensTheNextSceneOnce) {
  Screens s("Consent");
  YinSi* consent = s.get<YinSi>("Consent");
  consent->Accept();
  s.simulate(0.5);
  // Half a second after the first call, so a second countdown of its own would end half a second
  // after Start opened.
  consent->Accept();
  EXPECT_EQ(s.secondsUntil([&] { return s.scene() == "Start"; }) >= 0, true);
  // The object's address stands for this loading of the scene. Three more seconds cover the moment
  // when a second opening would have replaced it.
  GameObject* startButton = s.object("StartButton");
  s.simulate(3);
  EXPECT_EQ(s.object("StartButton"), startButton) << "the second call went with the consent screen";
}

TEST(Consent, TheScreenUnpausesAndLeadsOnWithoutThePublisherLayer) {
  Screens s("Empty");
  // The pause is set before the consent scene loads, so the scene itself has to bring the time
  // scale back to 1.
  s.engine->time().setTimeScale(0);
  s.load("Consent");
  s.step();
  EXPECT_EQ(s.engine->time().timeScale(), 1);
  // Holds whether or not a type of that name is registered: without one, the log has to say so.
  EXPECT_TRUE(s.logged("no AdManager1") || TypeInfo::byName("AdManager1"));
}

TEST(Privacy, AFreshInstallShowsThePolicyUntilThePlayerAgrees) {
  DataDir data;
  {
    Screens s("Consent", data.path);
    s.step();
    EXPECT_TRUE(s.on("Policy"));
    s.get<privacy>("Privacy")->link();
    EXPECT_EQ(UrlOpener::of(*s.engine).opened(), std::vector<std::string>{"https://example.org/privacy"});
    s.get<privacy>("Privacy")->Agree();
    EXPECT_FALSE(s.on("Policy"));
    EXPECT_EQ(s.prefs().getInt("Policy"), 2);
    s.step();
  }
  // The third launch shows that the answer lasts and is not used up by the second.
  for (int launch = 2; launch <= 3; ++launch) {
    SCOPED_TRACE(launch);
    Screens s("Consent", data.path);
    s.step();
    EXPECT_FALSE(s.on("Policy"));
  }
  Screens s("Consent", data.path);
  s.get<privacy>("Privacy")->Exit();
  // Exit only raises a request, which lets the test read it and carry on.
  EXPECT_TRUE(s.engine->quitRequested());
}

TEST(Privacy, OnlyWebAddressesAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  };
  // An address needs http or https in either letter case, something after the slashes, and no
  // space.
  for (const Case& c : {Case{"", false}, Case{"https://example.org/p", true}, Case{"HTTP://example.org", true},
                        Case{"file:///etc/passwd", false}, Case{"https://example.org/a b", false}, Case{"xdg-open; rm -rf", false},
                        Case{"https://", false}}) {
    SCOPED_TRACE(c.url);
    Screens s("Consent");
    int calls = 0;
    // Stands in for the system's own opener, so no browser starts. The comma expression counts the
    // call and then reports success.
    UrlOpener::of(*s.engine).system = [&](const std::string&) { return ++calls, true; };
    s.get<privacy>("Privacy")->policyUrl = c.url;
    s.get<privacy>("Privacy")->link();
    // A refused address must neither be recorded nor reach the system.
    EXPECT_EQ(UrlOpener::of(*s.engine).opened().size(), c.opened ? 1u : 0u);
    EXPECT_EQ(calls, c.opened ? 1 : 0);
  }
}

TEST(StartButton, ItPulsesInRealTimeAndOpensBuildPositionTwo) {
  Screens s("Start");
  auto* pulse = s.get<MyStartGame>("StartButton");
  Transform* t = s.object("StartButton")->transform();
  // Halfway through a one second run from 1.0 to 1.25, which is 1.125.
  s.step(30);  // half a second
  EXPECT_NEAR(t->localScale().x, 1.125f, 0.01f);
  s.step(30);
  EXPECT_NEAR(t->localScale().x, 1.25f, 0.01f);
  // Sixty frames of 1/60 s add up to a hair under or over a second: the swap comes one or two
  // frames later.
  double swap = s.secondsUntil([&] { return pulse->from.x == 1.25f; }, 3 * frame);
  // A negative result would mean that no swap came within the three frames.
  EXPECT_GE(swap, 0);
  EXPECT_FLOAT_EQ(pulse->from.x, 1.25f);
  EXPECT_FLOAT_EQ(pulse->to.x, 1.0f);
  // The swap also restarts the clock, so half a second later the scale is again halfway, this time
  // on the way down.
  EXPECT_EQ(pulse->lastTime, 0);
  s.step(30);
  EXPECT_NEAR(t->localScale().x, 1.125f, 0.01f) << "shrinking";
  pulse->startGame();
  s.step();
  EXPECT_EQ(s.scene(), "MainMenu");
}

TEST(StartButton, AFrameOverOneSecondEndsTheHalfCycleAndTheNextFrameSwaps) {
  Screens s("Start");
  auto* pulse = s.get<MyStartGame>("StartButton");
  Transform* t = s.object("StartButton")->transform();
  // A frame of 1.5 s overshoots the one second run. The scale stops at its end, and the next
  // frame, finding the time used up, exchanges the ends instead of moving.
  s.step(1, 1.5f);
  EXPECT_FLOAT_EQ(t->localScale().x, 1.25f) << "clamped to the end";
  EXPECT_FLOAT_EQ(pulse->from.x, 1.0f) << "not swapped yet";
  s.step(1, 1.5f);
  EXPECT_FLOAT_EQ(pulse->from.x, 1.25f);
  EXPECT_FLOAT_EQ(pulse->to.x, 1.0f);
  EXPECT_FLOAT_EQ(t->localScale().x, 1.25f) << "a swapping frame does not move";
}

TEST(StartButton, APausedGameStillPulses) {
  Screens s("Start");
  // Scaled time stands still at 0, so the pulse can only advance on real time.
  s.engine->time().setTimeScale(0);
  s.step(30);
  EXPECT_NEAR(s.object("StartButton")->transform()->localScale().x, 1.125f, 0.01f);
}

TEST(Loading, TheBarFillsInNineFramesToJustAboveNinetyPercent) {
  struct Case {
    float start;
    int frames;
    float lo, hi;
  };
  // The bar gains about a tenth a frame until it is above 0.9. From 0 it passes that on the ninth
  // frame and stays there through thirty; 0.95 is already past it and does not move; exactly 0.9
  // is not, so it takes one more step to 1.0.
  for (const Case& c : {Case{0, 9, 0.9f, 0.95f}, Case{0, 30, 0.9f, 0.95f}, Case{0.95f, 5, 0.95f, 0.95f}, Case{0.9f, 1, 1.0f, 1.0f}}) {
    SCOPED_TRACE(c.start);
    Screens s("Loading");
    auto* bar = s.get<Image>("Canvas/Bar");
    bar->setFillAmount(c.start);
    s.step(c.frames);
    EXPECT_GT(bar->fillAmount(), c.lo - 1e-6f);
    EXPECT_LE(bar->fillAmount(), c.hi + 1e-6f);
  }
  Screens s("Loading");
  auto* bar = s.get<Image>("Canvas/Bar");
  s.step(8);
  EXPECT_LE(bar->fillAmount(), 0.9f) << "eight frames are not enough";
  s.step(1);
  EXPECT_GT(bar->fillAmount(), 0.9f);
}

TEST(Loading, OneSecondLaterTheStoredLevelSceneOpens) {
  struct Case {
    const char* why;
    const char* stored;  // null: absent
    const char* opens;
    bool logged;
  };
  const Case cases[] = {
      {"city", "STOMRAX", "STOMRAX", false},
      {"jungle", "jungle", "jungle", false},
      {"absent", nullptr, "STOMRAX", true},
      {"no such scene", "Atlantis", "STOMRAX", true},
      {"the loading screen itself", "Loading", "STOMRAX", true},
      {"the menu", "MainMenu", "STOMRAX", true},
      {"a level selection", "LevelSelection-jungle", "STOMRAX", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Screens s("Empty");
    // Stored before the loading screen opens, so the screen finds it from its first frame. A null
    // leaves the key absent.
    if (c.stored) s.prefs().setString("sceneIndex", c.stored);
    s.load("Loading");
    double t = s.secondsUntil([&] { return s.scene() != "Loading"; }, 5);
    EXPECT_NEAR(t, 1.0, 2 * frame);
    EXPECT_EQ(s.scene(), c.opens);
    // The log line tells a fallback from a choice: the city case opens the same scene but must
    // stay silent.
    EXPECT_EQ(s.logged("opening \"STOMRAX\""), c.logged);
    if (c.stored && std::string(c.stored) == "Loading") {
      EXPECT_TRUE(s.logged("\"sceneIndex\" names a scene that is no level: \"Loading\"; opening \"STOMRAX\""));
    }
  }
}

TEST(Loading, ATipIsOneOfTheTipsAndNoTipsShowNothing) {
  Screens s("Loading");
  auto* screen = s.get<loading>("Loader");
  auto* text = s.get<Text>("Canvas/Tip");
  std::set<std::string> seen;
  // If both tips are equally likely, forty draws miss one of them about once in 2^39 runs.
  for (int i = 0; i < 40; ++i) {
    screen->showTips();
    seen.insert(text->text);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Smash cars for score.", "Buildings fall faster to combos."}));
  screen->Tips.clear();
  text->text = "kept";
  screen->showTips();
  EXPECT_EQ(text->text, "kept");
  EXPECT_TRUE(s.logged("Please assign at least one loading tip"));
}

TEST(LoadingPanel, ItRemovesItsObjectSevenSecondsAfterItsFirstFrame) {
  Screens s("Empty");
  s.add(R"({"objects": [{"name": "Overlay", "components": [{"type": "loadingPanl"}]}]})");
  double t = s.secondsUntil([&] { return s.object("Overlay") == nullptr; });
  EXPECT_NEAR(t, 7.0, 3 * frame);
}

TEST(Display, TheCameraOrbitsTheCentreLookingAtIt) {
  Screens s("Empty");
  s.add(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10]},
    {"name": "Creature", "position": [0, 0, 0], "components": [{"type": "RotateCameraAround", "speed": 30}]}]})");
  s.step();  // finds the main camera
  // 30 degrees a second for 3 s carries the camera from z = -10 to x = 10 or -10. The absolute
  // value accepts either direction, and 0.6 at that radius is about 3.4 degrees.
  s.simulate(3);  // 90 degrees
  Transform* cam = s.object("Cam")->transform();
  Vector3 p = cam->position();
  EXPECT_NEAR(std::abs(p.x), 10.0f, 0.6f);
  EXPECT_NEAR(p.z, 0.0f, 0.6f);
  Vector3 toCentre = (Vector3{} - p).normalized();
  // A dot product above 0.99 keeps the view within about 8 degrees of the centre.
  EXPECT_GT(Vector3::Dot(cam->forward(), toCentre), 0.99f);
}

TEST(Display, TheCreatureTurnsSlowlyAloneAndByThePointerWhileTheSecondButtonIsHeld) {
  Screens s("Empty");
  s.add(R"({"objects": [{"name": "Creature", "components": [{"type": "RotateObjectWithSwipe", "horizontalSpeed": 2}]}]})");
  Transform* t = s.object("Creature")->transform();
  s.simulate(1);  // 50 physics steps
  // 12.5 degrees over 50 physics steps is a quarter of a degree a step.
  EXPECT_NEAR(t->localEulerAngles().y, 12.5f, 0.3f);
  s.inputHook = [](Input& in) {
    in.setMouseButton(1, true);
    in.setAxis("Mouse X", -1);
  };
  float before = t->localEulerAngles().y;
  // Three frames last 0.05 s, or 2.5 physics steps of 0.02 s, so two or three of them run. At 2
  // degrees each that is 4 or 6 degrees, which the bounds below enclose.
  s.step(3);  // 3 physics steps at 60 frames per second... about 2.5
  float turned = t->localEulerAngles().y - before;
  EXPECT_GT(turned, 3.9f);
  EXPECT_LT(turned, 6.1f);
}

}  // namespace
}  // namespace sx::test
