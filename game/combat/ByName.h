#pragma once
// Components of other subsystems reached by their registered type name, so a hit still works
// in a build or scene that lacks them: a missing component is simply not there.
#include <optional>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/reflect/Context.h"

namespace sx::byname {

// The first live component of that type name on the object, or null.
Component* component(const GameObject& go, std::string_view typeName);
// The first live component of that type name on an active scene object, or null.
Component* findInScene(Engine& engine, std::string_view typeName);
// An int field read and written through the component's declaration; empty / false when the
// component lacks it or it is not a number.
std::optional<int> getInt(Component& c, std::string_view field);
bool setInt(Component& c, std::string_view field, int value);
// Any field as its scene-file JSON (null when the component lacks it), and written back from it.
Json get(Component& c, std::string_view field);
bool set(Component& c, std::string_view field, const Json& value);
// Calls a declared operation; false when there is no such operation.
bool call(Component* c, std::string_view op, const Value& arg = {});

}  // namespace sx::byname
