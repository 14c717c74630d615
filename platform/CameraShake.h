#pragma once
// Camera shake: smooth noise added to a camera's local position and rotation, fading in and then
// out. CameraShake::shakeOnce shakes the main camera and adds a CameraShaker component to it on
// first use; several shakes add up.
//
// The offset is applied in LateUpdate and taken back once the frame is drawn, so code that reads
// the camera's pose in the next frame (a rig placing the camera from its own rotation) sees the
// rest pose and never builds on the jitter. A local pose set by other code becomes the new rest
// pose. A rig that runs after the shaker in LateUpdate reads restRotation() instead and wins
// that frame's pose, so that frame shows no shake.
// Scene fields (CameraShaker): "positionInfluence" [0.15, 0.15, 0.15] (units per unit of
// magnitude), "rotationInfluence" [1, 1, 1] (degrees per unit of magnitude).
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

class CameraShaker final : public Behaviour {
public:
  Vector3 positionInfluence{0.15f, 0.15f, 0.15f};
  Vector3 rotationInfluence{1, 1, 1};

  static void describe(Describe<CameraShaker>& d);

  // magnitude: strength; roughness: how fast it jitters; fade times in scaled seconds.
  void shakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);
  int activeShakes() const { return int(shakes_.size()); }
  // What the shake adds to the rest pose this frame.
  Vector3 positionOffset() const { return posOffset_; }
  Vector3 rotationOffset() const { return rotOffset_; }  // Euler degrees
  // The camera's world rotation without the shake, for code that places the camera from its own
  // rotation and may run after the shaker in LateUpdate.
  Quaternion restRotation() const;

  CameraShaker() { shakes_.reserve(64); }  // every hit of a crowd's fight shakes at once
  void LateUpdate() override;
  void OnDisable() override;

private:
  struct Shake {
    float magnitude, roughness, fadeIn, fadeOut;
    float fade = 0;
    bool fadingOut = false;
    float tick = 0;
    float seed = 0;
  };
  void restore();
  Routine takeBackAfterDrawing();
  void takeBack();  // puts the rest pose back unless other code has moved the camera since

  std::vector<Shake> shakes_;
  int shakesStarted_ = 0;
  bool applied_ = false;
  bool takeBackPending_ = false;
  Vector3 restPos_, writtenPos_, posOffset_, rotOffset_;
  Quaternion restRot_, writtenRot_;
};

namespace CameraShake {
// Shakes the main camera once; false (and a warning) when there is no main camera.
bool shakeOnce(Engine& engine, float magnitude, float roughness, float fadeInTime, float fadeOutTime);
bool shakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);  // Engine::current()
}  // namespace CameraShake

}  // namespace sx
