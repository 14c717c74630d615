// The publisher bridge, the pause placement and the purchasing store as the level uses them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/monetisation/AndroidTool.h"
#include "game/monetisation/GameAdManager.h"
#include "game/monetisation/NativeAdScene.h"
#include "game/monetisation/PurchaseStore.h"
#include "game/monetisation/RemoveAdsScript.h"
#include "platform/AndroidActivity.h"
#include "support/Probe.h"

namespace sx {
namespace {

using test::realContent;

constexpr float frame = 1.0f / 60.0f;
// Runs the nearest whole number of frames, for example 57 for 0.95 s.
void simulate(Engine& e, double s) {
  for (int i = 0; i < int(s / frame + 0.5); ++i) e.step(frame);
}

TEST(Bridge, OneSuppressedBridgeLivesThroughTheRun) {
  Engine engine(realContent());
  std::string err;
  ASSERT_TRUE(engine.loadSceneNow("TestLevel", &err)) << err;
  AndroidTool* bridge = AndroidTool::single();
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(AndroidTool::single(), bridge);
  EXPECT_EQ(bridge->gameObject()->name, "AndroidObj");
  EXPECT_TRUE(bridge->ShieldAddress) << "suppressed until a location check says otherwise";
  // This change is only requested here and takes effect in the step below, unlike loadSceneNow
  // above. The same pointer and the same named object afterwards show that the bridge outlives the
  // scene it was first used in.
  engine.loadScene("Demo");
  engine.step(frame);
  ASSERT_EQ(engine.activeSceneName(), "Demo");
  EXPECT_EQ(AndroidTool::single(), bridge);
  EXPECT_EQ(engine.find("AndroidObj"), bridge->gameObject());
}

TEST(Bridge, ACallbackRunsForEveryReportOfItsKind) {
  Engine engine;
  AndroidTool* bridge = AndroidTool::single();
  int runs = 0;
  bridge->CallAdEvent(AndroidToolEnum::whosyourdaddy, [&] { ++runs; });
  auto& android = AndroidActivity::of(engine);
  ASSERT_EQ(android.calls().size(), 1u);
  EXPECT_EQ(android.calls()[0].method, "GameVideo1");
  // The event kind travels as its number in text, and a report brings the same number back, which
  // is how the callback is found.
  EXPECT_EQ(android.calls()[0].arg, "2");
  EXPECT_TRUE(engine.log().contains("视频广告whosyourdaddy"));

  struct Report {
    const char* text;
    int runsAfter;
    const char* error;  // null: none
  };
  // The rows share one engine, so runsAfter is a running total. The whole text must be a number in
  // range: a trailing space or an overflowing value is refused. Kinds 0 and 1 exist but have no
  // callback here, while 7 and -1 lie outside the kinds.
  const Report reports[] = {{"2", 1, nullptr},
                            {"2", 2, nullptr},  // the callback stays registered
                            {"0", 2, "此委托没有数据None"},
                            {"1", 2, "此委托没有数据VideoClick"},
                            {"two", 2, "not an event number"},
                            {"", 2, "not an event number"},
                            {"2 ", 2, "not an event number"},
                            {"99999999999", 2, "not an event number"},
                            {"7", 2, "no event kind 7"},  // outside the kinds: a line, nothing else
                            {"-1", 2, "no event kind -1"},
                            {"2", 3, nullptr}};  // and the registered one still runs
  for (const auto& r : reports) {
    SCOPED_TRACE(r.text);
    // Several rows expect the same text, so the check is that its count grows by exactly one.
    int errorsBefore = engine.log().count(r.error ? r.error : "\x01");
    bridge->gameObject()->sendMessage("AdSuccessCallBack", Value(std::string(r.text)));
    EXPECT_EQ(runs, r.runsAfter);
    if (r.error) {
      EXPECT_EQ(engine.log().count(r.error), errorsBefore + 1);
    }
  }
}

TEST(Bridge, TheSimulatedVideoRepliesByNameAfterItEnds) {
  struct Case {
    bool watched;
    int replies;
    int runs;
  };
  // Each reply runs the callback, so three replies give three runs, while a video closed early
  // gives none.
  for (const Case& c : {Case{true, 1, 1}, Case{true, 3, 3}, Case{false, 1, 0}}) {
    SCOPED_TRACE(std::to_string(c.replies) + (c.watched ? "" : " closed early"));
    Engine engine;
    auto& android = AndroidActivity::of(engine);
    android.videoSeconds = 1.0;
    android.watchToEnd = c.watched;
    android.repliesPerVideo = c.replies;
    int runs = 0;
    AndroidTool::single()->CallAdEvent(AndroidToolEnum::VideoClick, [&] { ++runs; });
    engine.time().setTimeScale(0);  // a video plays in real time, also over a paused game
    // The video lasts 1.0 s: nothing may run at 0.9 s, and the next 0.2 s carry it past the end.
    simulate(engine, 0.9);
    EXPECT_EQ(runs, 0);
    simulate(engine, 0.2);
    EXPECT_EQ(runs, c.runs);
  }
}

TEST(Bridge, EachChaPingShowsOneInterstitialASecondLater) {
  for (bool shielded : {true, false}) {
    SCOPED_TRACE(shielded);
    Engine engine;
    AndroidTool* bridge = AndroidTool::single();
    bridge->ShieldAddress = shielded;
    // Two requests in the same frame keep separate delays and are not merged: none has shown at
    // 0.95 s and both have at about 1.05 s. Suppression does not stop the interstitials
    // themselves, only the banner that follows each of them.
    bridge->ChaPing(1);
    bridge->ChaPing(1);
    auto& android = AndroidActivity::of(engine);
    simulate(engine, 0.95);
    EXPECT_EQ(android.count("ChaPing"), 0);
    simulate(engine, 0.1);
    EXPECT_EQ(android.count("ChaPing"), 2);
    EXPECT_EQ(engine.log().count("插屏广告"), 2);
    EXPECT_EQ(android.count("ShowBanner"), shielded ? 0 : 2) << "a banner follows unless suppressed";
  }
}

TEST(Bridge, PausingAsksForAnInterstitialOnlyWhenNotSuppressed) {
  for (bool shielded : {true, false}) {
    SCOPED_TRACE(shielded);
    Engine engine;
    AndroidTool::single()->ShieldAddress = shielded;
    // Here the suppression is respected, although ChaPing called directly shows its interstitial
    // either way. The 1.1 s wait outlasts the one-second delay, so a count of 0 means that nothing
    // was asked for.
    GameAdManager::Pause();
    simulate(engine, 1.1);
    EXPECT_EQ(AndroidActivity::of(engine).count("ChaPing"), shielded ? 0 : 1);
  }
}

TEST(PurchaseStore, CoinsAndPurchasesKeepAcrossARestart) {
  auto dir = std::filesystem::temp_directory_path() / ("stomrax-store-" + std::to_string(::getpid()));
  // Clears what an interrupted run with the same process number may have left, since the first
  // checks expect an empty store.
  std::filesystem::remove_all(dir);
  EngineConfig c;
  c.dataDir = dir;
  {
    // The block ends this engine before the second one opens the same directory, so the values
    // read there come from disk: 0 + 150 - 200 = -50 coins and one purchase.
    Engine engine(c);
    EXPECT_EQ(store::getFunds(engine, store::Coins), 0);
    EXPECT_FALSE(store::isPurchased(engine, store::NoAds));
    EXPECT_EQ(store::getPurchase(engine, store::NoAds), 0);
    store::increaseFunds(engine, store::Coins, 150);
    store::increaseFunds(engine, store::Coins, -200);  // spending has no lower bound
    EXPECT_EQ(store::getFunds(engine, store::Coins), -50);
    engine.prefs().addPurchase("no_ads");
    engine.step(frame);
  }
  Engine again(c);
  EXPECT_EQ(store::getFunds(again, store::Coins), -50);
  EXPECT_TRUE(store::isPurchased(again, store::NoAds));
  EXPECT_EQ(store::getPurchase(again, store::NoAds), 1);
  std::filesystem::remove_all(dir);
}

TEST(Panels, TheRemoveAdsOfferAndTheNativeAdPanelDoOnlyWhatTheLevelNeeds) {
  Engine engine;
  auto* offer = engine.createObject("Offer")->addComponent<RemoveAdsScript>();
  // Opening the offer counts the call and leaves the coins alone.
  offer->openPurchase();
  EXPECT_EQ(offer->openPurchaseCalls, 1);
  EXPECT_EQ(engine.prefs().getFunds("coins"), 0);

  GameObject* panel = engine.createObject("NativePanel");
  // The panel stays inactive while the component is added and its button assigned, so that
  // activation finds the button and can hide it.
  panel->setActive(false);
  GameObject* cta = engine.createObject("CallToAction", panel->transform());
  auto* native = panel->addComponent<NativeAdScene>();
  native->callToActionButton = cta;
  panel->setActive(true);
  EXPECT_EQ(NativeAdScene::ins.get(), native);
  EXPECT_TRUE(engine.log().contains("Native ad ready to load."));
  EXPECT_FALSE(cta->activeSelf());
  native->Dispose();  // as the quest driver does when the pause panel closes
  EXPECT_EQ(engine.log().count("NativeAdTest was destroyed!"), 1);
  EXPECT_EQ(NativeAdScene::ins.get(), native) << "the panel stays";
  // Dispose logged the line once without removing the panel; real destruction logs it again, hence
  // the total of 2 after the step.
  engine.destroy(panel);
  engine.step(frame);
  EXPECT_EQ(engine.log().count("NativeAdTest was destroyed!"), 2);
}

}  // namespace
}  // namespace sx
