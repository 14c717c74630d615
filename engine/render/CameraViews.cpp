/*
 * Copies the scene's enabled cameras into plain CameraView records and derives their matrices.
 * gatherCameraViews takes a snapshot: a camera moved afterwards does not change a view already
 * gathered. The matrices are then worked out from the record alone.
 */
#include "engine/render/CameraViews.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Bounds.h"

namespace sx {

Matrix4x4 CameraView::view() const { return viewMatrix(position, rotation); }

Matrix4x4 CameraView::projection(float aspect) const {
  // The size is half the height, so the half width follows the aspect: 5 at an aspect of 1.6 gives
  // 8.
  if (orthographic)
    return Matrix4x4::Ortho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize, orthographicSize, nearClip, farClip);
  return Matrix4x4::Perspective(fieldOfView, aspect, nearClip, farClip);
}

std::vector<CameraView> gatherCameraViews(Engine& engine) {
  std::vector<CameraView> views;
  const Camera* mainCamera = Camera::main(engine);
  for (const Camera* c : engine.findObjectsOfType<Camera>()) {
    if (!c->enabled()) continue;
    CameraView v;
    v.position = c->transform()->position();
    v.rotation = c->transform()->rotation();
    v.fieldOfView = c->fieldOfView;
    v.nearClip = c->nearClipPlane;
    v.farClip = c->farClipPlane;
    v.orthographic = c->orthographic;
    v.orthographicSize = c->orthographicSize;
    v.viewport = c->rect;
    v.depth = c->depth;
    v.clear = c->clearFlags;
    v.background = c->backgroundColor;
    v.cullingMask = c->cullingMask;
    v.main = c == mainCamera;
    views.push_back(v);
  }
  // A stable sort, so cameras of equal depth keep the order in which they were found.
  std::stable_sort(views.begin(), views.end(), [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
  return views;
}

}  // namespace sx
