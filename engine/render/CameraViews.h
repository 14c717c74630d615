#pragma once
// The views the renderer draws each frame, read from the scene's Camera components: lowest
// depth first, each into its part of the framebuffer (the main camera's full view, then a
// minimap's corner on top).
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/math/Math.h"
#include "engine/math/Matrix.h"

namespace sx {

class Engine;

struct CameraView {
  Vector3 position;
  Quaternion rotation;
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;   // metres
  float farClip = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height, metres
  Rect viewport{0, 0, 1, 1};   // fractions of the framebuffer, origin bottom-left
  float depth = 0;
  CameraClearFlags clear = CameraClearFlags::Skybox;
  Color background;
  unsigned cullingMask = ~0u;  // layers drawn
  bool main = false;           // the main camera: the shadow map covers its view

  Matrix4x4 view() const;
  // For the framebuffer's own shape, not the reference screen's.
  Matrix4x4 projection(float aspect) const;
};

// Empty when the scene has no camera showing.
std::vector<CameraView> gatherCameraViews(Engine& engine);

}  // namespace sx
