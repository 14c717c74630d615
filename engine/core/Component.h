#pragma once
// Components: behaviour attached to a GameObject, called by the engine at fixed moments.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/InlineList.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/reflect/Describe.h"

namespace sx {

class Engine;
class GameObject;
class Transform;
class Template;
class Collider;
struct Vector3;
struct Quaternion;
struct Collision;
struct ControllerColliderHit;

enum Hook : unsigned {
  HookUpdate = 1u << 0,
  HookLateUpdate = 1u << 1,
  HookFixedUpdate = 1u << 2,
  HookOnGUI = 1u << 3,
};
inline constexpr int HookListCount = 4;

// A handler registered with an outside event (an SDK callback list): removing it is left to
// this object, so it cannot outlive what it calls. Ends on reset(), on reassignment and when
// it goes out of scope.
class Subscription {
public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      cancel_ = std::exchange(o.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset() {
    if (auto c = std::exchange(cancel_, nullptr)) c();
  }
  bool active() const { return bool(cancel_); }

private:
  std::function<void()> cancel_;
};

class Component : public Object {
public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  Engine& engine() const;
  const TypeInfo& type() const { return *type_; }

  // Disabling a component stops its updates but not its routines.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const { return enableCalled_; }
  // Destroyed this frame; it goes at the frame's end, and lookups already skip it.
  bool destroyQueued() const { return destroyQueued_; }

  // Lifecycle, called by the engine.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // A copy taken back out of its pool (Engine::instantiatePooled): described fields already
  // hold the original's values again; reset here what else a fresh component would not carry
  // over. Awake, OnEnable and Start follow as for a new copy.
  virtual void OnReuse() {}
  // Physics callbacks.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnControllerColliderHit(const ControllerColliderHit&) {}

  // Lookups on the owning object, as on GameObject.
  template <class T> T* getComponent() const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> T* getComponentInParent() const;
  bool compareTag(std::string_view tag) const;

  // Routines belong to this component.
  RoutineHandle startRoutine(Routine&& r);
  void stopRoutine(RoutineHandle h);
  void stopAllRoutines();

  // By-name calls of this component's declared operations, in scaled seconds.
  void invoke(std::string_view op, float delay);
  void invokeRepeating(std::string_view op, float delay, float interval);
  void cancelInvoke(std::string_view op);
  void cancelInvoke();
  bool isInvoking(std::string_view op) const;

  // Calls a declared operation of this component by name; false when it has none.
  CallResult call(std::string_view op, const Value& arg = {});

  // A copy of the template at a place, as Engine::instantiate; empty for an empty template.
  Ref<GameObject> instantiate(const Template& original, Vector3 position, Quaternion rotation,
                              Transform* parent = nullptr) const;

  // Keeps an event subscription while this component is enabled: it ends when the component is
  // disabled, its object deactivated or either destroyed, so subscribe again in OnEnable. Made
  // while the component is not enabled, it ends at once.
  void keepWhileEnabled(Subscription s);

protected:
  // Its Start runs before those of the other components waiting for theirs in the same frame:
  // for a component that places its object where the others will look for it.
  void startBeforeOthers() { startsFirst_ = true; }

private:
  friend class Engine;
  friend class SceneLoader;
  friend class GameObject;
  friend class Scheduler;
  friend class SceneIndex;
  GameObject* gameObject_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enableCalled_ = false;
  bool destroyQueued_ = false;
  bool startsFirst_ = false;
  int hookSlot_[HookListCount] = {-1, -1, -1, -1};
  int typeSlot_ = -1;      // place in the engine's list of its type on active objects
  uint64_t indexSeq_ = 0;  // when it joined that list
  // A character's few routines at once need no room of their own.
  using RoutineSlots = InlineList<RoutineHandle, 6>;
  RoutineSlots routineSlots_;
  std::vector<Subscription> subscriptions_;
};

// Game behaviours; the name the game code reads best.
using Behaviour = Component;

template <class T>
constexpr unsigned hookMaskOf() {
  unsigned m = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= HookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= HookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= HookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) m |= HookOnGUI;
  return m;
}

std::string shortTypeName(const char* mangled);

template <class T>
void fillComponentInfo(TypeInfo& info) {
  info.name = shortTypeName(typeid(T).name());
  info.hooks = hookMaskOf<T>();
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) info.create = [] { return static_cast<Component*>(new T()); };
  info.self = [](Component* c) -> void* { return static_cast<T*>(c); };
  info.isA = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
}

// Makes a component type known by name to scene files:  SX_COMPONENT(StatusC);
template <class T>
bool registerComponentType() {
  TypeInfo::registerComponent(TypeInfo::of<T>());
  return true;
}
#define SX_COMPONENT_CAT2(a, b) a##b
#define SX_COMPONENT_CAT(a, b) SX_COMPONENT_CAT2(a, b)
#define SX_COMPONENT(T) \
  [[maybe_unused]] static const bool SX_COMPONENT_CAT(sxRegistered_, __LINE__) = ::sx::registerComponentType<T>()

}  // namespace sx
