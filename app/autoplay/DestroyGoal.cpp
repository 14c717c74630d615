/*
 * Picks a target for the objective, walks to it and bites with X. wanted() has to run before act()
 * on the same sight: it checks that there is a creature, which choose() relies on, and refreshes
 * which vehicles stand still. Both call choose(), so the target is picked anew each time and act()
 * only remembers its path, to time how long it has been in reach.
 */
#include "app/autoplay/DestroyGoal.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace sx {

namespace {
std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
// Height is left out, so a marker hovering high above a building still measures as close to it.
float flatDistance(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }
}  // namespace

bool DestroyGoal::asksForBuildings(std::string_view objective) {
  std::string t = lower(objective);
  return t.find("marked building") != std::string::npos;
}

bool DestroyGoal::asksForVehicles(std::string_view objective) {
  std::string t = lower(objective);
  // The leading space keeps words like "scars" from matching.
  return t.find("vehicle") != std::string::npos || t.find(" cars") != std::string::npos;
}

void DestroyGoal::watchVehicles(const Sight& sight) {
  std::map<std::string, Vector3> now;
  for (const Seen& v : sight.tagged("Vehicle")) {
    auto it = lastSeenAt_.find(v.path);
    // A vehicle without a position from the previous call counts as driving, so a newly seen one
    // is parked at the second look at the earliest.
    still_[v.path] = it != lastSeenAt_.end() && Vector3::Distance(it->second, v.position) < 0.02f;
    now[v.path] = v.position;
  }
  lastSeenAt_ = std::move(now);
}

std::optional<DestroyGoal::Aim> DestroyGoal::choose(const Sight& sight) {
  const Vector3 me = sight.creature()->position;
  const std::string& objective = sight.label("Objective");
  if (asksForBuildings(objective)) {
    // The marker hovers over the front of its building: stand at its foot, bite the building.
    std::optional<Aim> best;
    float bestDistance = std::numeric_limits<float>::max();
    const std::vector<Seen>& buildings = sight.tagged("Building");
    for (const Seen& m : sight.named("Marker")) {
      float d = flatDistance(m.position, me);
      if (d >= bestDistance) continue;
      const Seen* under = nullptr;
      float underDistance = 15;
      for (const Seen& b : buildings) {
        float bd = flatDistance(b.position, m.position);
        if (bd < underDistance) underDistance = bd, under = &b;
      }
      // A marker with no building within 15 units is passed over before bestDistance is set, so it
      // can't hide a farther one that has a building.
      if (!under) continue;
      bestDistance = d;
      best = Aim{{m.position.x, 0, m.position.z}, kMarkerReach, under->position, m.path, true};
    }
    if (best) return best;
  }
  if (!asksForVehicles(objective)) return std::nullopt;
  const std::vector<Seen>& flames = sight.named("VehicleFire");
  std::optional<Aim> best;
  float bestScore = std::numeric_limits<float>::max();
  for (const Seen& v : sight.tagged("Vehicle")) {
    if (std::find(givenUp_.begin(), givenUp_.end(), v.path) != givenUp_.end()) continue;
    bool wreck = std::any_of(flames.begin(), flames.end(),
                             [&](const Seen& f) { return flatDistance(f.position, v.position) < kWreckFlames; });
    if (wreck) continue;
    float d = flatDistance(v.position, me);
    // A parked one is an easier bite than one driving past.
    float score = d + (still_[v.path] ? 0.0f : 40.0f);
    if (score >= bestScore) continue;
    bestScore = score;
    // Stand short of it, so it is past the point walked to and not steered round.
    Vector3 to = me - v.position;
    to.y = 0;
    Vector3 near = v.position + to.normalized() * 1.5f;
    best = Aim{{near.x, 0, near.z}, kVehicleReach, v.position, v.path, false};
  }
  return best;
}

bool DestroyGoal::wanted(const Sight& sight) {
  if (!sight.creature()) return false;
  watchVehicles(sight);
  return choose(sight).has_value();
}

void DestroyGoal::act(const Sight& sight, Hands& hands) {
  std::optional<Aim> aim = choose(sight);
  if (!aim) return;
  // A new target restarts the time in reach, while the pace of bites carries over.
  if (aim->path != current_) {
    current_ = aim->path;
    inReachSince_ = -1;
  }
  const Vector3 me = sight.creature()->position;
  bool there = flatDistance(me, aim->standAt) <= aim->reach ||
               (aim->building && flatDistance(me, aim->face) <= kAgainstBuilding);
  bool facing = false;
  if (there) {
    // At the spot: turn to what is to be bitten, without walking.
    facing = steering_.approach(sight, aim->face, flatDistance(me, aim->face) + 1, kAimCone, hands);
    if (inReachSince_ < 0) inReachSince_ = sight.now();
    // The time counts from first arrival and isn't reset by stepping out of reach: reached at 30,
    // a vehicle is dropped after 42 and stays dropped. Buildings are never given up.
    if (sight.now() - inReachSince_ > kGiveUpAfter && !aim->building) givenUp_.push_back(aim->path);
  } else {
    steering_.approach(sight, aim->standAt, aim->reach, kAimCone, hands);
  }
  if (facing && (lastPress_ < 0 || sight.now() - lastPress_ >= kPressEvery)) {
    hands.tapKey(KeyCode::X);
    lastPress_ = sight.now();
  }
}

}  // namespace sx
