#pragma once
// A camera: the view the renderer draws, and conversions between world space, the viewport
// (0..1, origin bottom-left, z = depth along the view in world units) and screen pixels of the
// 1280 x 720 reference screen (origin bottom-left). The camera looks along its transform's +Z;
// scale is ignored.
//
// Scene fields: "fieldOfView" 60 (vertical, degrees), "nearClipPlane" 0.3, "farClipPlane" 1000,
//   "rect" [0,0,1,1] (the part of the screen it draws to), "depth" 0 (draw order),
//   "clearFlags" ("Skybox", "SolidColor", "Depth", "Nothing"), "backgroundColor",
//   "orthographic" false, "orthographicSize" 5 (half the view height), "cullingMask" (layer bits).
#include "engine/core/GameObject.h"
#include "engine/math/Matrix.h"

namespace sx {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera final : public Behaviour {
public:
  static constexpr float kScreenWidth = 1280.0f;
  static constexpr float kScreenHeight = 720.0f;

  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Rect rect{0, 0, 1, 1};
  float depth = 0;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.192f, 0.302f, 0.475f, 0};
  bool orthographic = false;
  float orthographicSize = 5.0f;
  unsigned cullingMask = ~0u;

  static void describe(Describe<Camera>& d);
  static void validate(const Camera& c, LoadContext& ctx);

  // The enabled camera on the first active object tagged "MainCamera"; null when there is none.
  static Camera* main(Engine& engine);
  static Camera* main();  // in Engine::current()

  // The part of the reference screen drawn to, in pixels.
  Rect pixelRect() const;
  float aspect() const;

  Vector3 worldToViewportPoint(Vector3 world) const;
  Vector3 viewportToWorldPoint(Vector3 viewport) const;
  Vector3 worldToScreenPoint(Vector3 world) const;
  Vector3 screenToWorldPoint(Vector3 screen) const;
  Vector3 viewportToScreenPoint(Vector3 viewport) const;
  Vector3 screenToViewportPoint(Vector3 screen) const;
  // Rays start on the near plane.
  Ray viewportPointToRay(Vector2 viewport) const;
  Ray screenPointToRay(Vector2 screen) const;

  // OpenGL conventions: the view looks down -Z, clip depth -1 (near) to 1 (far).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  Matrix4x4 projectionMatrix() const;
  Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

private:
  float halfHeightAt(float depth) const;  // half the view height at this depth
};

}  // namespace sx

SX_ENUM(sx::CameraClearFlags, "Skybox", "SolidColor", "Depth", "Nothing");
