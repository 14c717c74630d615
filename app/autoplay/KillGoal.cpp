/*
 * Picks the nearest enemy that the objective's text names, steers towards it and taps X at
 * intervals while it is in reach and ahead. Both wanted() and act() choose the target afresh from
 * what is in sight, while the steering and the time of the last press carry over between frames.
 */
#include "app/autoplay/KillGoal.h"

#include <cctype>
#include <limits>

namespace sx {

namespace {
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

std::string KillGoal::kindOf(std::string_view name) {
  // "Soldier (Clone)" is cut at the bracket and then loses its space; "Soldier3" has no bracket
  // and loses its digit.
  size_t end = name.find('(');
  if (end == std::string_view::npos) end = name.size();
  while (end > 0 && (std::isdigit(static_cast<unsigned char>(name[end - 1])) || name[end - 1] == ' ')) --end;
  return std::string(name.substr(0, end));
}

std::vector<Seen> KillGoal::counting(const std::vector<Seen>& enemies, std::string_view objective) {
  std::string text = lower(objective);
  std::vector<Seen> named;
  for (const Seen& e : enemies) {
    std::string kind = lower(kindOf(e.name));
    // A name such as "12" leaves an empty kind, which would be found in any text and so always
    // count.
    if (!kind.empty() && text.find(kind) != std::string::npos) named.push_back(e);
  }
  return named.empty() ? enemies : named;
}

const Seen* KillGoal::nearest(const Sight& sight) {
  // Kept in a member because the returned pointer points into it; the next call replaces the list.
  targets_ = counting(sight.tagged("Enemy"), sight.label("Objective"));
  const Seen* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (const Seen& e : targets_) {
    float d = Vector3::Distance(e.position, sight.creature()->position);
    if (d < bestDistance) {
      bestDistance = d;
      best = &e;
    }
  }
  return best;
}

bool KillGoal::wanted(const Sight& sight) { return sight.creature() && nearest(sight) != nullptr; }

void KillGoal::act(const Sight& sight, Hands& hands) {
  const Seen* target = nearest(sight);
  if (!target || !sight.creature()) return;
  bool inReach = steering_.approach(sight, target->position, kReach, kAimCone, hands);
  // A negative lastPress_ means no bite yet, so the first one does not wait.
  if (inReach && (lastPress_ < 0 || sight.now() - lastPress_ >= kPressEvery)) {
    hands.tapKey(KeyCode::X);
    lastPress_ = sight.now();
  }
}

}  // namespace sx
