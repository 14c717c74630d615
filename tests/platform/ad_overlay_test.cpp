// The advertisements the stand-ins put on screen: what is drawn, when an interstitial can be
// closed, a video that pays only when it plays to its end, the banner, and the GUI draw list.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/gui/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "platform/AdMediation.h"
#include "platform/AndroidActivity.h"

namespace sx {
namespace {

constexpr float frame = 1.0f / 60.0f;
void simulate(Engine& e, double s) {
  // Adding a half rounds to the nearest number of frames, so 2.0 s gives 120 steps even if the
  // float division lands slightly below that.
  for (int i = 0; i < int(s / frame + 0.5); ++i) e.step(frame);
}

// An engine with the UI module added, which the clicks and taps need. Text is looked up in what
// the GUI drew, so a step must run before a change can be seen.
struct Screen {
  Engine engine;
  Screen() { engine.addModule<UISystem>(engine); }
  AdOverlay& overlay() { return AdOverlay::of(engine); }
  bool drawn(const char* text) { return engine.gui().findText(text) != nullptr; }
  bool click(const char* path) { return UISystem::of(engine).clickPath(path); }
};

TEST(AdOverlay, AnInterstitialCanBeClosedOnlyAfterItsCount) {
  Screen s;
  AdMediation& ads = AdMediation::of(s.engine);
  ads.initialize(true);
  ads.showInterstitial(4);
  s.engine.step(frame);
  EXPECT_EQ(s.overlay().showing(), AdOverlay::Kind::Interstitial);
  EXPECT_TRUE(s.drawn("Advertisement"));
  EXPECT_TRUE(s.drawn("Close in 2"));
  EXPECT_TRUE(s.drawn("slot 4"));
  EXPECT_FALSE(s.click("AdOverlay/Close")) << "not during the count";
  // The point lies away from the close button, so a tap that gets through would mean that the
  // overlay lets input past it.
  EXPECT_FALSE(UISystem::of(s.engine).tap({640, 300})) << "the game beneath takes no taps";
  simulate(s.engine, 2.0);
  EXPECT_TRUE(s.drawn("Close"));
  EXPECT_FALSE(s.drawn("Close in"));
  EXPECT_TRUE(s.click("AdOverlay/Close"));
  // The click closes the advertisement; the step after it lets the screen be drawn again without
  // it and its object go.
  s.engine.step(frame);
  EXPECT_EQ(s.overlay().showing(), AdOverlay::Kind::None);
  EXPECT_FALSE(s.drawn("Advertisement"));
  EXPECT_EQ(s.engine.find("AdOverlay"), nullptr);
}

// The number of calls and the number of advertisements shown are kept apart. The three ChaPing
// calls are all recorded, but only the first is shown; the video replaces it and brings the shown
// count to 2.
TEST(AdOverlay, OneAdvertisementAtATimeAndAVideoTakesThePlaceOfAnInterstitial) {
  Screen s;
  auto& android = AndroidActivity::of(s.engine);
  android.videoSeconds = 3;
  android.call("ChaPing");
  android.call("ChaPing");  // while one is up: not shown, still recorded
  EXPECT_EQ(s.overlay().shownCount(), 1);
  EXPECT_EQ(android.count("ChaPing"), 2);
  android.call("GameVideo1", "2");
  s.engine.step(frame);
  EXPECT_EQ(s.overlay().showing(), AdOverlay::Kind::Video);
  // The label still reads the full 3 after one frame, so the time left is not rounded down.
  EXPECT_TRUE(s.drawn("Reward in 3 s"));
  EXPECT_TRUE(s.drawn("Skip"));
  s.overlay().enabled = false;  // headless tests may turn the screen part off: calls still count
  android.call("ChaPing");
  EXPECT_EQ(s.overlay().shownCount(), 2);
  EXPECT_EQ(android.count("ChaPing"), 3);
}

TEST(AdOverlay, AVideoPaysWhenItPlaysToItsEndAndNotWhenSkipped) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "watched");
    // A new engine for each way, so that log lines and pending videos of the watched run cannot
    // count in the skipped one.
    Screen s;
    auto& android = AndroidActivity::of(s.engine);
    android.videoSeconds = 2;
    android.call("GameVideo1", "1");
    simulate(s.engine, 1.0);
    EXPECT_TRUE(s.drawn("Reward in 1 s"));
    if (skip) {
      EXPECT_TRUE(s.click("AdOverlay/Skip"));
    }
    // Together with the first second this makes 2.2 s, past the video's 2, so a skipped video
    // would have had time to pay if the skip had not cancelled it.
    simulate(s.engine, 1.2);
    // No bridge here to take the reply: a reply shows as the stand-in's line about its receiver.
    int replies = s.engine.log().count("no AndroidObj to receive AdSuccessCallBack");
    EXPECT_EQ(replies, skip ? 0 : 1);
    // Skipping must also take the video off the pending list, not just off the screen.
    EXPECT_EQ(android.pendingVideos(), 0u);
    EXPECT_EQ(s.overlay().showing(), AdOverlay::Kind::None) << "gone either way";
  }
}

// Skip of a video sits at once under where the finger is: only a press that starts on it skips.
TEST(AdOverlay, ATouchThatBeganBeforeTheAdvertisementPressesNothingOnItOrBeneath) {
  Screen s;
  auto& android = AndroidActivity::of(s.engine);
  android.videoSeconds = 5;
  const Vector2 skip{940, 720 - 158};  // the middle of Skip, in canvas units
  // Beneath: a game button where the finger goes down.
  GameObject* canvas = s.engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  GameObject* under = s.engine.createObject("Start", canvas->transform());
  auto* rt = under->addComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->anchoredPosition = skip;
  rt->sizeDelta = {300, 200};
  under->addComponent<Image>();
  int started = 0;
  under->addComponent<Button>()->onClick.addListener([&] { ++started; });
  s.engine.step(frame);
  int frameNo = 0;
  s.engine.addInputSource([&](Engine& e) {
    ++frameNo;
    if (frameNo == 1) {
      e.input().touchDown(1, skip);
      android.call("GameVideo1", "1");  // the video opens in the frame the finger went down
    }
    if (frameNo == 10) e.input().touchUp(1, skip);
    if (frameNo == 20) e.input().touchDown(2, skip);
    if (frameNo == 22) e.input().touchUp(2, skip);
  });
  for (int i = 0; i < 12; ++i) s.engine.step(frame);
  EXPECT_EQ(s.overlay().showing(), AdOverlay::Kind::Video) << "the finger that was down before did not skip it";
  EXPECT_EQ(started, 0) << "nor pressed what the video covers";
  for (int i = 0; i < 12; ++i) s.engine.step(frame);
  EXPECT_EQ(s.overlay().showing(), AdOverlay::Kind::None) << "a press that starts on Skip skips";
  EXPECT_EQ(started, 0);
}

TEST(AdOverlay, TheBannerStaysAlongTheBottomThroughSceneLoads) {
  EngineConfig c;
  // Loading a scene needs real content, so this test sets a content path where the others use the
  // default engine.
  c.content = STOMRAX_SOURCE_CONTENT;
  Engine engine(c);
  AndroidActivity::of(engine).call("ShowBanner");
  engine.step(frame);
  const DrawCommand* banner = engine.gui().findText("AD  Rampage City");
  // Asserted, not just expected, because the next line reads through the pointer. Screen y grows
  // downwards, so a large value is near the bottom.
  ASSERT_NE(banner, nullptr);
  EXPECT_GT(banner->rect.y, 600) << "at the bottom";
  engine.loadScene("Demo");
  simulate(engine, 0.1);
  EXPECT_TRUE(AdOverlay::of(engine).bannerShowing());
  EXPECT_NE(engine.gui().findText("AD  Rampage City"), nullptr);
  // The banner is tracked apart from the full-screen kinds, so it does not count as an
  // advertisement in the way of another.
  EXPECT_EQ(AdOverlay::of(engine).showing(), AdOverlay::Kind::None) << "a banner covers nothing";
}

TEST(NativeAdsStandIn, LoadsAtTheEndOfTheFrameThenTheMediaAFrameLaterOrFails) {
  Engine engine;
  NativeAds& sdk = NativeAds::of(engine);
  std::vector<std::string> events;
  auto ad = sdk.create("p1");
  ad->onLoaded = [&] { events.push_back("loaded"); };
  ad->onImpression = [&] { events.push_back("impression"); };
  ad->onMediaDownloaded = [&] { events.push_back("media"); };
  ad->onFailed = [&](const std::string& e) { events.push_back("failed " + e); };
  ad->load();
  // The repeated call must add neither a second set of events nor a second load, which the count
  // of 1 below confirms.
  ad->load();  // a second load of the same ad does nothing
  // load never calls back from inside itself; its handlers run during a later step. They capture
  // locals by reference, so those must live as long as the steps that follow.
  EXPECT_TRUE(events.empty());
  engine.step(frame);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "impression"}));
  engine.step(frame);
  EXPECT_EQ(events.back(), "media");
  EXPECT_EQ(sdk.loads(), 1);
  sdk.failWith = "no fill";
  auto other = sdk.create("p2", true);
  std::string error;
  other->onFailed = [&](const std::string& e) { error = e; };
  other->load();
  engine.step(frame);
  EXPECT_EQ(error, "no fill");
  EXPECT_FALSE(other->loaded());
  // A failed ad still counts as live until it is released.
  EXPECT_EQ(sdk.live(), 2);
  // Two ways to let go: an explicit dispose while the handle is still held, and dropping the
  // handle itself. Both must bring the count down.
  ad->dispose();
  other.reset();
  EXPECT_EQ(sdk.live(), 0);
}

}  // namespace
}  // namespace sx
