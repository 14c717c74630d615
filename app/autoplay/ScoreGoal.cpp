/*
 * Reads the score and its goal from a label and, while the score is short, steers to the nearest
 * prop not yet ticked off and taps X at it. A prop is ticked off by time, not by its state: act()
 * notes when it first came in reach and later adds its path to a list that nearestProp() skips.
 */
#include "app/autoplay/ScoreGoal.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace sx {

namespace {
std::optional<long long> number(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  long long v = 0;
  auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be one number: "120x" stops the parse early and gives nothing, as does a
  // value too large for the type.
  if (s.empty() || err != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}
}  // namespace

std::optional<std::pair<long long, long long>> ScoreGoal::readGoal(std::string_view text) {
  // The spaces are part of the separator: "120 - 500" splits at 3 into 120 and 500, while
  // "120-500" is no goal.
  size_t dash = text.find(" - ");
  if (dash == std::string_view::npos) return std::nullopt;
  auto score = number(text.substr(0, dash));
  auto goal = number(text.substr(dash + 3));
  if (!score || !goal) return std::nullopt;
  return std::pair{*score, *goal};
}

std::optional<Seen> ScoreGoal::nearestProp(const Sight& sight) const {
  std::optional<Seen> best;
  float bestDistance = std::numeric_limits<float>::max();
  for (const Seen& p : sight.tagged("Props")) {
    if (std::find(smashed_.begin(), smashed_.end(), p.path) != smashed_.end()) continue;
    float d = Vector3::Distance(p.position, sight.creature()->position);
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return best;
}

bool ScoreGoal::wanted(const Sight& sight) {
  if (!sight.creature()) return false;
  auto goal = readGoal(sight.label("Goal"));
  return goal && goal->first < goal->second && nearestProp(sight);
}

void ScoreGoal::act(const Sight& sight, Hands& hands) {
  auto prop = nearestProp(sight);
  if (!prop) return;
  // A new target starts its own clock, or it would inherit the time spent on the last one.
  if (prop->path != current_) {
    current_ = prop->path;
    inReachSince_ = -1;
  }
  bool inReach = steering_.approach(sight, prop->position, kReach, kAimCone, hands);
  if (inReach && inReachSince_ < 0) inReachSince_ = sight.now();
  // The clock is not reset when the prop leaves reach. First reached at 10.0, it is ticked off on
  // the first frame at or after 11.2, and the next frame picks another.
  if (inReachSince_ >= 0 && sight.now() - inReachSince_ >= kSmashSeconds) smashed_.push_back(current_);
  if (inReach && (lastPress_ < 0 || sight.now() - lastPress_ >= kPressEvery)) {
    hands.tapKey(KeyCode::X);
    lastPress_ = sight.now();
  }
}

}  // namespace sx
