#include "app/autoplay/Steering.h"

#include <algorithm>
#include <cmath>

#include "app/autoplay/Hands.h"

namespace sx {

namespace {
// How often progress is checked, seconds, and how far the creature must have come meanwhile.
constexpr double kProgressEvery = 1.0;
constexpr float kLeastProgress = 0.6f;
// A detour: back off for a moment, then walk on turned away to one side. Another block soon
// after keeps the same side, so the creature works its way round what is in the way.
constexpr double kBackSeconds = 0.5, kDetourSeconds = 1.3;
constexpr float kDetourTurn = 0.6f;
constexpr double kSameSideWithin = 6.0;
// Runs (R toggles it) while the target is farther than this, walks when it is nearer; it tells
// whether it runs by how fast it moved since the last check, units per second.
constexpr float kRunBeyond = 18, kWalkWithin = 10, kRunningSpeed = 8;

// How much room the creature keeps from what it steers round, centre to centre, units.
constexpr float kVehicleRoom = 4.5f, kBuildingRoom = 9.0f;
// Beyond the room, the push fades out over this many units.
constexpr float kFade = 3.0f;

float flat(Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
Vector3 flatDir(Vector3 v) {
  float m = flat(v);
  return m > 1e-4f ? Vector3{v.x / m, 0, v.z / m} : Vector3{};
}

// Adds the sideways push of one obstacle that lies between the creature and its target.
void push(Vector3 me, Vector3 toTarget, float targetDistance, Vector3 at, float room, Vector3& way) {
  Vector3 off = me - at;
  off.y = 0;
  float d = flat(off);
  if (d > room + kFade || d < 1e-3f) return;
  Vector3 ahead = at - me;
  float along = Vector3::Dot(flatDir(toTarget), ahead);
  if (along < -1 || along > targetDistance) return;  // behind, or past the target
  float strength = std::clamp((room + kFade - d) / kFade, 0.0f, 1.5f);
  // Sideways, on the side the creature already is, so it passes rather than stops.
  Vector3 side{-toTarget.z, 0, toTarget.x};
  side = flatDir(side);
  if (Vector3::Dot(side, off) < 0) side = side * -1.0f;
  way = way + side * strength;
}
}  // namespace

Vector3 Steering::wayPoint(const Seen& me, Vector3 target, const std::vector<Seen>& vehicles, const std::vector<Seen>& buildings) {
  Vector3 to = target - me.position;
  to.y = 0;
  float distance = flat(to);
  Vector3 way = flatDir(to);
  for (const Seen& v : vehicles) push(me.position, to, distance, v.position, kVehicleRoom, way);
  for (const Seen& b : buildings) push(me.position, to, distance, b.position, kBuildingRoom, way);
  return me.position + flatDir(way) * std::min(distance, 8.0f);
}

float Steering::headingError(const Seen& me, Vector3 target) {
  Vector3 to = target - me.position;
  float want = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
  float have = std::atan2(me.forward.x, me.forward.z) * Mathf::Rad2Deg;
  return Mathf::DeltaAngle(have, want);
}

bool Steering::approach(const Sight& sight, Vector3 target, float reach, float aimCone, Hands& hands) {
  const Seen& me = *sight.creature();
  double now = sight.now();
  float distance = flat(target - me.position);
  Vector3 way = distance <= reach ? target : wayPoint(me, target, sight.tagged("Vehicle"), sight.tagged("Building"));
  float error = headingError(me, way);
  bool near = distance <= reach;

  if (now < detourUntil_) {
    bool backing = now < detourStart_ + kBackSeconds;
    hands.stick(detourSide_ * kDetourTurn, backing ? -1.0f : 1.0f);
    return false;
  }
  bool walking = !near && std::fabs(error) < kWalkCone;
  if (lastCheck_ < 0 || now - lastCheck_ >= kProgressEvery) {
    float moved = flat(me.position - lastPlace_);
    bool stuck = walking && lastCheck_ >= 0 && moved < kLeastProgress;
    if (walking && lastCheck_ >= 0 && !stuck) {
      bool running = moved / float(now - lastCheck_) > kRunningSpeed;
      if (running ? distance < kWalkWithin : distance > kRunBeyond) hands.tapKey(KeyCode::R);
    }
    lastPlace_ = me.position;
    lastCheck_ = now;
    if (stuck) {
      if (now - detourStart_ > kSameSideWithin) detourSide_ = random_.range(0, 2) == 0 ? -1.0f : 1.0f;
      detourStart_ = now;
      detourUntil_ = now + kBackSeconds + kDetourSeconds;
      hands.stick(detourSide_ * kDetourTurn, -1);
      return false;
    }
  }
  // Close by, only a small turn is needed; far off, keep the turn gentle while walking.
  float turn = std::clamp(error / kFullTurn, -1.0f, 1.0f);
  if (near && std::fabs(error) < aimCone * 0.5f) turn = 0;
  hands.stick(turn, walking ? 1.0f : 0.0f);
  return near && std::fabs(headingError(me, target)) <= aimCone;
}

}  // namespace sx
