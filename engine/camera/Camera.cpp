/*
 * Converts points and rays between world, viewport and screen space and builds the matching
 * matrices, computed on each call from the transform and the fields. Viewport space is the hub:
 * the screen conversions only apply or remove the pixel rectangle. Both world directions take the
 * view's size from the same half height and aspect, which makes them inverses, so a change to one
 * needs the same change in the other.
 */
#include "engine/camera/Camera.h"

#include "engine/core/Engine.h"

namespace sx {

void Camera::describe(Describe<Camera>& d) {
  d.SX_FIELD(fieldOfView)
      .SX_FIELD(nearClipPlane)
      .SX_FIELD(farClipPlane)
      .SX_FIELD(rect)
      .SX_FIELD(depth)
      .SX_FIELD(clearFlags)
      .SX_FIELD(backgroundColor)
      .SX_FIELD(orthographic)
      .SX_FIELD(orthographicSize)
      .SX_FIELD(cullingMask);
}

// The conversions divide by the rect's size and the half height, so zero must not get through.
// Each condition states what must hold, so a NaN fails as well.
void Camera::validate(const Camera& c, LoadContext& ctx) {
  auto check = [&](bool ok, const char* field, const char* message) {
    if (ok) return;
    LoadContext::Scope s(ctx, field);
    ctx.failMessage(message);
  };
  check(c.fieldOfView > 0 && c.fieldOfView < 180, "fieldOfView", "must be between 0 and 180 degrees");
  check(c.nearClipPlane > 0, "nearClipPlane", "must be greater than zero");
  check(c.farClipPlane > c.nearClipPlane, "farClipPlane", "must be beyond the near clip plane");
  check(c.rect.width > 0 && c.rect.height > 0, "rect", "width and height must be greater than zero");
  check(c.orthographicSize > 0, "orthographicSize", "must be greater than zero");
}

Camera* Camera::main(Engine& engine) {
  GameObject* first = engine.findWithTag("MainCamera");
  if (!first) return nullptr;
  if (auto* c = first->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
  // Reached only when the first tagged object has no enabled camera, so the usual call needs no
  // list.
  for (GameObject* go : engine.findGameObjectsWithTag("MainCamera"))
    if (auto* c = go->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

Camera* Camera::main() {
  Engine* e = Engine::current();
  return e ? main(*e) : nullptr;
}

Rect Camera::pixelRect() const {
  return {rect.x * kScreenWidth, rect.y * kScreenHeight, rect.width * kScreenWidth, rect.height * kScreenHeight};
}

float Camera::aspect() const {
  Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

// In perspective the height grows with depth: 60 degrees at z = 10 gives 10 x tan(30°), about
// 5.77. Orthographic ignores z.
float Camera::halfHeightAt(float z) const {
  return orthographic ? orthographicSize : z * std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
}

Vector3 Camera::worldToViewportPoint(Vector3 w) const {
  Transform* t = transform();
  Vector3 local = t->rotation().inverse() * (w - t->position());
  float z = local.z;
  // Keeps the perspective divisor off zero for a point level with the camera. A point behind keeps
  // its negative z, so its x and y come out mirrored; callers must check the returned z, which is
  // unclamped.
  float h = halfHeightAt(std::fabs(z) > 1e-7f ? z : 1e-7f);
  return {0.5f + 0.5f * local.x / (h * aspect()), 0.5f + 0.5f * local.y / h, z};
}

Vector3 Camera::viewportToWorldPoint(Vector3 v) const {
  Transform* t = transform();
  float h = halfHeightAt(v.z);
  Vector3 local{(2 * v.x - 1) * h * aspect(), (2 * v.y - 1) * h, v.z};
  return t->position() + t->rotation() * local;
}

Vector3 Camera::viewportToScreenPoint(Vector3 v) const {
  Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::screenToViewportPoint(Vector3 s) const {
  Rect r = pixelRect();
  return {(s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z};
}

Vector3 Camera::worldToScreenPoint(Vector3 w) const { return viewportToScreenPoint(worldToViewportPoint(w)); }
Vector3 Camera::screenToWorldPoint(Vector3 s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

Ray Camera::viewportPointToRay(Vector2 v) const {
  Vector3 origin = viewportToWorldPoint({v.x, v.y, nearClipPlane});
  // Perspective rays fan out from the camera's position, so the near plane must lie beyond it for
  // this difference to have a direction; orthographic rays are parallel.
  Vector3 dir = orthographic ? transform()->forward() : (origin - transform()->position()).normalized();
  return {origin, dir};
}

Ray Camera::screenPointToRay(Vector2 s) const {
  Vector3 v = screenToViewportPoint({s.x, s.y, 0});
  return viewportPointToRay({v.x, v.y});
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  Transform* t = transform();
  // Applied right to left: move, rotate, then flip z, so a point 10 units ahead ends at z = -10.
  return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::Rotate(t->rotation().inverse()) * Matrix4x4::Translate(-t->position());
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
  Transform* t = transform();
  // The inverse of worldToCameraMatrix: the same steps undone in reverse order, the flip being its
  // own inverse.
  return Matrix4x4::Translate(t->position()) * Matrix4x4::Rotate(t->rotation()) * Matrix4x4::Scale({1, 1, -1});
}

Matrix4x4 Camera::projectionMatrix() const {
  float a = aspect();
  if (orthographic)
    return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, nearClipPlane, farClipPlane);
  return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

SX_COMPONENT(Camera);

}  // namespace sx
