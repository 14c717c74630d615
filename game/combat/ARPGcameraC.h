#pragma once
// The third-person camera that follows the creature and steers it: the stick's side axis and
// the look axes turn a yaw, and whenever the player gives input the creature's body is turned
// to it. The camera swings behind the body smoothly, keeps the aim attacks use, and never enters
// what stands: it is pulled in front of the first obstacle between the look point and its place
// (a sphere swept along the line; a "Wall" is one such obstacle) and eases back out when the
// way is clear. Angles are degrees.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/combat/CameraObstacles.h"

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
  RaycastHit hit;       // the obstacle that pulled the camera in this frame
  // The swept sphere: wider than the near plane's corners, so no wall is cut open on screen.
  float collisionRadius = 0.28f;
  float returnSpeed = 4;  // share of the way back out closed per second once clear

  static void describe(Describe<ARPGcameraC>& d);
  static void validate(const ARPGcameraC& c, LoadContext& ctx);

  void Start() override;
  void LateUpdate() override;

  // Distance from the look point the camera stands at now (pulled in or easing out).
  float currentDistance() const { return current_; }

private:
  CameraObstacles obstacles_;
  float current_ = -1;  // below 0: not placed yet
};

}  // namespace sx
