#pragma once
// Orbits a camera around a point of interest (the creature on display), always looking at it.
#include "engine/core/GameObject.h"

namespace sx {

class RotateCameraAround : public Behaviour {
public:
  Ref<GameObject> cam;           // the camera to move; unset: the main camera
  Ref<Transform> ObjectLookAt;   // the orbit centre; unset: this object
  float speed = 10;              // degrees per second about the world's up axis

  static void describe(Describe<RotateCameraAround>& d) { d.SX_FIELD(cam).SX_FIELD(ObjectLookAt).SX_FIELD(speed); }

  void Start() override;
  void Update() override;
};

}  // namespace sx
