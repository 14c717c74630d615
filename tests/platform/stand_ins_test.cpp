// The ad-mediation SDK and Android activity stand-ins.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "platform/AdMediation.h"
#include "platform/AndroidActivity.h"

namespace sx {
namespace {

constexpr float frame = 1.0f / 60.0f;

TEST(AdMediationStandIn, AvailabilityIsASettingPerSlotAndShowingRecordsTheSlot) {
  Engine engine;
  AdMediation& ads = AdMediation::of(engine);
  EXPECT_EQ(&AdMediation::of(engine), &ads) << "one per engine";
  for (int slot : {0, 1, 2, 3, 4}) EXPECT_FALSE(ads.isInterstitialAvailable(slot)) << "nothing before initialising";
  // Showing before initialising is ignored and leaves no record, so the list further down starts
  // empty.
  ads.showInterstitial(1);
  EXPECT_TRUE(ads.shownInterstitials().empty());

  ads.initialize(true);
  EXPECT_TRUE(ads.consent());
  // Once initialised, a slot is ready unless told otherwise, and its two kinds are set
  // independently: slot 2 loses only its interstitial, slot 3 only its rewarded video.
  ads.setInterstitialReady(2, false);
  ads.setRewardedReady(3, false);
  struct Case {
    int slot;
    bool interstitial, rewarded;
  };
  for (const Case& c : {Case{0, true, true}, Case{1, true, true}, Case{2, false, true}, Case{3, true, false}}) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(ads.isInterstitialAvailable(c.slot), c.interstitial);
    EXPECT_EQ(ads.isRewardedVideoAvailable(c.slot), c.rewarded);
  }
  ads.showInterstitial(1);
  ads.showInterstitial(2);  // not ready: skipped
  ads.showInterstitial(4);
  ads.showInterstitial(1);
  // The list keeps the order and the repeats, so slot 1 appears twice and its own count is 2.
  EXPECT_EQ(ads.shownInterstitials(), (std::vector<int>{1, 4, 1}));
  EXPECT_EQ(ads.shownAt(1), 2);
  ads.loadRewardedVideo(3);
  EXPECT_EQ(ads.loadedRewardedVideos(), (std::vector<int>{3}));
}

TEST(AdMediationStandIn, TheRewardedEventReachesEveryListenerStillListening) {
  Engine engine;
  AdMediation& ads = AdMediation::of(engine);
  int a = 0, b = 0;
  int ta = ads.addRewardedVideoCompleted([&] { ++a; });
  // Declared before the handler that needs it. The handler captures it by reference and so reads
  // the token assigned after registration; a copy would still hold 0.
  int tb = 0;
  tb = ads.addRewardedVideoCompleted([&] {
    ++b;
    ads.removeRewardedVideoCompleted(tb);  // a listener may leave while it runs
  });
  ads.reportRewardedVideoCompleted();
  // The second report reaches only the first listener. The removal made during the first report
  // must neither upset that pass nor take the other listener with it.
  ads.reportRewardedVideoCompleted();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  ads.removeRewardedVideoCompleted(ta);
  ads.reportRewardedVideoCompleted();
  EXPECT_EQ(a, 2);
}

TEST(AdMediationStandIn, ARewardedSubscriptionRemovesItsHandlerAndMayOutliveTheSdk) {
  int heard = 0;
  // Declared outside the block so that it outlives the engine; the other subscription ends inside.
  Subscription kept;
  {
    Engine engine;
    AdMediation& ads = AdMediation::of(engine);
    Subscription s = ads.subscribeRewardedVideoCompleted([&] { ++heard; });
    kept = ads.subscribeRewardedVideoCompleted([&] { heard += 10; });
    // One handler adds 1 and the other 10, so the total tells which of them ran: 11 for both, then
    // 21 once only the second is left.
    ads.reportRewardedVideoCompleted();
    EXPECT_EQ(heard, 11);
    s.reset();
    ads.reportRewardedVideoCompleted();
    EXPECT_EQ(heard, 21) << "only the one still held is called";
  }
  kept.reset();  // the SDK went with its engine: ending is harmless
  EXPECT_FALSE(kept.active());
}

class Receiver : public Behaviour {
public:
  std::vector<std::string> got;
  static void describe(Describe<Receiver>& d) { d.op("AdSuccessCallBack", &Receiver::reply); }
  void reply(std::string s) { got.push_back(std::move(s)); }
};
SX_COMPONENT(Receiver);

TEST(AndroidActivityStandIn, RecordsEveryCallAndAnswersAVideoOnTheReceiver) {
  Engine engine;
  auto* receiver = engine.createObject("AndroidObj")->addComponent<Receiver>();
  AndroidActivity& android = AndroidActivity::of(engine);
  android.videoSeconds = 0.5;
  android.call("ChaPing");
  android.call("ShowBanner");
  android.call("GameVideo1", "2");
  EXPECT_EQ(android.count("ChaPing"), 1);
  EXPECT_EQ(android.calls().back().arg, "2");
  EXPECT_EQ(android.pendingVideos(), 1u);
  // 27 frames are 0.45 s, short of the 0.5 s video. Five more make about 0.53 s, so the reply must
  // fall between the two checks.
  for (int i = 0; i < 27; ++i) engine.step(frame);
  EXPECT_TRUE(receiver->got.empty());
  for (int i = 0; i < 5; ++i) engine.step(frame);
  // The reply carries the argument of the call, which lets the receiver tell which video has
  // finished.
  EXPECT_EQ(receiver->got, (std::vector<std::string>{"2"}));
  EXPECT_EQ(android.pendingVideos(), 0u);

  // The receiver goes before the video is requested; 40 frames, about 0.67 s, then carry it past
  // its end with nobody there.
  engine.destroy(receiver->gameObject());
  android.call("GameVideo1", "1");
  for (int i = 0; i < 40; ++i) engine.step(frame);
  EXPECT_TRUE(engine.log().contains("no AndroidObj")) << "a reply with nobody to take it is dropped";
}

}  // namespace
}  // namespace sx
