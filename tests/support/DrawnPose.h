#pragma once
// Notes a transform's pose when the frame is drawn (after every LateUpdate), which is what a
// camera shows; code running in the frame may see another pose.
#include "engine/core/Engine.h"

namespace sx::test {

class DrawnPose : public EngineModule {
public:
  Transform* watched = nullptr;
  Vector3 localPosition, eulerAngles;
  Quaternion localRotation;
  void render() override {
    if (!watched) return;
    localPosition = watched->localPosition();
    localRotation = watched->localRotation();
    eulerAngles = watched->eulerAngles();
  }
};

inline DrawnPose& watchDrawnPose(Engine& e, Transform* t) {
  DrawnPose* d = e.module<DrawnPose>();
  if (!d) d = &e.addModule<DrawnPose>();
  d->watched = t;
  return *d;
}

}  // namespace sx::test
