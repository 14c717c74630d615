/*
 * Keeps yaw and pitch as its own state and rebuilds the rotation from them in each Update, so roll
 * stays zero. Start takes them from the transform and records the pose that reset restores.
 */
#include "engine/render/FlyCamera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace sx {

SX_COMPONENT(FlyCamera);

void FlyCamera::Start() {
  Vector3 e = transform()->eulerAngles();
  yaw_ = e.y;
  // Makes the pitch signed: an Euler x of 350 becomes -10. Left at 350, the clamp in Update would
  // snap the view to 85.
  pitch_ = Mathf::DeltaAngle(0, e.x);
  startPosition_ = transform()->position();
  startYaw_ = yaw_;
  startPitch_ = pitch_;
}

void FlyCamera::reset() {
  yaw_ = startYaw_;
  pitch_ = startPitch_;
  transform()->setPositionAndRotation(startPosition_, Quaternion::Euler(pitch_, yaw_, 0));
}

void FlyCamera::Update() {
  Input& in = engine().input();
  float dt = engine().time().deltaTime();
  yaw_ += in.getAxis("Mouse X") * lookSpeed;
  pitch_ = Mathf::Clamp(pitch_ - in.getAxis("Mouse Y") * lookSpeed, -85.0f, 85.0f);
  transform()->setRotation(Quaternion::Euler(pitch_, yaw_, 0));

  // Walking keeps to the ground plane whatever the pitch.
  Quaternion heading = Quaternion::Euler(0, yaw_, 0);
  Vector3 move = heading * Vector3::forward() * in.getAxis("Vertical") + heading * Vector3::right() * in.getAxis("Horizontal");
  float climb = (in.getButton("Jump") ? 1.0f : 0.0f) - (in.getKey(KeyCode::LeftShift) ? 1.0f : 0.0f);
  Vector3 p = transform()->position() + move * (moveSpeed * dt) + Vector3::up() * (climb * climbSpeed * dt);
  // Applied after walking and climbing, so lowering stops at minHeight.
  p.y = std::max(p.y, minHeight);
  transform()->setPosition(p);
}

}  // namespace sx
