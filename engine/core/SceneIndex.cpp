/*
 * Keeps lists of active objects and components, the latter by type, so that lookups walk only
 * those. Each item stores its own place in a list, negative when absent, so leaving needs no
 * search and just nulls the entry. Holes and misplaced items stay until the list is next read,
 * when tidy() compacts, sorts and renumbers it.
 */
#include "engine/core/SceneIndex.h"

#include <algorithm>

#include "engine/reflect/Describe.h"

namespace sx {

template <class P, int P::*Slot>
void SceneIndex::List<P, Slot>::add(P* p) {
  if (holds(p)) return;
  auto order = [](const P* q) {
    if constexpr (std::is_same_v<P, Component>) return Order{q->gameObject_->storeIndex_, q->indexSeq_};
    else return Order{q->storeIndex_, 0};
  };
  // With places 4 and 9 listed, adding 6 falls below 9 and marks the list unsorted, while 12 would
  // keep it in order.
  if (!unsorted_)
    for (size_t i = items_.size(); i-- > 0;)  // the last live one tells whether order still holds
      if (items_[i]) {
        if (order(p) < order(items_[i])) unsorted_ = true;
        break;
      }
  p->*Slot = int(items_.size());
  items_.push_back(p);
  ++live_;
}

template <class P, int P::*Slot>
void SceneIndex::List<P, Slot>::remove(P* p) {
  if (!holds(p)) return;
  items_[size_t(p->*Slot)] = nullptr;
  p->*Slot = -1;
  --live_;
  holes_ = true;
}

template <class P, int P::*Slot>
void SceneIndex::List<P, Slot>::tidy() {
  if (!holes_ && !unsorted_) return;
  // Nulls must go first, because the sort's comparison dereferences both items.
  if (holes_) std::erase(items_, nullptr);
  if (unsorted_) {
    // The engine's list is compacted in place, so places keep their order between objects.
    std::sort(items_.begin(), items_.end(), [](const P* a, const P* b) {
      if constexpr (std::is_same_v<P, Component>)
        return Order{a->gameObject_->storeIndex_, a->indexSeq_} < Order{b->gameObject_->storeIndex_, b->indexSeq_};
      else return a->storeIndex_ < b->storeIndex_;
    });
  }
  // Both steps above move items, and remove() indexes by the stored place.
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->*Slot = int(i);
  holes_ = unsorted_ = false;
}

void SceneIndex::objectActivated(GameObject* go) {
  if (active_.holds(go)) return;
  active_.add(go);
  tags_[go->tag.str()].add(go);
}

void SceneIndex::objectDeactivated(GameObject* go) {
  if (!active_.holds(go)) return;
  active_.remove(go);
  if (auto it = tags_.find(std::string_view(go->tag)); it != tags_.end()) it->second.remove(go);
}

void SceneIndex::componentActivated(Component* c) {
  if (c->typeSlot_ >= 0 || !c->type_) return;
  // Set before add(), which compares it.
  c->indexSeq_ = ++seq_;
  auto [it, made] = types_.try_emplace(c->type_);
  // Pointers to an unordered_map's values survive rehashing, so typeOrder_ can keep them.
  if (made) typeOrder_.push_back(&it->second);
  it->second.add(c);
}

void SceneIndex::componentDeactivated(Component* c) {
  if (c->typeSlot_ < 0) return;
  if (auto it = types_.find(c->type_); it != types_.end()) it->second.remove(c);
}

void SceneIndex::tagChanged(GameObject* go, std::string_view old) {
  if (!active_.holds(go)) return;
  // The old list is left first: tag lists share one slot member, so add() would return early while
  // it is still set.
  if (auto it = tags_.find(old); it != tags_.end()) it->second.remove(go);
  auto it = tags_.find(std::string_view(go->tag));
  if (it == tags_.end()) it = tags_.emplace(go->tag.str(), TagList{}).first;
  it->second.add(go);
}

const std::vector<GameObject*>* SceneIndex::tagged(std::string_view tag) {
  auto it = tags_.find(tag);
  return it == tags_.end() ? nullptr : &it->second.items();
}

const std::vector<Component*>* SceneIndex::ofType(const TypeInfo& type) {
  auto it = types_.find(&type);
  return it == types_.end() ? nullptr : &it->second.items();
}

// The List bodies above are visible only here, so the three kinds are instantiated for other users
// of the header.
template class SceneIndex::List<GameObject, &GameObject::activeSlot_>;
template class SceneIndex::List<GameObject, &GameObject::tagSlot_>;
template class SceneIndex::List<Component, &Component::typeSlot_>;

}  // namespace sx
