#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace sx {

class PhysicsWorld;

// The first static collider straight below `from` within `distance`: not a body, not a
// character, not a part of `self` (may be null). What things stand on.
std::optional<RaycastHit> staticGroundBelow(PhysicsWorld& world, Vector3 from, float distance, const Transform* self);

// Puts its object on the ground when it starts: casts down from well above it and sets it on
// the first static collider below (a terrain or any static ground) plus "offset" (0). An
// object with a CharacterController is lifted so that its capsule starts standing, not inside
// the ground; an object with nothing under it stays where it is. Its Start runs before the
// other Starts of the frame, so they see the object where it stands.
class SnapToGround final : public Behaviour {
public:
  float offset = 0.0f;
  // How far above the object the cast starts, and how far below it looks.
  static constexpr float kCastHeight = 500.0f;
  static constexpr float kCastDepth = 1000.0f;

  static void describe(Describe<SnapToGround>& d);
  void Awake() override;
  void Start() override;
  // Snaps now; false when there was no ground under it.
  bool Snap();
};

}  // namespace sx
