#pragma once
// Stand-in for the daily-rewards package: two reward panels whose claim adds coins to the
// purchasing store.
//
//   DailyReward  once per calendar day (local time); the amount grows along `rewards` while the
//                player comes back on consecutive days, and starts over after a missed day.
//   TimedReward  again `intervalSeconds` after the last claim.
//
// Both go by the wall clock and keep their last claim in the preferences, under keys of their
// own. A stored value that cannot be read, or one from the future (the clock was turned back),
// is written to the log and treated as a claim made now, never as a free reward.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace sx {

class Text;
class Button;

// Seconds since 1970 (UTC), from the system clock unless a test or a script fixes it.
class WallClock final : public EngineModule {
public:
  static WallClock& of(Engine& engine);
  int64_t now() const;
  void set(int64_t secondsSince1970) { fixed_ = secondsSince1970; }
  void advance(int64_t seconds);
  void useSystemClock() { fixed_.reset(); }
  // The local calendar day of a moment, counted from 1970-01-01.
  static int64_t localDay(int64_t secondsSince1970);

private:
  std::optional<int64_t> fixed_;
};

class DailyReward : public Behaviour {
public:
  std::vector<int> rewards = {100, 150, 200, 300, 400, 600, 1000};  // coins for day 1, 2, ... of a run of days
  std::string currency = "coins";
  std::string key = "DailyReward";     // preferences: <key>.day (last claimed day), <key>.streak
  Ref<GameObject> panel;               // opened at start while a reward waits
  Ref<Button> claimButton;             // interactable while a reward waits
  Ref<Text> amountText;                // the waiting (or next) reward
  Ref<Text> statusText;                // "Day 3" / "Come back tomorrow"

  static void describe(Describe<DailyReward>& d) {
    d.SX_FIELD(rewards)
        .SX_FIELD(currency)
        .SX_FIELD(key)
        .SX_FIELD(panel)
        .SX_FIELD(claimButton)
        .SX_FIELD(amountText)
        .SX_FIELD(statusText)
        .SX_OP(Claim)
        .SX_OP(Open)
        .SX_OP(Close);
  }

  void Start() override;
  void Update() override;

  bool claimable() const;
  // Position in `rewards` of the reward a claim now would pay.
  int dayIndex() const;
  int amount() const;
  // Adds the day's coins when a reward waits; otherwise does nothing.
  void Claim();
  void Open();
  void Close();

private:
  struct Stored {
    int64_t day = -1;  // -1: never claimed
    int streak = 0;    // consecutive days claimed, up to and including `day`
  };
  Stored stored() const;
  void refresh();
};

class TimedReward : public Behaviour {
public:
  int reward = 250;                  // coins per claim
  int intervalSeconds = 4 * 3600;    // from one claim to the next
  std::string currency = "coins";
  std::string key = "TimedReward";   // preferences: the last claim, seconds since 1970, as text
  Ref<Button> claimButton;
  Ref<Text> timerText;               // "Free 250" or the time left, "3:59:12"

  static void describe(Describe<TimedReward>& d) {
    d.SX_FIELD(reward).SX_FIELD(intervalSeconds).SX_FIELD(currency).SX_FIELD(key).SX_FIELD(claimButton).SX_FIELD(timerText).SX_OP(Claim);
  }

  void Start() override;
  void Update() override;

  // Seconds until the next claim; 0 when one waits.
  int64_t secondsLeft() const;
  bool claimable() const { return secondsLeft() == 0; }
  void Claim();

private:
  std::optional<int64_t> lastClaim() const;
  void refresh();
};

}  // namespace sx
