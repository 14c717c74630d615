#pragma once
// Base of everything the engine can hand out a handle to (objects and components), and the
// handle itself: it reads as empty once its target has been destroyed.
#include <cstdint>
#include <string>
#include <vector>

namespace sx {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 = no object
  bool operator==(const ObjectId&) const = default;
  explicit operator bool() const { return generation != 0; }
};

class Object {
public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  // Live object for an id, or null when it was destroyed (or never existed).
  static Object* find(ObjectId id);

private:
  friend class Engine;
  // A new generation for the same object: handles to its earlier use read as gone (a copy
  // taken back into its pool).
  void renewId();

  ObjectId id_;
};

// A handle to an object or component: empty when unset or once its target is destroyed.
template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const { return static_cast<T*>(Object::find(id_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }
  ObjectId id() const { return id_; }
  void reset() { id_ = {}; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

private:
  ObjectId id_;
};

}  // namespace sx
