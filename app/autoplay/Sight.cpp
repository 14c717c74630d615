/*
 * Takes a picture of the frame when built: the time, the creature, and the usable buttons and
 * fields are copied then. Tagged objects and label texts are looked up in the engine at each call
 * instead, so they show the scene as it is at that moment.
 */
#include "app/autoplay/Sight.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace sx {

namespace {
Seen look(const GameObject& go) { return {go.name, go.path(), go.transform()->position(), go.transform()->forward()}; }

int starsOn(const GameObject& go) {
  std::vector<Image*> images;
  go.getComponentsInChildren(images);
  // Disabled images are left out, so a star that is present but switched off does not count.
  return int(std::count_if(images.begin(), images.end(), [](const Image* i) { return i->enabled() && i->sprite == "star"; }));
}
}  // namespace

Sight::Sight(Engine& engine, const GameObject* creature) : engine_(engine) {
  now_ = engine.time().unscaledTime();
  // An inactive creature is treated as none, so callers must test creature() before using it.
  if (creature && creature->activeInHierarchy()) creature_ = look(*creature);
  for (Button* b : engine.findObjectsOfType<Button>()) {
    if (!b->canInteract()) continue;
    const Text* text = b->gameObject()->getComponentInChildren<Text>();
    // A button without text is kept with an empty label, so it can still be found by its path or
    // stars.
    buttons_.push_back({text ? text->text : std::string(), b->gameObject()->path(), starsOn(*b->gameObject())});
  }
  for (InputField* f : engine.findObjectsOfType<InputField>())
    if (f->canInteract()) fields_.push_back({f->gameObject()->path(), uiRectOf(*f->gameObject()).center(), f->text()});
}

std::vector<Seen> Sight::tagged(std::string_view tag) const {
  std::vector<Seen> out;
  for (GameObject* go : engine_.findGameObjectsWithTag(tag)) out.push_back(look(*go));
  return out;
}

const SeenButton* Sight::button(std::string_view label) const {
  // The pointer leads into this Sight's own list and is good only as long as the Sight lives.
  for (const SeenButton& b : buttons_)
    if (b.label == label) return &b;
  return nullptr;
}

std::string Sight::label(std::string_view name) const {
  // Several objects may share a name; a disabled one is passed over and the search goes on.
  for (Text* t : engine_.findObjectsOfType<Text>())
    if (t->gameObject()->name == name && t->enabled()) return t->text;
  return {};
}

std::string Sight::labelAt(std::string_view path) const {
  GameObject* go = engine_.find(std::string(path));
  Text* t = go ? go->getComponent<Text>() : nullptr;
  return t && t->enabled() ? t->text : std::string();
}

}  // namespace sx
