/*
 * Numbers canvases as they are constructed and, when the engine has a UISystem, adds them to its
 * list on enable and removes them on disable.
 */
#include "engine/ui/Canvas.h"

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"

namespace sx {

SX_COMPONENT(Canvas);

namespace {
std::atomic<uint64_t> canvasesMade{0};
}

Canvas::Canvas() : order_(++canvasesMade) {}

bool Canvas::isRootCanvas() const {
  // The search starts above its own object, and a disabled canvas up there counts too.
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (t->gameObject()->getComponent<Canvas>()) return false;
  return true;
}

Rect Canvas::screenRect(const Engine& engine) {
  if (const UISystem* ui = engine.module<UISystem>()) return ui->canvasRect();
  return {0, 0, UISystem::kReferenceWidth, UISystem::kReferenceHeight};
}

// Only canvases that are showing take part in hit tests.
void Canvas::OnEnable() {
  // Lets pointerDown drop a press made in this same frame.
  shownFrame_ = engine().input().frameCount();
  if (UISystem* ui = engine().module<UISystem>()) ui->addCanvas(this);
}

void Canvas::OnDisable() {
  if (UISystem* ui = engine().module<UISystem>()) ui->removeCanvas(this);
}

}  // namespace sx
