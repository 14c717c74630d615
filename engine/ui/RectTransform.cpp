#include "engine/ui/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace sx {

SX_COMPONENT(RectTransform);

Rect RectTransform::rectIn(Rect parent) const {
  float minX = parent.x + parent.width * anchorMin.x, maxX = parent.x + parent.width * anchorMax.x;
  float minY = parent.y + parent.height * anchorMin.y, maxY = parent.y + parent.height * anchorMax.y;
  float w = maxX - minX + sizeDelta.x;
  float h = maxY - minY + sizeDelta.y;
  // The pivot sits at the matching point between the anchors, moved by anchoredPosition.
  float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  return {px - pivot.x * w, py - pivot.y * h, w, h};
}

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
