// The game's advertising placements: GameAdManager's four calls with the bridge suppressed and
// not, the chest box, the touch tracker, the preloader, the video buttons and the native-ad panels.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/prefs/Prefs.h"
#include "game/monetisation/AdManager1.h"
#include "game/monetisation/AdPlacements.h"
#include "game/monetisation/AndroidTool.h"
#include "game/monetisation/CheckTouch.h"
#include "game/monetisation/GameAdManager.h"
#include "game/monetisation/MyTouch.h"
#include "game/monetisation/NativeAdScene.h"
#include "platform/AdMediation.h"
#include "platform/AndroidActivity.h"
#include "support/Probe.h"

namespace sx {
namespace {

using test::realContent;

// Plays the advertising placements on simulated frames and compares what reaches the platform
// side: calls counted by AndroidActivity, loads counted by AdMediation and NativeAds. Where
// suppression matters, a test sets the bridge's ShieldAddress itself after creating the engine,
// because the bridge starts out suppressed. Interstitials reach the platform a second after they
// are asked for, so tests step about 1.1 s before counting them, while banners and videos are
// passed on at once. Chest, Tracker and Panel hold the shared set-up, each with an engine of its
// own.
constexpr float frame = 1.0f / 60.0f;
void simulate(Engine& e, double s) {
  // The added half rounds to the nearest frame. The float frame is slightly longer than a
  // sixtieth, so 0.3 s divides to just under 18 and would otherwise be cut to 17 frames.
  for (int i = 0; i < int(s / frame + 0.5); ++i) e.step(frame);
}

// What the Android side was asked for, by method.
struct Asked {
  int chaPing, banner, video;
};
// A snapshot by value: calls made later do not show in it, so it has to be taken after the frames
// have been stepped.
Asked asked(Engine& e) {
  auto& a = AndroidActivity::of(e);
  return {a.count("ChaPing"), a.count("ShowBanner"), a.count("GameVideo1")};
}

TEST(GameAdManager, EachCallAsksTheBridgeOnlyWhenNotSuppressed) {
  struct Case {
    const char* call;
    std::function<void(int&)> run;  // counts the continuation's runs
    Asked open;                     // not suppressed, 1.1 s later
    bool chest;                     // a chest box in between
  };
  const Case cases[] = {
      {"MainBanner", [](int&) { GameAdManager::MainBanner(); }, {0, 1, 0}, false},
      {"NewScene", [](int&) { GameAdManager::NewScene(); }, {1, 1, 0}, false},  // an interstitial brings a banner
      {"Pause", [](int&) { GameAdManager::Pause(); }, {1, 1, 0}, false},
      {"StartGame", [](int& runs) { GameAdManager::StartGame([&runs] { ++runs; }); }, {0, 0, 0}, true},
  };
  for (const Case& c : cases)
    for (bool shielded : {true, false}) {
      SCOPED_TRACE(std::string(c.call) + (shielded ? " suppressed" : ""));
      // A new engine for each combination, so the counts start from zero and no pending
      // interstitial carries over.
      Engine engine(realContent());
      AdOverlay::of(engine).enabled = false;
      // Has to come before the call under test, since StartGame decides at once whether to show
      // the box or start the level.
      AndroidTool::single()->ShieldAddress = shielded;
      int runs = 0;
      c.run(runs);
      simulate(engine, 1.1);
      Asked a = asked(engine);
      Asked want = shielded ? Asked{0, 0, 0} : c.open;
      EXPECT_EQ(a.chaPing, want.chaPing);
      EXPECT_EQ(a.banner, want.banner);
      EXPECT_EQ(a.video, want.video);
      if (c.chest) {
        EXPECT_EQ(runs, shielded ? 1 : 0) << "suppressed: the level starts at once";
        CheckTouch* box = CheckTouch::Instance.get();
        // Instance is static, so the engine is compared as well: a box belonging to another engine
        // must not count as this one's. With the bridge open the box is showing and the
        // continuation is still held back.
        EXPECT_EQ(box && &box->engine() == &engine && box->gameObject()->activeInHierarchy(), !shielded);
      }
    }
}

// The box of the current engine, after a StartGame with the bridge on.
struct Chest {
  // The continuation captures this object's address, so a Chest must stay where it was constructed
  // and not be copied or moved.
  Engine engine{realContent()};
  int runs = 0;
  Chest() {
    AdOverlay::of(engine).enabled = false;
    engine.addModule<UISystem>(engine);
    AndroidTool::single()->ShieldAddress = false;
    GameAdManager::StartGame([this] { ++runs; });
    engine.step(frame);
  }
  CheckTouch* box() { return CheckTouch::Instance.get(); }
  // The assertion returns from this helper only, so the calling test goes on after a failed tap.
  // Loops stop at isGet because the opened box is hidden.
  void tap() { ASSERT_TRUE(UISystem::of(engine).clickPath("ChestTouch/Panel/Chest")); }
  float fill() { return box()->slider->value(); }
};

TEST(ChestBox, TapsFasterThanTheDrainOpenItAndAskForAnInterstitialThenAVideoEvent) {
  Chest c;
  ASSERT_NE(c.box(), nullptr);
  EXPECT_EQ(c.box()->gameObject()->name, "ChestTouch");
  EXPECT_FLOAT_EQ(c.fill(), 0);
  c.tap();
  EXPECT_NEAR(c.fill(), 0.1f, 1e-5);
  c.tap();
  EXPECT_TRUE(c.box()->isAd) << "0.2 asks for the interstitial";
  // Half a second drains about 0.17 of the 0.2, leaving roughly 0.03. Five more taps reach 0.53
  // and the sixth passes 0.6 and opens the box, well within the limit of 20.
  simulate(c.engine, 0.5);
  EXPECT_EQ(asked(c.engine).chaPing, 0) << "it comes a second after the ask";
  for (int i = 0; i < 20 && !c.box()->isGet; ++i) c.tap();
  EXPECT_TRUE(c.box()->isGet);
  EXPECT_EQ(c.runs, 1);
  EXPECT_FALSE(c.box()->gameObject()->activeSelf()) << "hidden once open";
  // Read before any more frames are stepped: the interstitial asked for earlier is still pending
  // and would become the last call once it arrives.
  EXPECT_EQ(AndroidActivity::of(c.engine).calls().back().method, "GameVideo1");
  EXPECT_EQ(AndroidActivity::of(c.engine).calls().back().arg, "0");
  // Together with the half second above this makes 1.1 s since the ask, just past the one-second
  // delay.
  simulate(c.engine, 0.6);
  EXPECT_EQ(asked(c.engine).chaPing, 1);
  // The video event of kind None has no callback: its report changes nothing but a log line.
  simulate(c.engine, 2.0);
  EXPECT_EQ(c.engine.log().count("此委托没有数据None"), 1);
  EXPECT_EQ(c.runs, 1);
}

TEST(ChestBox, TheFillDrainsAThirdASecondSoTapsAtTheDrainRateNeverOpenIt) {
  Chest c;
  c.tap();
  c.tap();
  c.tap();
  simulate(c.engine, 0.6);
  // Three taps make 0.3 and 0.6 s drains 0.2 of it, leaving 0.1.
  EXPECT_NEAR(c.fill(), 0.1f, 0.02f);
  // A tap adds 0.1 and the 0.3 s after it drain the same amount, so the fill swings between about
  // 0.1 and 0.2 and never nears the 0.6 that opens the box.
  for (int i = 0; i < 20; ++i) {  // one tap every 0.3 s for six seconds
    c.tap();
    simulate(c.engine, 0.3);
  }
  EXPECT_LT(c.fill(), 0.25f);
  EXPECT_FALSE(c.box()->isGet);
  EXPECT_EQ(c.runs, 0) << "the level does not start";
  // Two seconds would drain about 0.67, far more than is left, so this shows the fill stopping at
  // zero.
  simulate(c.engine, 2);
  EXPECT_FLOAT_EQ(c.fill(), 0) << "never below empty";
  EXPECT_TRUE(c.box()->gameObject()->activeSelf());
}

TEST(ChestBox, TheChestBobsBetweenATenthAboveAndBelowItsHeightAndTheGlowTurns) {
  Chest c;
  GameObject* chest = c.box()->box.get();
  ASSERT_NE(chest, nullptr);
  float origin = c.box()->origin;
  // The bounds and tolerances below are multiples of this height, so they would mean nothing if it
  // were zero or negative.
  ASSERT_GT(origin, 0);
  auto height = [&] { return chest->getComponent<RectTransform>()->anchoredPosition.y; };
  float low = 1e9f, high = -1e9f;
  // Three seconds of frames have to include both extremes of the bob: it is expected to reach a
  // fifth of the height above and below the origin, within one hundredth of it.
  for (int i = 0; i < 180; ++i) {
    c.engine.step(frame);
    low = std::min(low, height());
    high = std::max(high, height());
  }
  EXPECT_NEAR(high, 1.2f * origin, 0.01f * origin);
  EXPECT_NEAR(low, 0.8f * origin, 0.01f * origin);
  EXPECT_NE(c.box()->boxBg->transform()->localRotation().eulerAngles().z, 0);
}

TEST(ChestBox, ASecondStartReusesTheBoxWithAFreshFillAndAsksAgain) {
  Chest c;
  CheckTouch* first = c.box();
  for (int i = 0; i < 8 && !first->isGet; ++i) c.tap();
  ASSERT_EQ(c.runs, 1);
  c.engine.loadScene("Demo");  // the box lives through scene loads
  // Lets the first round's interstitial arrive before the second round begins, so the final count
  // of two is one from each.
  simulate(c.engine, 1.2);
  // Adds ten rather than one so that the total tells the continuations apart: 11 means each ran
  // once, while 12 would mean the old one ran again.
  GameAdManager::StartGame([&] { c.runs += 10; });
  c.engine.step(frame);
  EXPECT_EQ(c.box(), first);
  EXPECT_TRUE(first->gameObject()->activeSelf());
  EXPECT_LT(c.fill(), 0.01f);
  // Both marks must be cleared for a new round; left set, the reused box would count as already
  // asked for and already opened.
  EXPECT_FALSE(first->isAd);
  EXPECT_FALSE(first->isGet);
  for (int i = 0; i < 8 && !first->isGet; ++i) c.tap();
  EXPECT_EQ(c.runs, 11);
  simulate(c.engine, 1.1);
  EXPECT_EQ(asked(c.engine).chaPing, 2);
  EXPECT_EQ(asked(c.engine).video, 2);
  // Searches inactive objects too, because the box is hidden again by now and a hidden duplicate
  // has to be found as well.
  EXPECT_EQ(c.engine.findObjectsOfType<CheckTouch>(true).size(), 1u);
}

TEST(ChestBox, WithTheBridgeSuppressedMeanwhileItStillOpensAtSixTenthsWithoutAsking) {
  Chest c;
  // Suppressed only after the box is up, which shows that the flag is read when a request is made
  // and not when the box is created.
  AndroidTool::single()->ShieldAddress = true;
  // No frame passes between the taps, so nothing drains and six of them add up to 0.6.
  for (int i = 0; i < 6; ++i) c.tap();
  EXPECT_TRUE(c.box()->isAd);
  EXPECT_TRUE(c.box()->isGet) << "six quick taps make 0.6";
  EXPECT_EQ(c.runs, 1);
  simulate(c.engine, 1.5);
  Asked a = asked(c.engine);
  EXPECT_EQ(a.chaPing + a.video + a.banner, 0);
}

// A tracker object in front of a UI camera, and one finger.
enum class Finger { None, Down, Move, Up, Cancel };
struct Tracker {
  Engine engine;
  MyTouch* touch = nullptr;
  int down = 0, up = 0, click = 0;
  // The event the input source delivers in the next frame. It is reset after delivery, so a finger
  // put down stays down without further events until Move, Up or Cancel.
  Finger next = Finger::None;
  Vector2 at{640, 360};
  Tracker() {
    AdOverlay::of(engine).enabled = false;
    GameObject* cam = engine.createObject("UICamera");
    // The tracker takes its camera by this layer, so without it the touches would have no camera
    // to be cast through.
    cam->layer = Layers::nameToLayer("UI");
    cam->addComponent<Camera>();
    engine.createObject("Tracker")->addComponent<MyTouchManage>();
    GameObject* target = engine.createObject("Target");
    // Straight ahead of the camera, so a touch at (640, 360) lands on the target, while (5, 5)
    // near the corner misses it.
    target->transform()->setPosition({0, 0, 10});
    target->addComponent<BoxCollider>();
    touch = target->addComponent<MyTouch>();
    touch->onDown.add([this] { ++down; });
    touch->onUp.add([this] { ++up; });
    touch->onClick.add([this] { ++click; });
    // The callbacks and this source capture the Tracker's address, so it has to stay in place
    // while its engine runs.
    engine.addInputSource([this](Engine& e) {
      Input& in = e.input();
      switch (next) {
        case Finger::Down: in.touchDown(0, at); break;
        case Finger::Move: in.touchMove(0, at); break;
        case Finger::Up: in.touchUp(0, at); break;
        case Finger::Cancel: in.touchCancel(0); break;
        case Finger::None: break;
      }
      next = Finger::None;
    });
  }
  void frameWith(Finger f, Vector2 where = {640, 360}) {
    next = f;
    at = where;
    engine.step(frame);
  }
};

TEST(TouchTracker, AHeldTouchPressesOnceReleasingClicksSlidingOffReleasesThreeFramesLater) {
  {
    Tracker t;
    t.frameWith(Finger::Down);
    EXPECT_EQ(t.down, 1);
    for (int i = 0; i < 10; ++i) t.frameWith(Finger::None);  // held still
    EXPECT_EQ(t.down, 1) << "held: one press";
    EXPECT_TRUE(t.touch->isTouch);
    t.frameWith(Finger::Up);
    EXPECT_EQ(t.up, 1);
    EXPECT_EQ(t.click, 1);
    EXPECT_FALSE(t.touch->isTouch);
  }
  {
    Tracker t;
    t.frameWith(Finger::Down);
    t.frameWith(Finger::Move, {650, 360});
    // For three frames off the target nothing is released; the release comes with the fourth,
    // below. Lifting the finger after that gives no click, because the press has already ended.
    for (int i = 0; i < 3; ++i) {
      t.frameWith(Finger::Move, {5, 5});  // off the target
      EXPECT_EQ(t.up, 0) << i;
    }
    t.frameWith(Finger::Move, {6, 5});
    EXPECT_EQ(t.up, 1) << "released three frames after the touch left";
    t.frameWith(Finger::Up, {6, 5});
    EXPECT_EQ(t.click, 0);
  }
  {
    Tracker t;  // a touch that slides onto it counts as a press; a cancel releases without a click
    t.frameWith(Finger::Down, {5, 5});
    t.frameWith(Finger::Move, {640, 360});
    EXPECT_EQ(t.down, 1);
    // The finger began elsewhere and merely moved here, yet the target sees a touch that begins on
    // it.
    EXPECT_EQ(t.touch->touch.phase, TouchPhase::Began);
    t.frameWith(Finger::Cancel);
    EXPECT_EQ(t.up, 1);
    EXPECT_EQ(t.click, 0);
  }
}

TEST(TouchTracker, ItsCameraIsTheUiLayersAndEachTrackerAsksForAnInterstitial) {
  for (bool shielded : {true, false}) {
    SCOPED_TRACE(shielded);
    Engine engine;
    AdOverlay::of(engine).enabled = false;
    AndroidTool::single()->ShieldAddress = shielded;
    // Created first and left off the UI layer, so a tracker that simply took the first camera
    // would pick the wrong one.
    engine.createObject("World")->addComponent<Camera>();
    GameObject* ui = engine.createObject("UICamera");
    ui->layer = Layers::nameToLayer("UI");
    auto* uiCam = ui->addComponent<Camera>();
    auto* manage = engine.createObject("Tracker")->addComponent<MyTouchManage>();
    engine.createObject("A")->addComponent<MyTouch>();
    engine.createObject("B")->addComponent<MyTouch>();
    simulate(engine, 1.1);
    EXPECT_EQ(manage->uiCamera.get(), uiCam);
    EXPECT_EQ(asked(engine).chaPing, shielded ? 0 : 2);
  }
  Tracker t;  // a tracker left alone does not wrap its frame count
  // One frame below the limit: the first step reaches 32767, the largest signed 16-bit value, and
  // the second must leave it there.
  t.touch->touchTimeout = 32766;
  t.frameWith(Finger::None);
  t.frameWith(Finger::None);
  EXPECT_EQ(t.touch->touchTimeout, 32767);
}

TEST(Preloader, AsksToLoadAtMostEveryFiveSecondsAndNeverWhileAVideoIsReady) {
  Engine engine(realContent());
  AdMediation& ads = AdMediation::of(engine);
  ads.initialize(true);
  ads.setRewardedReady(3, false);
  auto* pre = engine.createObject("Preloader")->addComponent<LoadRewarded>();
  EXPECT_EQ(pre->interval, 10) << "the field's default";
  engine.step(frame);
  EXPECT_EQ(ads.loadedRewardedVideos(), std::vector<int>{3}) << "at once: Start clears the wait";
  simulate(engine, 4.9);
  EXPECT_EQ(ads.loadedRewardedVideos().size(), 1u);
  simulate(engine, 0.2);
  EXPECT_EQ(ads.loadedRewardedVideos().size(), 2u);
  ads.setRewardedReady(3, true);
  // Longer than two waits, so a preloader that ignored readiness would have loaded again.
  simulate(engine, 11);
  EXPECT_EQ(ads.loadedRewardedVideos().size(), 2u) << "a ready video is not loaded again";
  ads.setRewardedReady(3, false);
  engine.loadScene("Demo");  // it lives through scene loads...
  simulate(engine, 5.1);
  // One more load, not two: a wait that ran out while the video was ready is not made up for
  // later.
  EXPECT_EQ(ads.loadedRewardedVideos().size(), 3u);
  engine.createObject("Again")->addComponent<LoadRewarded>();  // ...and a second one leaves
  simulate(engine, 0.1);
  EXPECT_EQ(engine.findObjectsOfType<LoadRewarded>(true).size(), 1u);
  // The second preloader also leaves without having asked for a load of its own.
  EXPECT_EQ(ads.loadedRewardedVideos().size(), 3u);
}

TEST(VideoButton, IsUsableOnlyWhileARewardedVideoIsReady) {
  Engine engine;
  AdMediation& ads = AdMediation::of(engine);
  GameObject* canvas = engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  GameObject* go = engine.createObject("Video", canvas->transform());
  auto* button = go->addComponent<Button>();
  go->addComponent<adAvailable>();
  struct Step {
    bool initialised, ready, usable;
  };
  // The first step has a video ready before mediation is initialised, and readiness alone is not
  // enough. The later steps reuse the same button, so it must also switch off and come back on.
  for (const Step& s : {Step{false, true, false}, Step{true, true, true}, Step{true, false, false}, Step{true, true, true}}) {
    if (s.initialised) ads.initialize(true);
    ads.setRewardedReady(3, s.ready);
    engine.step(frame);
    EXPECT_EQ(button->interactable, s.usable);
  }
}

TEST(Banner, ASwitchedOnBannerAsksTheBridgeUnlessSuppressed) {
  for (bool shielded : {true, false}) {
    Engine engine;
    AdOverlay::of(engine).enabled = false;
    AndroidTool::single()->ShieldAddress = shielded;
    GameObject* go = engine.createObject("Banner");
    // Inactive while the component is added, so the adding itself asks for nothing and the two
    // activations below account for both requests. No frames are stepped, since a banner request
    // reaches the platform at once.
    go->setActive(false);
    go->addComponent<MainBanner>();
    go->setActive(true);
    go->setActive(false);
    go->setActive(true);
    EXPECT_EQ(asked(engine).banner, shielded ? 0 : 2);
  }
}

struct Panel {
  Engine engine;
  GameObject* panel = nullptr;
  Ref<GameObject> cta;
  Ref<Text> name, sponsored;
  template <class T>
  T* make(bool noAds, const std::string& failWith = {}) {
    // The purchase and the failure text are put in place before the component exists, so its first
    // showing already finds them.
    if (noAds) engine.prefs().addPurchase("no_ads");
    NativeAds::of(engine).failWith = failWith;
    panel = engine.createObject("NativePanel");
    // Kept inactive so that the fields can be wired first; the test decides when the panel shows
    // and the load begins.
    panel->setActive(false);
    cta = engine.createObject("CallToAction", panel->transform());
    engine.createObject("Label", cta->transform())->addComponent<Text>()->text = "Open";
    name = engine.createObject("Name", panel->transform())->addComponent<Text>();
    sponsored = engine.createObject("Sponsored", panel->transform())->addComponent<Text>();
    // A marker: if this text is still there later, no ad has filled the panel.
    name->text = "layout";
    auto* p = panel->addComponent<T>();
    p->callToActionButton = cta;
    p->advertiserName = name;
    p->sponsored = sponsored;
    return p;
  }
};

TEST(NativePanels, LoadOnceWhenFirstShownFillTheirTextsAndShowTheCallToActionWithTheMedia) {
  struct Case {
    bool banner, noAds, loads;
  };
  // Of the two panels only the native one respects the purchase; the banner panel loads with or
  // without it.
  for (const Case& c : {Case{false, false, true}, Case{false, true, false}, Case{true, false, true}, Case{true, true, true}}) {
    SCOPED_TRACE(std::string(c.banner ? "banner" : "native") + (c.noAds ? " with no_ads" : ""));
    Panel p;
    if (c.banner) p.make<NativeBannerAdScene>(c.noAds);
    else p.make<NativeAdScene>(c.noAds);
    p.engine.step(frame);
    EXPECT_EQ(NativeAds::of(p.engine).loads(), 0) << "not before its panel shows";
    p.panel->setActive(true);
    p.engine.step(frame);
    EXPECT_EQ(NativeAds::of(p.engine).loads(), c.loads ? 1 : 0);
    EXPECT_EQ(p.name->text, c.loads ? "Rampage Studios" : "layout");
    // The button object was created active, so the panel itself must have hidden it, and this
    // holds even where nothing is loaded.
    EXPECT_FALSE(p.cta->activeSelf()) << "the media comes a frame later";
    p.engine.step(frame);
    EXPECT_EQ(p.cta->activeSelf(), c.loads);
    if (c.loads) {
      // Includes inactive children in the search; "Install" has replaced the label's original
      // "Open".
      EXPECT_EQ(p.cta->getComponentInChildren<Text>(true)->text, "Install");
      EXPECT_EQ(p.sponsored->text, "Sponsored");
    }
    // Hiding and showing again must not start a second load, even over several more frames.
    p.panel->setActive(false);
    p.panel->setActive(true);
    simulate(p.engine, 0.2);
    EXPECT_EQ(NativeAds::of(p.engine).loads(), c.loads ? 1 : 0) << "once in its lifetime";
  }
}

TEST(NativePanels, AFailedAdOnlyLogsAndADisposeReleasesIt) {
  {
    Panel p;
    p.make<NativeBannerAdScene>(false, "no fill");
    p.panel->setActive(true);
    simulate(p.engine, 0.1);
    EXPECT_TRUE(p.engine.log().contains("Native banner ad failed to load with error: no fill"));
    EXPECT_EQ(p.name->text, "layout");
    EXPECT_FALSE(p.cta->activeSelf());
  }
  Panel p;
  auto* native = p.make<NativeAdScene>(false);
  p.panel->setActive(true);
  simulate(p.engine, 0.1);
  ASSERT_TRUE(native->hasAd());
  // Counts the ads not yet released, so the drop to zero below shows that Dispose gives the ad
  // back and does not just forget it.
  EXPECT_EQ(NativeAds::of(p.engine).live(), 1);
  native->Dispose();
  EXPECT_FALSE(native->hasAd());
  EXPECT_EQ(NativeAds::of(p.engine).live(), 0);
  EXPECT_TRUE(p.engine.log().contains("NativeAdTest was destroyed!"));
}

TEST(TimedInterstitials, EveryThirtySecondsTheBridgeIsAskedForOneASecondLater) {
  Engine engine;
  AdOverlay::of(engine).enabled = false;
  AdManager1* m = AdManager1::instance();
  EXPECT_EQ(m->gameObject()->name, "AdManager1");
  EXPECT_EQ(AdManager1::instance(), m);
  m->InitData();
  simulate(engine, 30.5);
  EXPECT_EQ(engine.log().count("执行"), 1);
  // The tick at 30 s has been logged, but its interstitial is due at 31, which the next 0.6 s
  // reach.
  EXPECT_EQ(asked(engine).chaPing, 0);
  simulate(engine, 0.6);
  EXPECT_EQ(asked(engine).chaPing, 1);
  EXPECT_EQ(asked(engine).banner, 0) << "the bridge is suppressed: no banner after it";
  engine.loadScene("Demo");
  // Brings the total to 61.1 s, just past the second interstitial at 61, so the timer has kept its
  // rhythm across the scene load.
  simulate(engine, 30);
  EXPECT_EQ(asked(engine).chaPing, 2) << "for the whole run";
}

}  // namespace
}  // namespace sx
