// The daily and timed reward panels, by a wall clock the test sets.
#include <gtest/gtest.h>

#include <ctime>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "platform/DailyRewards.h"

namespace sx {
namespace {

// Moves a wall clock by hand and checks what the daily and timed rewards pay, show and save. A
// test sets the clock, steps the engine so that the components see the new time, calls Claim and
// reads the coins back from the prefs. The daily tests share the wiring in Panel, while the timed
// ones build their few objects themselves. Each case starts with its own engine, so a claim made
// in one can't spoil the next.
constexpr float frame = 1.0f / 60.0f;
constexpr int64_t kHour = 3600;

// Noon, local time, of a day in December 2026 (day 1 = the 1st).
int64_t noonOf(int day) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = day;
  t.tm_hour = 12;
  // Lets mktime work out daylight saving; the zero from the initialiser would claim standard time
  // and shift the hour in places where summer time runs in December.
  t.tm_isdst = -1;
  return int64_t(std::mktime(&t));
}

struct Panel {
  explicit Panel(int64_t now) {
    WallClock::of(engine).set(now);
    GameObject* go = engine.createObject("Daily");
    // Off until the rewards, panel, button and text are set, so the component first runs fully
    // wired, with the clock already at the test's day.
    go->setActive(false);
    daily = go->addComponent<DailyReward>();
    daily->rewards = {100, 200, 300};
    panel = engine.createObject("DailyPanel");
    panel->setActive(false);
    daily->panel = panel;
    claim = engine.createObject("Claim")->addComponent<Button>();
    daily->claimButton = claim;
    amount = engine.createObject("Amount")->addComponent<Text>();
    daily->amountText = amount;
    go->setActive(true);
    engine.step(frame);
  }
  // The step matters: the panel and button follow the new time only once a frame has run.
  void at(int64_t t) {
    WallClock::of(engine).set(t);
    engine.step(frame);
  }
  long long coins() { return engine.prefs().getFunds("coins"); }
  Engine engine;
  DailyReward* daily = nullptr;
  GameObject* panel = nullptr;
  Button* claim = nullptr;
  Text* amount = nullptr;
};

TEST(DailyReward, OneClaimADayGrowingOverConsecutiveDaysAndStartingOverAfterAMiss) {
  Panel p(noonOf(10));
  EXPECT_TRUE(p.panel->activeSelf()) << "a waiting reward opens the panel";
  EXPECT_TRUE(p.claim->interactable);
  EXPECT_EQ(p.amount->text, "100");
  struct Step {
    int64_t at;
    long long coinsAfter;  // after one Claim
  };
  // The totals add up over the run: 100, nothing, +200, +300, then +100 for the restarted list and
  // +100 after the missed 14th, 800 in all.
  const Step steps[] = {
      {noonOf(10), 100},              // day 1 of a run
      {noonOf(10) + 5 * kHour, 100},  // the same day: nothing more
      {noonOf(11) - 11 * kHour, 300}, // just after midnight: day 2
      {noonOf(12), 600},              // day 3
      {noonOf(13), 700},              // the list starts over after its last day
      {noonOf(15), 800},              // a missed day: back to day 1
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    p.at(s.at);
    p.daily->Claim();
    p.engine.step(frame);
    EXPECT_EQ(p.coins(), s.coinsAfter);
    EXPECT_FALSE(p.claim->interactable);
  }
  EXPECT_EQ(p.engine.prefs().getInt("DailyReward.streak"), 1);
}

TEST(DailyReward, AClockTurnedBackPaysNothingUntilTheNextDay) {
  Panel p(noonOf(20));
  p.daily->Claim();
  p.engine.step(frame);
  // The stored claim says a later day, as after the clock was turned back.
  p.engine.prefs().setInt("DailyReward.day", int(WallClock::localDay(noonOf(25))));
  // Called by hand so that the component reads the changed day again.
  p.daily->Start();
  EXPECT_TRUE(p.engine.log().contains("dated after today"));
  p.daily->Claim();
  EXPECT_EQ(p.coins(), 100);
  // Paying on the 21st shows that the stored 25th doesn't block claims until the 25th, and the 200
  // shows that the streak survived.
  p.at(noonOf(21));
  p.daily->Claim();
  EXPECT_EQ(p.coins(), 300) << "the next day pays again, as day 2";
}

TEST(DailyReward, ASavedDayThatCannotBeReadCountsAsNoClaimOnceWithALogLine) {
  for (bool asFloat : {false, true}) {
    SCOPED_TRACE(asFloat ? "a float" : "a string");
    Panel p(noonOf(20));
    if (asFloat) p.engine.prefs().setFloat("DailyReward.day", 3.5f);
    else p.engine.prefs().setString("DailyReward.day", "yesterday");
    p.daily->Start();
    EXPECT_EQ(p.engine.log().count("cannot be read; counting it as no claim yet"), 1);
    EXPECT_TRUE(p.panel->activeSelf());
    p.daily->Claim();
    p.daily->Claim();
    // Must find a readable day left by the first claim; otherwise it would log again and pay a
    // second time.
    p.daily->Start();  // the menu opened again the same day
    p.daily->Claim();
    EXPECT_EQ(p.coins(), 100) << "one reward for the day";
    EXPECT_EQ(p.engine.log().count("cannot be read"), 1);
  }
}

TEST(TimedReward, ItPaysAgainOnlyAfterItsInterval) {
  Engine engine;
  WallClock& clock = WallClock::of(engine);
  clock.set(noonOf(5));
  auto* timed = engine.createObject("Timed")->addComponent<TimedReward>();
  timed->intervalSeconds = 2 * kHour;
  auto* label = engine.createObject("Label")->addComponent<Text>();
  timed->timerText = label;
  engine.step(frame);
  EXPECT_EQ(label->text, "Free 250");
  timed->Claim();
  timed->Claim();
  EXPECT_EQ(engine.prefs().getFunds("coins"), 250);
  // 3600 + 3540 + 59 = 7199 of the 7200 seconds, so one is left and Claim is refused.
  clock.advance(kHour + 59 * 60 + 59);
  engine.step(frame);
  EXPECT_EQ(label->text, "0:00:01");
  timed->Claim();
  EXPECT_EQ(engine.prefs().getFunds("coins"), 250);
  clock.advance(1);
  // No frame runs after the last second, so Claim has to look at the clock itself; exactly 7200
  // seconds is enough.
  timed->Claim();
  EXPECT_EQ(engine.prefs().getFunds("coins"), 500);
}

TEST(TimedReward, AStoredTimeThatCannotBeTrustedRestartsTheTimer) {
  for (const char* stored : {"soon", "-5", "99999999999", ""}) {
    SCOPED_TRACE(stored);
    Engine engine;
    WallClock::of(engine).set(noonOf(5));
    // Stored before the component exists, so it is there at the first read.
    engine.prefs().setString("TimedReward", stored);
    auto* timed = engine.createObject("Timed")->addComponent<TimedReward>();
    engine.step(frame);
    EXPECT_FALSE(timed->claimable()) << "never a free reward from a damaged save";
    // The wait starts afresh from now: the full interval, neither shortened nor stretched by the
    // stored value.
    EXPECT_EQ(timed->secondsLeft(), timed->intervalSeconds);
    EXPECT_TRUE(engine.log().contains("TimedReward:"));
  }
}

}  // namespace
}  // namespace sx
