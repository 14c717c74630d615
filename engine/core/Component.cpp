/*
 * Gives components their shortcuts to the owning object and the engine, which does the scheduling
 * and keeps the timed calls. Operations called by name are looked up in the component's type
 * record first. Nearly everything here goes through gameObject_ or type_, so both must be set
 * before use.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Template.h"

namespace sx {

Transform* Component::transform() const { return gameObject_->transform(); }
Engine& Component::engine() const { return gameObject_->engine(); }
bool Component::compareTag(std::string_view tag) const { return gameObject_->compareTag(tag); }

// The flag changes before the engine is told, so the engine sees the new state; setting the same
// value again notifies nobody.
void Component::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  engine().componentEnabledChanged(this);
}

RoutineHandle Component::startRoutine(Routine&& r) {
  // Like the engines we copy: a routine cannot start on an inactive object.
  if (!gameObject_->activeInHierarchy()) {
    engine().log().warning("routine not started: the object is inactive", gameObject_->logPath());
    return {};
  }
  return engine().scheduler().start(std::move(r), this);
}
void Component::stopRoutine(RoutineHandle h) { engine().scheduler().stop(h); }
void Component::stopAllRoutines() { engine().scheduler().stopAll(this); }

void Component::invoke(std::string_view op, float delay) { invokeRepeating(op, delay, 0); }

// The name is resolved now, so a wrong one is logged at once and not after the delay. An interval
// of 0 is what invoke passes for a single call.
void Component::invokeRepeating(std::string_view name, float delay, float interval) {
  const OpBase* o = type_->op(name);
  if (!o) {
    engine().log().error("Invoke: " + type_->name + " has no operation " + std::string(name), gameObject_->logPath());
    return;
  }
  engine().invoke(this, o, delay, interval);
}

void Component::cancelInvoke(std::string_view op) {
  int id = findName(op);
  // An unknown name gives a negative id, which must not be passed on: -1 is how the overload below
  // cancels every pending call.
  if (id >= 0) engine().cancelInvoke(this, id);
}
void Component::cancelInvoke() { engine().cancelInvoke(this, -1); }
bool Component::isInvoking(std::string_view op) const {
  int id = findName(op);
  return id >= 0 && engine().isInvoking(this, id);
}

CallResult Component::call(std::string_view name, const Value& arg) {
  const OpBase* o = type_->op(name);
  if (!o) return CallResult::NoSuchOperation;
  // self turns the Component pointer into one to the concrete type, which the operation receives
  // untyped.
  return o->call(type_->self(this), this, arg);
}

Ref<GameObject> Component::instantiate(const Template& original, Vector3 position, Quaternion rotation,
                                       Transform* parent) const {
  return engine().instantiate(original, position, rotation, parent);
}

void Component::keepWhileEnabled(Subscription s) {
  if (!enableCalled_ || destroyQueued_) return;  // s ends here
  subscriptions_.push_back(std::move(s));
}

void startRoutineFromCall(Component* self, Routine&& r) { self->startRoutine(std::move(r)); }

std::string shortTypeName(const char* mangled) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string s = status == 0 && d ? d : mangled;
  std::free(d);
  size_t tpl = s.find('<');
  // Searching back from the first '<' skips any "::" inside template arguments: "a::B<c::D>"
  // becomes "B<c::D>". Without a '<' the search starts at the end.
  size_t colon = s.rfind("::", tpl);
  if (colon != std::string::npos) s = s.substr(colon + 2);
  return s;
}

}  // namespace sx
