// The automatic player before advertisements: it closes an interstitial once it can, skips a
// video it did not ask for, watches one that pays, and taps the chest box open.
#include <gtest/gtest.h>

#include "app/autoplay/Ads.h"
#include "app/autoplay/Hands.h"
#include "app/autoplay/Sight.h"
#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"
#include "game/monetisation/AndroidTool.h"
#include "game/monetisation/CheckTouch.h"
#include "game/monetisation/GameAdManager.h"
#include "platform/AdMediation.h"
#include "platform/AndroidActivity.h"

namespace sx {
namespace {

constexpr float frame = 1.0f / 60.0f;

// Drives the ad player as an input source: each time it runs, a fresh Sight is built, the ads may
// decide on a press, and the hands are applied whether or not they did. Only presses with a name
// are recorded. The source captures this, so a Player must stay where it was built.
struct Player {
  Engine engine;
  Ads ads;
  Hands hands;
  std::vector<std::string> presses;
  explicit Player(EngineConfig c = {}) : engine(c) {
    engine.addModule<UISystem>(engine);
    engine.addInputSource([this](Engine& e) {
      Sight sight(e, nullptr);
      if (ads.act(sight, hands) && !ads.pressed().empty()) presses.push_back(ads.pressed());
      hands.apply(e);
    });
  }
  void play(double s) {
    // Adding 0.5 rounds to the nearest frame, so 1.9 s gives 114 frames even if the division falls
    // just short.
    for (int i = 0; i < int(s / frame + 0.5); ++i) engine.step(frame);
  }
};

TEST(AutoplayAds, ClosesAnInterstitialAsSoonAsItsCloseButtonComes) {
  Player p;
  AdMediation::of(p.engine).initialize(true);
  AdMediation::of(p.engine).showInterstitial(1);
  p.play(1.9);
  EXPECT_EQ(AdOverlay::of(p.engine).showing(), AdOverlay::Kind::Interstitial) << "still counting";
  p.play(0.8);
  EXPECT_EQ(AdOverlay::of(p.engine).showing(), AdOverlay::Kind::None);
  EXPECT_EQ(p.presses, std::vector<std::string>{"Close"});
}

TEST(AutoplayAds, SkipsAVideoThatDoesNotPayAndWatchesOneItAskedFor) {
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "asked for" : "not asked for");
    Player p;
    int paid = 0;
    AndroidActivity::of(p.engine).videoSeconds = 3;
    p.play(0.1);
    // The request has to be announced before the video starts; without it the player presses Skip
    // and the callback does not run.
    if (asked) p.ads.askedForVideo(p.engine.time().unscaledTime());
    AndroidTool::single()->CallAdEvent(AndroidToolEnum::whosyourdaddy, [&] { ++paid; });
    p.play(3.2);
    EXPECT_EQ(paid, asked ? 1 : 0);
    EXPECT_EQ(p.presses, asked ? std::vector<std::string>{} : std::vector<std::string>{"Skip"});
    EXPECT_EQ(AdOverlay::of(p.engine).showing(), AdOverlay::Kind::None);
  }
}

TEST(AutoplayAds, TapsTheChestBoxOpen) {
  EngineConfig c;
  c.content = STOMRAX_SOURCE_CONTENT;
  Player p(c);
  AdOverlay::of(p.engine).enabled = false;
  // With the bridge unsuppressed StartGame goes through the chest box, and with the overlay
  // disabled the recorded presses belong to the box alone.
  AndroidTool::single()->ShieldAddress = false;
  int started = 0;
  GameAdManager::StartGame([&] { ++started; });
  p.play(3);
  EXPECT_EQ(started, 1);
  ASSERT_FALSE(p.presses.empty());
  EXPECT_EQ(p.presses.front(), "Tap!");
  EXPECT_GE(p.presses.size(), 6u);
  // Three seconds hold 180 frames, so at most 15 presses means no more than five a second on
  // average.
  EXPECT_LE(p.presses.size(), 15u) << "a person's pace, not one tap a frame";
}

}  // namespace
}  // namespace sx
