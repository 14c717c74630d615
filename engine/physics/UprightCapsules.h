#pragma once
// Capsules standing upright (a sphere is one with no segment), one moving in a straight line:
// where it first touches the other, in closed form. Characters meet characters far more often
// than anything else in a crowd, and this is exact and cheap where a general convex cast
// iterates.
#include <optional>

#include "engine/math/Math.h"

namespace sx {

struct UprightCapsule {
  Vector3 centre;
  float halfSegment = 0;  // centre to the centre of a cap
  float radius = 0;
};

struct CapsuleContact {
  float fraction;  // of the move, 0 when they already touch or overlap
  Vector3 normal;  // from the still capsule toward the moving one
  Vector3 point;   // on the still capsule's surface
};

// The first contact of `moving` going by `motion` with `still`, or none within the move.
std::optional<CapsuleContact> sweepUpright(const UprightCapsule& moving, Vector3 motion, const UprightCapsule& still);

// Dropping straight down by `drop` (> 0) onto an unrotated box with these half extents, while
// the capsule's lowest point is over the box's top face and not below it: that point meets the
// face first. Empty when the case does not apply (`applies` false) or the drop ends short.
std::optional<CapsuleContact> dropOntoBox(const UprightCapsule& moving, float drop, Vector3 boxCentre, Vector3 halfExtents,
                                          bool& applies);

}  // namespace sx
