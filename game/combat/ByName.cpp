#include "game/combat/ByName.h"

#include "engine/core/Engine.h"
#include "engine/reflect/Context.h"

namespace sx::byname {

Component* component(const GameObject& go, std::string_view typeName) {
  return go.findComponent([typeName](const Component& c) { return c.type().name == typeName; });
}

// Asked on every hit that plays a sound: walks the scene in place instead of copying lists.
Component* findInScene(Engine& engine, std::string_view typeName) {
  Component* found = nullptr;
  engine.findSceneObject([&](const GameObject& go) {
    if (go.activeInHierarchy()) found = component(go, typeName);
    return found != nullptr;
  });
  return found;
}

Json get(Component& c, std::string_view field) {
  const FieldBase* f = c.type().field(field);
  if (!f) return nullptr;
  return f->save(c.type().self(&c), SaveContext{});
}

bool set(Component& c, std::string_view field, const Json& value) {
  const FieldBase* f = c.type().field(field);
  if (!f) return false;
  LoadContext ctx;
  ctx.engine = &c.engine();
  ctx.file = c.type().name;
  try {
    f->load(c.type().self(&c), value, ctx);
  } catch (const LoadError&) {
    return false;  // the field is of another kind
  }
  return ctx.pending.empty();  // references need a whole file to resolve; not written here
}

std::optional<int> getInt(Component& c, std::string_view field) {
  Json j = get(c, field);
  if (!j.is_number_integer()) return std::nullopt;
  return j.get<int>();
}

bool setInt(Component& c, std::string_view field, int value) { return set(c, field, Json(value)); }

bool call(Component* c, std::string_view op, const Value& arg) {
  return c && c->call(op, arg) == CallResult::Done;
}

}  // namespace sx::byname
