/*
 * Each LateUpdate moves a camera above the target, fits its view to the frame and keeps that
 * rectangle in canvas units; OnGUI then projects the enabled markers through the same camera into
 * the stored rectangle and draws their dots. Markers join a per-engine list when enabled and leave
 * it when disabled. `showing_` links the two steps: nothing is drawn unless the last LateUpdate
 * found a camera and an open panel.
 */
#include "platform/Minimap.h"

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/gui/DrawList.h"
#include "engine/reflect/Context.h"

namespace sx {
SX_COMPONENT(MinimapMarker);
SX_COMPONENT(MiniMap);

namespace {
// The pointers own nothing, so a marker has to leave through OnDisable before it is freed.
struct EnabledMarkers final : EngineModule {
  std::vector<MinimapMarker*> list;
};
EnabledMarkers& markersOf(Engine& e) {
  if (auto* m = e.module<EnabledMarkers>()) return *m;
  auto& m = e.addModule<EnabledMarkers>();
  m.list.reserve(128);
  return m;
}

void checkPositive(float v, const char* field, const char* what, LoadContext& ctx) {
  // Infinity would pass the `> 0` test alone, hence isfinite.
  if (std::isfinite(v) && v > 0) return;
  LoadContext::Scope s(ctx, field);
  ctx.failMessage(what);
}
}  // namespace

void MinimapMarker::validate(const MinimapMarker& c, LoadContext& ctx) {
  checkPositive(c.size, "size", "must be a positive number of canvas units", ctx);
}

void MiniMap::validate(const MiniMap& c, LoadContext& ctx) {
  checkPositive(c.height, "height", "must be a positive number of metres", ctx);
  checkPositive(c.size, "size", "must be a positive number of metres", ctx);
}

const std::vector<MinimapMarker*>& MinimapMarker::enabledIn(Engine& engine) { return markersOf(engine).list; }

void MinimapMarker::OnEnable() { markersOf(engine()).list.push_back(this); }

// std::erase keeps the rest in order, so the dots' drawing order does not change.
void MinimapMarker::OnDisable() { std::erase(markersOf(engine()).list, this); }

Color MinimapMarker::kindColor(MarkerKind kind) {
  switch (kind) {
    case MarkerKind::Player: return {1.0f, 0.86f, 0.2f, 1};
    case MarkerKind::Enemy: return {0.92f, 0.2f, 0.18f, 1};
    case MarkerKind::Ally: return {0.25f, 0.85f, 0.35f, 1};
    case MarkerKind::Other: break;
  }
  return {0.75f, 0.75f, 0.75f, 1};
}

// Stores what it finds in `mapCamera`, which the const mapPoint reads directly; until then
// mapPoint returns false.
Camera* MiniMap::camera() {
  if (!mapCamera) mapCamera = getComponent<Camera>();
  return mapCamera.get();
}

void MiniMap::showFrame(bool on) {
  if (frame && frame->gameObject()->activeSelf() != on) frame->gameObject()->setActive(on);
}

void MiniMap::OnEnable() { showFrame(true); }

void MiniMap::OnDisable() {
  showFrame(false);
  showing_ = false;
}

void MiniMap::place() {
  // Searched again each frame until something is found; meanwhile the camera stays where it is.
  if (!target) target = engine().findWithTag("Player");
  if (!target) return;
  Vector3 at = target->transform()->position();
  float yaw = rotateWithTarget ? target->transform()->eulerAngles().y : 0.0f;
  // Pitch 90 looks straight down and yaw picks which way is up: 0 puts +Z at the top, 90 puts +X
  // there.
  transform()->setPositionAndRotation(at + Vector3{0, height, 0}, Quaternion::Euler(90, yaw, 0));
}

void MiniMap::LateUpdate() {
  Camera* cam = camera();
  bool panelOn = !panel || (panel->enabled() && panel->gameObject()->activeInHierarchy());
  showing_ = cam && panelOn;
  if (!cam) return;
  // Comes before the early return, so closing the panel also switches the camera off.
  if (cam->enabled() != showing_) cam->setEnabled(showing_);
  if (!showing_) return;
  place();
  cam->orthographic = true;
  cam->orthographicSize = size;
  // Only ever raised: at height 120 it is at least 240, well past the target's level.
  cam->farClipPlane = std::fmax(cam->farClipPlane, height * 2);
  // The camera draws into the frame's rectangle, as fractions of the screen.
  Rect screen = Canvas::screenRect(engine());
  if (frame && screen.width > 0 && screen.height > 0) {
    Rect r = frame->worldRect();
    // On a canvas 2000 wide, a frame at x 1500 and 200 wide gives x 0.75 and width 0.1.
    cam->rect = {(r.x - screen.x) / screen.width, (r.y - screen.y) / screen.height, r.width / screen.width,
                 r.height / screen.height};
    screenRect_ = r;
  } else {
    Rect p = cam->pixelRect();
    screenRect_ = {screen.x + p.x / Camera::kScreenWidth * screen.width, screen.y + p.y / Camera::kScreenHeight * screen.height,
                   p.width / Camera::kScreenWidth * screen.width, p.height / Camera::kScreenHeight * screen.height};
  }
}

bool MiniMap::mapPoint(Vector3 world, Vector2& out) const {
  if (!mapCamera) return false;
  Vector3 v = mapCamera->worldToViewportPoint(world);
  out = {screenRect_.x + v.x * screenRect_.width, screenRect_.y + v.y * screenRect_.height};
  // `out` is written even for a point outside; z > 0 keeps to what lies in front of the camera.
  return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

void MiniMap::OnGUI() {
  if (!showing_) return;
  DrawList& gui = engine().gui();
  Rect screen = Canvas::screenRect(engine());
  // The player's dot last, so it stays on top of a crowd.
  for (int pass = 0; pass < 2; ++pass)
    for (const MinimapMarker* m : MinimapMarker::enabledIn(engine())) {
      if (m->destroyQueued() || (m->kind == MarkerKind::Player) != (pass == 1)) continue;
      Vector2 p;
      if (!mapPoint(m->transform()->position(), p)) continue;
      // Centres the dot: on a canvas 1080 high, a size 12 marker at y 100 gets its top at 1080 -
      // 100 - 6 = 974.
      float half = m->size * 0.5f;
      // The draw list counts from the top-left corner.
      Rect r{p.x - screen.x - half, screen.height - (p.y - screen.y) - half, m->size, m->size};
      if (dotTexture.empty()) gui.box(r, {}, m->shownColor());
      else gui.drawTexture(r, dotTexture, m->shownColor());
    }
}

}  // namespace sx
