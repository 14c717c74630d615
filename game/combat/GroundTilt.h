#pragma once
// Leans a character's body to the ground it stands on, smoothly: nose up a hill, nose down into
// a valley, a shoulder down across a bank. Its heading is left to whoever turns it (the camera
// rig), so a lean kept through a turn settles to the new slope under the new heading.
//
// Scene fields: "body" (the transform that leans; its own by default), "scene" ("jungle": the
// scene it leans in, where the camera rig keeps a body's tilt; empty: every scene),
// "footprint" (1.5: half the distance between the probes ahead, behind and to the sides),
// "maxTilt" (30 degrees), "smoothing" (6: how fast the lean follows, per second).
// In the air the body rights itself at the same pace.
#include <string>

#include "engine/core/Component.h"

namespace sx {

class GroundTilt final : public Behaviour {
public:
  Ref<Transform> body;
  std::string scene = "jungle";
  float footprint = 1.5f;
  float maxTilt = 30.0f;
  float smoothing = 6.0f;

  static void describe(Describe<GroundTilt>& d);
  static void validate(const GroundTilt& g, LoadContext& ctx);
  void Start() override;
  void Update() override;

  // The ground's up direction under the character (world up when there is none near).
  Vector3 groundUp() const;

private:
  bool active_ = false;  // in the scene it leans in
};

}  // namespace sx
