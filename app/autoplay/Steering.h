#pragma once
// Walking the creature to a point the way a person does with the stick: the side axis turns it
// (the camera rig turns the body to the stick), the forward axis walks it once it roughly faces
// the way, running while the way is long. Cars and buildings in sight push the way aside, as a
// person steers round them. When it stops making way (a car, a building's corner) it backs off, walks on turned
// to one side for a moment and tries again; the side comes from the player's seeded generator.
#include "app/autoplay/Sight.h"
#include "engine/random/Random.h"

#include <vector>

namespace sx {

class Hands;

class Steering {
public:
  // Degrees of heading error that the stick corrects at full deflection.
  static constexpr float kFullTurn = 30;
  // Walks on only while facing the point within this many degrees.
  static constexpr float kWalkCone = 50;

  explicit Steering(Random& random) : random_(random) {}

  // One frame towards `target`. True when the creature is within `reach` units and faces it
  // within `aimCone` degrees: the moment to attack.
  bool approach(const Sight& sight, Vector3 target, float reach, float aimCone, Hands& hands);
  // The point to head for on the way to `target`, bent away from what stands in the way.
  static Vector3 wayPoint(const Seen& me, Vector3 target, const std::vector<Seen>& vehicles, const std::vector<Seen>& buildings);
  // Signed heading error to the point, degrees, positive to the right.
  static float headingError(const Seen& me, Vector3 target);

private:
  Random& random_;
  Vector3 lastPlace_;        // where it stood at the last progress check
  double lastCheck_ = -1;    // when that was
  double detourStart_ = -1e9;  // when the last detour began
  double detourUntil_ = -1;    // off to one side until then
  float detourSide_ = 1;
};

}  // namespace sx
