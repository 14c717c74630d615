/*
 * Turns the enemies in sight into one target and bites it. nearest() refills targets_ with those
 * the objective names and returns a pointer into that list, so wanted() and act() each pick the
 * target afresh. Steering walks there and reports when a bite would land; lastPress_ spaces the
 * presses.
 */
#include "app/autoplay/KillGoal.h"

#include <cctype>
#include <limits>

namespace sx {

namespace {
void lowerInto(std::string_view s, std::string& out) {
  out.assign(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
}
// Cuts at the first '(' and then drops trailing digits and spaces: "Soldier (Clone)" becomes
// "Soldier " and then "Soldier". The result points into `name`, which must outlive it.
std::string_view kindView(std::string_view name) {
  size_t end = name.find('(');
  if (end == std::string_view::npos) end = name.size();
  while (end > 0 && (std::isdigit(static_cast<unsigned char>(name[end - 1])) || name[end - 1] == ' ')) --end;
  return name.substr(0, end);
}
}  // namespace

std::string KillGoal::kindOf(std::string_view name) { return std::string(kindView(name)); }

std::vector<Seen> KillGoal::counting(const std::vector<Seen>& enemies, std::string_view objective) {
  std::vector<Seen> out;
  counting(enemies, objective, out);
  return out;
}

void KillGoal::counting(const std::vector<Seen>& enemies, std::string_view objective, std::vector<Seen>& out) {
  thread_local std::string text, kind;
  lowerInto(objective, text);
  size_t n = 0;
  for (const Seen& e : enemies) {
    lowerInto(kindView(e.name), kind);
    // An empty kind, from a name such as "12", would be found in every text, so it is skipped.
    if (kind.empty() || text.find(kind) == std::string::npos) continue;
    // Overwriting entries already there reuses their strings' room.
    if (n < out.size()) out[n] = e;
    else out.push_back(e);
    ++n;
  }
  if (n == 0) out = enemies;
  else out.resize(n);
}

const Seen* KillGoal::nearest(const Sight& sight) {
  counting(sight.tagged("Enemy"), sight.label("Objective"), targets_);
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
  if (inReach && (lastPress_ < 0 || sight.now() - lastPress_ >= kPressEvery)) {
    hands.tapKey(KeyCode::X);
    lastPress_ = sight.now();
  }
}

}  // namespace sx
