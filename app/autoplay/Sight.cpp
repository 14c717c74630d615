/*
 * Copies the active scene into plain records that the goals can read. look() takes the clock, the
 * creature, the buttons and the text fields at once, while lists by tag or name prefix are
 * gathered on first request and kept until the next look. The counter look_ tells a current list
 * from a stale one. Label texts are read from the scene at each call.
 */
#include "app/autoplay/Sight.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace sx {

namespace {
void look(const GameObject& go, Seen& out) {
  out.name.assign(go.name);
  go.pathInto(out.path);
  out.position = go.transform()->position();
  out.forward = go.transform()->forward();
}

// One lasting empty string, so that functions returning a reference have something to return when
// no text is found.
const std::string& nothing() {
  static const std::string empty;
  return empty;
}
}  // namespace

Sight::Sight(Engine& engine, const GameObject* creature) : engine_(engine) { look(creature); }

void Sight::look(const GameObject* creature) {
  // Makes the lists in asked_ stale without touching them; each is refilled when next asked for.
  ++look_;
  now_ = engine_.time().unscaledTime();
  if (creature && creature->activeInHierarchy()) {
    if (!creature_) creature_.emplace();
    sx::look(*creature, *creature_);
  } else {
    creature_.reset();
  }
  size_t n = 0;
  engine_.findObjectsOfType(buttonScratch_);
  for (Button* b : buttonScratch_) {
    if (!b->canInteract()) continue;
    // Slots from the last look are overwritten in place, and the resize after the loop drops those
    // left over.
    if (n == buttons_.size()) buttons_.emplace_back();
    SeenButton& seen = buttons_[n++];
    const Text* text = b->gameObject()->getComponentInChildren<Text>();
    const Image* image = b->gameObject()->getComponent<Image>();
    seen.label.assign(text ? text->text : nothing());
    b->gameObject()->pathInto(seen.path);
    imageScratch_.clear();
    b->gameObject()->getComponentsInChildren(imageScratch_);
    seen.stars = int(std::count_if(imageScratch_.begin(), imageScratch_.end(),
                                   [](const Image* i) { return i->enabled() && i->sprite == "star"; }));
    seen.picture.assign(image ? image->sprite : nothing());
    seen.fill = image ? image->fillAmount() : 1.0f;
  }
  buttons_.resize(n);
  n = 0;
  engine_.findObjectsOfType(fieldScratch_);
  for (InputField* f : fieldScratch_) {
    if (!f->canInteract()) continue;
    if (n == fields_.size()) fields_.emplace_back();
    SeenField& seen = fields_[n++];
    f->gameObject()->pathInto(seen.path);
    seen.at = uiRectOf(*f->gameObject()).center();
    seen.text.assign(f->text());
  }
  fields_.resize(n);
}

// Expects `i` to be at most the list's size, as when filling in order; at the size itself the list
// grows by one.
Seen& Sight::entry(std::vector<Seen>& list, size_t i) const {
  if (i < list.size()) return list[i];
  if (spare_.empty()) list.emplace_back();
  else {
    list.push_back(std::move(spare_.back()));
    spare_.pop_back();
  }
  return list.back();
}

// Moves surplus entries to spare_ rather than destroying them, so their strings' room serves
// whichever list grows next.
void Sight::trim(std::vector<Seen>& list, size_t n) const {
  while (list.size() > n) {
    spare_.push_back(std::move(list.back()));
    list.pop_back();
  }
}

const std::vector<Seen>& Sight::list(bool byTag, std::string_view key) const {
  Asked* a = nullptr;
  for (Asked& x : asked_)
    if (x.byTag == byTag && x.key == key) a = &x;
  if (!a) {
    // A new list starts at look 0, while look_ is at least 1 once constructed, so it is filled
    // just below.
    asked_.push_back({byTag, std::string(key), 0, {}});
    a = &asked_.back();
  }
  if (a->look == look_) return a->seen;
  a->look = look_;
  size_t n = 0;
  if (byTag) {
    // The engine keeps active objects by tag: the rest of the scene is never looked at.
    engine_.findGameObjectsWithTag(key, objectScratch_);
    for (GameObject* go : objectScratch_) sx::look(*go, entry(a->seen, n++));
  } else {
    // A name shorter than the prefix yields a shorter piece and fails the comparison.
    for (GameObject* go : engine_.activeObjects())
      if (!go->destroyQueued() && std::string_view(go->name).substr(0, key.size()) == key) sx::look(*go, entry(a->seen, n++));
  }
  trim(a->seen, n);
  return a->seen;
}

const std::vector<Seen>& Sight::tagged(std::string_view tag) const { return list(true, tag); }

const std::vector<Seen>& Sight::named(std::string_view prefix) const { return list(false, prefix); }

const SeenButton* Sight::button(std::string_view label) const {
  for (const SeenButton& b : buttons_)
    if (b.label == label) return &b;
  return nullptr;
}

const SeenButton* Sight::buttonShowing(std::string_view picture) const {
  for (const SeenButton& b : buttons_)
    if (b.picture == picture) return &b;
  return nullptr;
}

// Scans the text objects on every call. The reference is to the object's own text, so copy it if
// it must outlast a change there.
const std::string& Sight::label(std::string_view name) const {
  engine_.findObjectsOfType(textScratch_);
  for (Text* t : textScratch_)
    if (t->gameObject()->name == name && t->enabled()) return t->text;
  return nothing();
}

const std::string& Sight::labelAt(std::string_view path) const {
  GameObject* go = engine_.find(path);
  const Text* t = go ? go->getComponent<Text>() : nullptr;
  return t && t->enabled() ? t->text : nothing();
}

}  // namespace sx
