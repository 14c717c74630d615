#pragma once
// Lists of what is active in the scene, kept as objects and components come and go: lookups made
// in play (by tag, by type, every active object) walk only what is active, in scene order, and
// build nothing. Inactive objects, however many, cost a lookup nothing.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

struct TypeInfo;

class SceneIndex {
public:
  // One list in scene order: by the object's place in the engine's list, then by when a component
  // joined (which keeps one object's components in their order). Leaving leaves a hole; holes go
  // and the order is mended when the list is next read.
  // `Slot` is the member of P that holds its place in this kind of list.
  template <class P, int P::*Slot>
  class List {
  public:
    const std::vector<P*>& items() {
      tidy();
      return items_;
    }
    bool empty() const { return live_ == 0; }
    bool holds(const P* p) const { return p->*Slot >= 0; }
    void add(P* p);
    void remove(P* p);

  private:
    void tidy();
    std::vector<P*> items_;
    size_t live_ = 0;
    bool holes_ = false, unsorted_ = false;
  };

  using ObjectList = List<GameObject, &GameObject::activeSlot_>;
  using TagList = List<GameObject, &GameObject::tagSlot_>;
  using TypeList = List<Component, &Component::typeSlot_>;

  void objectActivated(GameObject* go);
  void objectDeactivated(GameObject* go);
  void componentActivated(Component* c);
  void componentDeactivated(Component* c);
  // The object's tag was `old` and is now its current one.
  void tagChanged(GameObject* go, std::string_view old);

  // Every active scene object.
  const std::vector<GameObject*>& active() { return active_.items(); }
  // Active objects with this tag; null when none ever had it.
  const std::vector<GameObject*>* tagged(std::string_view tag);
  // Components of exactly this type on active objects, enabled or not; null when none ever was.
  const std::vector<Component*>* ofType(const TypeInfo& type);
  // The first active object, in scene order, with a component that is a T (a subclass too).
  template <class T>
  GameObject* firstWith() {
    GameObject* best = nullptr;
    forLists<T>([&](const std::vector<Component*>& list) {
      for (Component* c : list)
        if (!c->destroyQueued() && !c->gameObject()->destroyQueued()) {
          if (!best || c->gameObject()->storeIndex_ < best->storeIndex_) best = c->gameObject();
          break;
        }
    });
    return best;
  }
  // Every component that is a T on active objects, in scene order (an object's in its order).
  template <class T>
  void allOf(std::vector<T*>& out) {
    forLists<T>([&](const std::vector<Component*>& list) {
      for (Component* c : list)
        if (!c->destroyQueued() && !c->gameObject()->destroyQueued()) out.push_back(static_cast<T*>(c));
    });
    std::sort(out.begin(), out.end(), [](const T* a, const T* b) {
      return Order{a->gameObject_->storeIndex_, a->indexSeq_} < Order{b->gameObject_->storeIndex_, b->indexSeq_};
    });
  }

private:
  struct Order {
    size_t place;
    uint64_t seq;
    auto operator<=>(const Order&) const = default;
  };
  // Which type lists hold Ts, decided once per type from a component in the list.
  struct Match {
    std::vector<TypeList*> yes, undecided;
    size_t seen = 0;  // types looked at so far
  };
  template <class T, class F>
  void forLists(F&& f) {
    Match& m = matches_[std::type_index(typeid(T))];
    for (; m.seen < typeOrder_.size(); ++m.seen) m.undecided.push_back(typeOrder_[m.seen]);
    for (size_t i = 0; i < m.undecided.size();) {
      TypeList* list = m.undecided[i];
      if (list->empty()) {
        ++i;
        continue;
      }
      if (dynamic_cast<T*>(list->items().front())) m.yes.push_back(list);
      m.undecided[i] = m.undecided.back();
      m.undecided.pop_back();
    }
    for (TypeList* list : m.yes)
      if (!list->empty()) f(list->items());
  }

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  ObjectList active_;
  std::unordered_map<std::string, TagList, Hash, std::equal_to<>> tags_;
  std::unordered_map<const TypeInfo*, TypeList> types_;
  std::vector<TypeList*> typeOrder_;  // the same, in the order they were first seen
  std::unordered_map<std::type_index, Match> matches_;
  uint64_t seq_ = 0;  // when components joined
};

}  // namespace sx
