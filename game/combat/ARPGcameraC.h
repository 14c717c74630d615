#pragma once
// The third-person camera that follows the creature and steers it: the stick's side axis and
// the look axes turn a yaw, and whenever the player gives input the creature's body is turned
// to it. The camera swings behind the body smoothly, keeps the aim attacks use, and pulls in
// when a "Wall" stands between the creature and the camera. Angles are degrees.
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace sx {

class ARPGcameraC : public Behaviour {
public:
  Ref<Transform> target;      // looked at and followed; the creature "Player" when unset
  Ref<Transform> targetBody;  // turned to the yaw; `target` when unset
  float targetHeight = 1.2f;  // look point above the target, units
  float distance = 4.0f;      // behind the look point, units
  float maxDistance = 6.0f, minDistance = 1.0f;  // kept for tuning; not read
  float xSpeed = 20;   // yaw per unit of "Mouse X", x 0.04
  float ySpeed = 120;  // pitch per unit of "Mouse Y", x 0.02
  float yMinLimit = -10, yMaxLimit = 70;
  float zoomRate = 80;  // kept for tuning; not read
  float rotationDampening = 3;  // share of the remaining yaw closed per second
  float TurnSpeed = 30;  // full side stick turns TurnSpeed x 6 degrees per second
  float heightDamping = 3;  // kept for tuning; not read
  float x = 20;  // yaw
  float y = 0;   // pitch of the aim
  float lookAngle = 0;  // pitch of the camera itself
  Quaternion aim;
  float aimAngle = 8;  // the aim is this much above the pitch
  bool lockOn = false;  // turn the body even without input
  RaycastHit hit;       // last wall test

  static void describe(Describe<ARPGcameraC>& d);
  static void validate(const ARPGcameraC& c, LoadContext& ctx);

  void Start() override;
  void LateUpdate() override;

private:
  std::vector<RaycastHit> hits_;
};

}  // namespace sx
