#pragma once
// Calls wired to UI events: a target object and "Type.Operation", with an optional fixed
// argument. In scene files an event is an array of bindings:
//
//   "onClick": [{"target": "Canvas/Panel", "call": "QuestManager.StartGame"},
//               {"target": "Player", "call": "StatusC.Heal", "arg": 3},
//               {"target": "Menu/Panel", "call": "GameObject.SetActive", "arg": false}]
//
// Type is a registered component type, or "GameObject" (only "SetActive", with a bool).
// "arg" is an int, a number, a bool or a string; without it the event passes its own value
// (a slider's value, an input field's text), and an event without a value passes nothing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Describe.h"

namespace sx {

struct Binding {
  Ref<GameObject> target;
  std::string call;  // "TypeName.Operation"
  Value arg;         // empty: the event's own value

  // Calls the operation on the first component of the target that is of the type (or derives
  // from it). A missing target or component, or an argument the operation refuses, writes a
  // log line about `owner` and returns false; nothing is thrown.
  bool invoke(const Component& owner, std::string_view eventName, const Value& eventValue = {}) const;
};

// What a binding's call names. type is null for the built-in GameObject.SetActive.
struct BindingCall {
  const TypeInfo* type = nullptr;
  const OpBase* op = nullptr;
};
// Empty, with a message in `error`, when the call names no registered type or operation.
std::optional<BindingCall> lookupBindingCall(std::string_view call, std::string& error);

template <>
struct Codec<Binding> {
  static void load(const Json& j, Binding& out, LoadContext& ctx);
  static Json save(const Binding& b, const SaveContext& sc);
  static void remap(Binding& b, const CopyMap& map) { Codec<Ref<GameObject>>::remap(b.target, map); }
};

// An event of a UI component: the bindings read from the scene file, then listeners added by
// code, called in that order. A is the type of the value it passes, if any (float for
// sliders, std::string for input fields).
template <class... A>
class UIEvent {
  static_assert(sizeof...(A) <= 1, "a UI event passes at most one value");

public:
  using Listener = std::function<void(const A&...)>;

  std::vector<Binding> bindings;

  UIEvent() = default;
  // A copy (a prefab instance) takes the file's bindings only: listeners belong to the code
  // that added them to this particular object.
  UIEvent(const UIEvent& o) : bindings(o.bindings) {}
  UIEvent& operator=(const UIEvent& o) {
    bindings = o.bindings;
    return *this;
  }
  UIEvent(UIEvent&&) = default;
  UIEvent& operator=(UIEvent&&) = default;

  // Returns an id for removeListener.
  int addListener(Listener f) {
    listeners_.push_back({++lastId_, std::move(f)});
    return lastId_;
  }
  void removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  // Listeners only; the file's bindings stay, as in the engine we model.
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void invoke(const Component& owner, std::string_view eventName, const A&... value) const {
    Value v;
    if constexpr (sizeof...(A) == 1) v = toValue(value...);
    for (size_t i = 0; i < bindings.size(); ++i) bindings[i].invoke(owner, eventName, v);
    if (listeners_.empty()) return;
    // A listener may add or remove listeners; the ones present now are the ones called.
    std::vector<std::pair<int, Listener>> now = listeners_;
    for (auto& l : now) l.second(value...);
  }

private:
  std::vector<std::pair<int, Listener>> listeners_;
  int lastId_ = 0;
};

// Loads like an array of bindings. An event without a value also checks that no bound
// operation is left waiting for an argument.
template <class... A>
struct Codec<UIEvent<A...>, void> {
  static void load(const Json& j, UIEvent<A...>& out, LoadContext& ctx) {
    Codec<std::vector<Binding>>::load(j, out.bindings, ctx);
    if constexpr (sizeof...(A) == 0) {
      for (size_t i = 0; i < out.bindings.size(); ++i) {
        const Binding& b = out.bindings[i];
        if (!std::holds_alternative<std::monostate>(b.arg)) continue;
        std::string error;
        auto call = lookupBindingCall(b.call, error);
        if (call && call->op && call->op->takesArgument()) {
          LoadContext::Scope s(ctx, i);
          ctx.failMessage(b.call + " takes an argument: give it an \"arg\"");
        }
      }
    }
  }
  static Json save(const UIEvent<A...>& e, const SaveContext& sc) { return Codec<std::vector<Binding>>::save(e.bindings, sc); }
  static void remap(UIEvent<A...>& e, const CopyMap& map) { Codec<std::vector<Binding>>::remap(e.bindings, map); }
};

}  // namespace sx
