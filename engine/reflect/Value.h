#pragma once
// The optional argument of a by-name call: a message, a delayed call or a button binding.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace sx {

using Value = std::variant<std::monostate, bool, int, float, std::string, Vector3, ObjectId>;

std::string describeValue(const Value& v);

// Converts a call argument to the parameter type of an operation; empty when it does not fit.
template <class A>
std::optional<A> valueAs(const Value& v) {
  using std::get_if;
  if constexpr (std::is_same_v<A, bool>) {
    if (auto* p = get_if<bool>(&v)) return *p;
    if (auto* p = get_if<int>(&v)) return *p != 0;
  } else if constexpr (std::is_enum_v<A>) {
    if (auto* p = get_if<int>(&v)) return static_cast<A>(*p);
  } else if constexpr (std::is_integral_v<A>) {
    if (auto* p = get_if<int>(&v)) return static_cast<A>(*p);
  } else if constexpr (std::is_floating_point_v<A>) {
    if (auto* p = get_if<float>(&v)) return static_cast<A>(*p);
    if (auto* p = get_if<int>(&v)) return static_cast<A>(*p);
  } else if constexpr (std::is_same_v<A, std::string> || std::is_same_v<A, std::string_view>) {
    if (auto* p = get_if<std::string>(&v)) return A(*p);
  } else if constexpr (std::is_same_v<A, Vector3>) {
    if (auto* p = get_if<Vector3>(&v)) return *p;
  } else if constexpr (std::is_pointer_v<A> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<A>>>) {
    if (std::holds_alternative<std::monostate>(v)) return A(nullptr);
    if (auto* p = get_if<ObjectId>(&v)) return dynamic_cast<A>(Object::find(*p));
  }
  return std::nullopt;
}

template <class A>
Value toValue(const A& a) {
  if constexpr (std::is_same_v<A, bool>) return Value(a);
  else if constexpr (std::is_enum_v<A> || std::is_integral_v<A>) return Value(int(a));
  else if constexpr (std::is_floating_point_v<A>) return Value(float(a));
  else if constexpr (std::is_convertible_v<A, std::string_view>) return Value(std::string(std::string_view(a)));
  else if constexpr (std::is_same_v<A, Vector3>) return Value(a);
  else if constexpr (std::is_pointer_v<A>) return a ? Value(static_cast<const Object*>(a)->id()) : Value();
  else return Value();
}

// Interned operation names: a message name is hashed once per call, not once per component.
int internName(std::string_view name);
// The id of a name already interned, or -1.
int findName(std::string_view name);
const std::string& nameOf(int id);

}  // namespace sx
