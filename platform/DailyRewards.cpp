/*
 * Pays two kinds of recurring reward by comparing a claim time kept in the preferences with one
 * shared clock. The daily kind compares local calendar days and works out a position in its reward
 * list from a stored run of claims; the timed kind counts down from the second of its last claim.
 * Start repairs stored values before the first refresh, and later refreshes and claims build on
 * that. Eligibility is not cached: it is worked out again from the preferences each time, so a
 * running session notices midnight or the end of a countdown by itself.
 */
#include "platform/DailyRewards.h"

#include <charconv>
#include <chrono>
#include <ctime>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"

namespace sx {
SX_COMPONENT(DailyReward);
SX_COMPONENT(TimedReward);

// Creates the clock on first use. Both reward components get the same module from an engine, so a
// time fixed here holds for both.
WallClock& WallClock::of(Engine& engine) {
  if (auto* m = engine.module<WallClock>()) return *m;
  return engine.addModule<WallClock>();
}

int64_t WallClock::now() const {
  if (fixed_) return *fixed_;
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Leaves the clock fixed, even if it was following the system until now. Further calls add up:
// fixed at 1000, advancing by 60 twice gives 1120.
void WallClock::advance(int64_t seconds) { fixed_ = now() + seconds; }

int64_t WallClock::localDay(int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm local{};
  localtime_r(&tt, &local);
  namespace ch = std::chrono;
  // The local date is counted as if it were a UTC date, so neighbouring dates differ by exactly 1
  // even when a clock change makes the local day 23 or 25 hours long. Dividing the seconds by
  // 86400 would not ensure that.
  ch::year_month_day ymd{ch::year(local.tm_year + 1900), ch::month(unsigned(local.tm_mon + 1)), ch::day(unsigned(local.tm_mday))};
  return ch::sys_days(ymd).time_since_epoch().count();
}

namespace {
std::optional<int64_t> parseSeconds(const std::string& s) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must fill the whole text: "", "12x", "-5" and a value too big for 64 bits all give
  // nullopt.
  if (ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}
void setText(const Ref<Text>& t, std::string s) {
  if (Text* text = t.get()) text->text = std::move(s);
}
}  // namespace

// ---- daily ---------------------------------------------------------------------------------

DailyReward::Stored DailyReward::stored() const {
  const Prefs& p = engine().prefs();
  Stored s;
  if (!p.has(key + ".day")) return s;
  s.day = p.getInt(key + ".day", -1);
  s.streak = p.getInt(key + ".streak", 0);
  if (s.streak < 0) s.streak = 0;
  return s;
}

// Tests for an earlier day, not merely a different one, so a claim dated after today does not open
// a reward.
bool DailyReward::claimable() const {
  int64_t today = WallClock::localDay(WallClock::of(engine()).now());
  return stored().day < today;
}

int DailyReward::dayIndex() const {
  if (rewards.empty()) return 0;
  int64_t today = WallClock::localDay(WallClock::of(engine()).now());
  Stored s = stored();
  int streak = s.day == today - 1 ? s.streak : 0;  // a missed day starts the run over
  if (s.day == today) streak = s.streak - 1;       // already claimed: the one just paid
  // A claim stored for today with a streak of 0 gives -1 above, and a negative remainder would
  // index outside the list.
  if (streak < 0) streak = 0;
  // Wraps after the last reward: with seven rewards, a streak of 7 from yesterday gives position
  // 0.
  return streak % int(rewards.size());
}

int DailyReward::amount() const { return rewards.empty() ? 0 : rewards[size_t(dayIndex())]; }

void DailyReward::Start() {
  int64_t today = WallClock::localDay(WallClock::of(engine()).now());
  Prefs& prefs = engine().prefs();
  const std::string dayKey = key + ".day";
  // A value that reads as its default whatever default is asked for is not a whole number.
  if (prefs.has(dayKey) && prefs.getInt(dayKey, 1) != prefs.getInt(dayKey, 2)) {
    engine().log().warning("DailyReward: the saved day of the last claim cannot be read; counting it as no claim yet",
                           gameObject()->logPath());
    prefs.deleteKey(dayKey);
    prefs.deleteKey(key + ".streak");
  }
  Stored s = stored();
  if (s.day > today) {
    engine().log().warning("DailyReward: the last claim is dated after today; counting it as today's", gameObject()->logPath());
    // The streak stays as stored, so a claim tomorrow continues the run.
    engine().prefs().setInt(key + ".day", int(today));
  }
  if (panel) panel->setActive(claimable() && !rewards.empty());
  refresh();
}

void DailyReward::Update() { refresh(); }

void DailyReward::refresh() {
  bool waiting = claimable() && !rewards.empty();
  if (Button* b = claimButton.get()) b->interactable = waiting;
  setText(amountText, std::to_string(amount()));
  setText(statusText, waiting ? "Day " + std::to_string(dayIndex() + 1) : std::string("Come back tomorrow"));
}

void DailyReward::Claim() {
  if (rewards.empty()) {
    engine().log().warning("Please assign the daily rewards", gameObject()->logPath());
    return;
  }
  if (!claimable()) return;
  int64_t today = WallClock::localDay(WallClock::of(engine()).now());
  // Amount and streak must be read before the day is written, because dayIndex() depends on the
  // stored day. With the default rewards and a streak of 2 from yesterday, the position is 2: this
  // pays 200 and stores 3.
  int pay = amount();
  int streak = dayIndex() + 1;
  Prefs& p = engine().prefs();
  p.increaseFunds(currency, pay);
  p.setInt(key + ".day", int(today));
  p.setInt(key + ".streak", streak);
  engine().log().info("daily reward: " + std::to_string(pay) + " " + currency, gameObject()->logPath());
  refresh();
}

void DailyReward::Open() {
  if (panel) panel->setActive(true);
}
void DailyReward::Close() {
  if (panel) panel->setActive(false);
}

// ---- timed ---------------------------------------------------------------------------------

std::optional<int64_t> TimedReward::lastClaim() const {
  const Prefs& p = engine().prefs();
  if (!p.has(key)) return std::nullopt;
  return parseSeconds(p.getString(key, ""));
}

void TimedReward::Start() {
  Prefs& p = engine().prefs();
  int64_t now = WallClock::of(engine()).now();
  // With nothing stored, nothing is written, so a first reward waits at once.
  if (p.has(key)) {
    std::optional<int64_t> last = lastClaim();
    if (!last) {
      engine().log().warning("TimedReward: the stored claim time \"" + p.getString(key, "") + "\" is not a time; the timer starts now",
                             gameObject()->path());
      p.setString(key, std::to_string(now));
    } else if (*last > now) {
      engine().log().warning("TimedReward: the last claim is dated in the future; the timer starts now", gameObject()->logPath());
      p.setString(key, std::to_string(now));
    }
  }
  refresh();
}

void TimedReward::Update() { refresh(); }

int64_t TimedReward::secondsLeft() const {
  std::optional<int64_t> last = lastClaim();
  if (!last) return 0;
  // A negative interval counts as 0. With a claim at 1000, an interval of 14400 and a clock at
  // 1100, 14300 seconds are left.
  int64_t left = *last + std::max(intervalSeconds, 0) - WallClock::of(engine()).now();
  return left > 0 ? left : 0;
}

void TimedReward::refresh() {
  int64_t left = secondsLeft();
  if (Button* b = claimButton.get()) b->interactable = left == 0;
  if (left == 0) {
    setText(timerText, "Free " + std::to_string(reward));
    return;
  }
  char buf[32];
  // Hours are not wrapped at 24: 14300 seconds show as 3:58:20 and 100000 as 27:46:40.
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", (long long)(left / 3600), (long long)(left / 60 % 60), (long long)(left % 60));
  setText(timerText, buf);
}

void TimedReward::Claim() {
  // Checked here as well as through the button, so a repeated call before the interval has passed
  // pays nothing.
  if (!claimable()) return;
  Prefs& p = engine().prefs();
  p.increaseFunds(currency, reward);
  p.setString(key, std::to_string(WallClock::of(engine()).now()));
  engine().log().info("timed reward: " + std::to_string(reward) + " " + currency, gameObject()->logPath());
  refresh();
}

}  // namespace sx
