#include "engine/core/Object.h"

namespace sx {

namespace {
// Slots of live objects. Generations only grow, so a stale handle never matches a new object.
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
struct Table {
  std::vector<Slot> slots{Slot{}};  // index 0 is never used
  std::vector<uint32_t> free;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

Object::Object() {
  Table& t = table();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = uint32_t(t.slots.size());
    t.slots.push_back(Slot{});
    // The free list never holds more than there are slots: room for all of them is taken when
    // the slots grow, so an object destroyed in play (a wreck, a corpse) never allocates.
    if (t.free.capacity() < t.slots.capacity()) t.free.reserve(t.slots.capacity());
  }
  t.slots[index].object = this;
  id_ = {index, t.slots[index].generation};
}

Object::~Object() {
  Table& t = table();
  Slot& s = t.slots[id_.index];
  s.object = nullptr;
  ++s.generation;
  t.free.push_back(id_.index);
}

void Object::renewId() {
  Slot& s = table().slots[id_.index];
  ++s.generation;
  id_.generation = s.generation;
}

Object* Object::find(ObjectId id) {
  if (!id.generation) return nullptr;
  Table& t = table();
  if (id.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

}  // namespace sx
