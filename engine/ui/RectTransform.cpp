#include "engine/ui/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace sx {

SX_COMPONENT(RectTransform);

namespace {
const Canvas* topCanvasOn(const GameObject& go) {
  const Canvas* c = go.getComponent<Canvas>();
  return c && c->isRootCanvas() ? c : nullptr;
}
}  // namespace

Rect RectTransform::parentRect() const {
  for (const Transform* t = transform()->parent(); t; t = t->parent()) {
    const GameObject& go = *t->gameObject();
    if (const Canvas* c = topCanvasOn(go)) return c->rect();
    if (const auto* rt = go.getComponent<RectTransform>()) return rt->worldRect();
  }
  return Canvas::screenRect(engine());
}

namespace {
// The product of the local scales of a UI object's parents up to its top-level canvas.
Vector2 parentScale(const Transform* t) {
  Vector2 s{1, 1};
  for (const Transform* p = t->parent(); p; p = p->parent()) {
    if (topCanvasOn(*p->gameObject())) break;
    s.x *= p->localScale().x;
    s.y *= p->localScale().y;
  }
  return s;
}
}  // namespace

Rect RectTransform::unscaledRectIn(Rect parent) const {
  float minX = parent.x + parent.width * anchorMin.x, maxX = parent.x + parent.width * anchorMax.x;
  float minY = parent.y + parent.height * anchorMin.y, maxY = parent.y + parent.height * anchorMax.y;
  float w = maxX - minX + sizeDelta.x;
  float h = maxY - minY + sizeDelta.y;
  // The pivot sits at the matching point between the anchors, moved by anchoredPosition.
  float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  return {px - pivot.x * w, py - pivot.y * h, w, h};
}

Rect RectTransform::rectIn(Rect parent) const {
  Vector3 own = gameObject() ? transform()->localScale() : Vector3{1, 1, 1};
  Vector2 ps = gameObject() ? parentScale(transform()) : Vector2{1, 1};
  if (own.x == 1 && own.y == 1 && ps.x == 1 && ps.y == 1) return unscaledRectIn(parent);
  // Placed as if the parent were unscaled, then the whole scaled about the parent's corner,
  // then this rectangle about its own pivot: a scaled button grows or shrinks in place, with
  // everything on it.
  float sx = ps.x != 0 ? ps.x : 1, sy = ps.y != 0 ? ps.y : 1;
  Rect r = unscaledRectIn({parent.x, parent.y, parent.width / sx, parent.height / sy});
  r = {parent.x + (r.x - parent.x) * ps.x, parent.y + (r.y - parent.y) * ps.y, r.width * ps.x, r.height * ps.y};
  float px = r.x + pivot.x * r.width, py = r.y + pivot.y * r.height;
  float w = r.width * own.x, h = r.height * own.y;
  return {px - pivot.x * w, py - pivot.y * h, w, h};
}

Rect RectTransform::worldRect() const {
  if (const Canvas* c = topCanvasOn(*gameObject())) return c->rect();
  return rectIn(parentRect());
}

Rect uiRectOf(const GameObject& go) {
  for (const Transform* t = go.transform(); t; t = t->parent()) {
    const GameObject& o = *t->gameObject();
    if (const Canvas* c = topCanvasOn(o)) return c->rect();
    if (const auto* rt = o.getComponent<RectTransform>()) return rt->worldRect();
  }
  return Canvas::screenRect(go.engine());
}

}  // namespace sx
