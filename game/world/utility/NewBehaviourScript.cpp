/*
 * Awake takes pointers to the UI system's two rebuild queues, and Update passes each to report,
 * which logs its live entries and changes nothing in them.
 */
#include "game/world/utility/NewBehaviourScript.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

namespace sx {
SX_COMPONENT(NewBehaviourScript);

void NewBehaviourScript::Awake() {
  UISystem& ui = UISystem::of(engine());
  // A pointer rather than a copy, so each frame reads the current contents; the queue stays the UI
  // system's.
  layout_ = &ui.layoutRebuildQueue();
  graphic_ = &ui.graphicRebuildQueue();
}

void NewBehaviourScript::report(const std::vector<Ref<Component>>& queue) {
  for (const Ref<Component>& element : queue) {
    // An entry may have lost its component or belong to an object about to go, so it is skipped
    // before its name is read.
    if (!element || element->gameObject()->destroyQueued()) continue;
    GameObject* go = element->gameObject();
    // An element without a graphic or outside every canvas names no canvas, rather than failing.
    std::string canvas;
    if (auto* g = go->getComponent<Graphic>())
      if (auto* c = g->getComponentInParent<Canvas>()) canvas = c->gameObject()->name;
    engine().log().info(go->name + "引起" + canvas + "网格重建", go->logPath());
  }
}

void NewBehaviourScript::Update() {
  if (layout_) report(*layout_);
  if (graphic_) report(*graphic_);
}

}  // namespace sx
