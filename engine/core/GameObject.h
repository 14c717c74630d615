#pragma once
// A named thing in a scene: tag, layer, active flag, a transform and components.
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace sx {

class GameObject;

// An object's tag. Writing it keeps the engine's lists of tagged objects current, so a lookup
// by tag never walks the scene.
class ObjectTag {
public:
  explicit ObjectTag(GameObject& owner) : owner_(&owner) {}
  ObjectTag(const ObjectTag&) = delete;
  ObjectTag& operator=(const ObjectTag& other) { return *this = std::string_view(other.value_); }
  ObjectTag& operator=(std::string_view t);
  ObjectTag& operator=(const char* t) { return *this = std::string_view(t); }
  ObjectTag& operator=(const std::string& t) { return *this = std::string_view(t); }

  operator std::string_view() const { return value_; }
  operator const std::string&() const { return value_; }
  const std::string& str() const { return value_; }
  const char* c_str() const { return value_.c_str(); }
  bool empty() const { return value_.empty(); }
  friend bool operator==(const ObjectTag& a, const ObjectTag& b) { return a.value_ == b.value_; }
  friend bool operator==(const ObjectTag& a, std::string_view b) { return a.value_ == b; }
  friend bool operator==(const ObjectTag& a, const char* b) { return a.value_ == b; }
  friend bool operator==(const ObjectTag& a, const std::string& b) { return a.value_ == b; }
  friend std::string operator+(const std::string& a, const ObjectTag& b) { return a + b.value_; }
  friend std::string operator+(const ObjectTag& a, const std::string& b) { return a.value_ + b; }
  friend std::string operator+(const char* a, const ObjectTag& b) { return a + b.value_; }
  friend std::string operator+(const ObjectTag& a, const char* b) { return a.value_ + b; }
  friend std::ostream& operator<<(std::ostream& os, const ObjectTag& t) { return os << t.value_; }

private:
  GameObject* owner_;
  std::string value_ = "Untagged";
};

class GameObject final : public Object {
public:
  std::string name;
  ObjectTag tag{*this};
  int layer = 0;
  bool isStatic = false;

  explicit GameObject(Engine& engine, std::string name = "GameObject");
  ~GameObject() override;

  Engine& engine() const { return *engine_; }
  Transform* transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself and every parent active; prefab templates never are.
  bool activeInHierarchy() const;
  void setActive(bool on);
  bool compareTag(std::string_view t) const { return tag == t; }
  // Slash-separated names from the root, e.g. "Canvas/Panel/Button".
  std::string path() const;
  // The same path written into `out`, whose storage is kept: no allocation once it is big enough.
  void pathInto(std::string& out) const;
  // The path for a log line's context, written into storage kept for it: no allocation once it
  // is big enough. The log copies it at once; the text holds until the next call.
  const std::string& logPath() const;
  bool isTemplate() const { return template_; }
  bool destroyQueued() const { return destroyQueued_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* addComponent() {
    return static_cast<T*>(addComponent(TypeInfo::of<T>()));
  }
  Component* addComponent(const TypeInfo& type);

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) return t;
    return nullptr;
  }
  // The first live component the predicate accepts; builds no list, so lookups made on every
  // hit stay off the heap.
  template <class F>
  Component* findComponent(F&& accepts) const {
    for (auto& c : components_)
      if (!c->destroyQueued_ && accepts(*c)) return c.get();
    return nullptr;
  }
  template <class T>
  void getComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) out.push_back(t);
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> v;
    getComponents(v);
    return v;
  }
  // Self first, then children depth first; inactive objects only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy() && !template_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* c : transform_->children())
      if (T* t = c->gameObject()->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy() && !template_) return;
    getComponents(out);
    for (Transform* c : transform_->children()) c->gameObject()->getComponentsInChildren(out, includeInactive);
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> v;
    getComponentsInChildren(v, includeInactive);
    return v;
  }
  // Self first, then up the parents.
  template <class T>
  T* getComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
      if (T* c = t->gameObject()->template getComponent<T>()) return c;
    return nullptr;
  }

  // Calls the named operation on every component that declares it; no receiver is fine.
  // Returns how many components received it.
  int sendMessage(std::string_view op, const Value& arg = {});
  // The same on this object and every child.
  int broadcastMessage(std::string_view op, const Value& arg = {});

private:
  friend class Engine;
  friend class SceneLoader;
  friend class Transform;
  friend class SceneIndex;
  void parentChanged(bool wasActive);

  Engine* engine_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool template_ = false;
  bool destroyQueued_ = false;
  bool surviveLoads_ = false;
  void* pooled_ = nullptr;  // the engine's record when this is the root of a pooled copy
  size_t storeIndex_ = 0;  // place in the engine's list
  int activeSlot_ = -1;    // places in the engine's lists of active objects
  int tagSlot_ = -1;
};

template <class T>
T* Component::getComponent() const {
  return gameObject_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
  return gameObject_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent() const {
  return gameObject_->getComponentInParent<T>();
}

}  // namespace sx
