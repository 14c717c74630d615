/*
 * Keeps a table of component types by name, finds objects and components by type, and reads
 * colours from JSON. registerComponent fills the table that byName and allComponents read, so a
 * type is found once it has been registered. The table holds plain pointers, so a registered
 * TypeInfo must stay alive while lookups go on.
 */
#include <map>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace sx {

namespace {
// Built on first use, so registration works during static initialisation too. The transparent
// std::less<> lets byName search with a string_view without making a string.
std::map<std::string, const TypeInfo*, std::less<>>& registry() {
  static std::map<std::string, const TypeInfo*, std::less<>> r;
  return r;
}
}  // namespace

// A second type of the same name replaces the first.
void TypeInfo::registerComponent(const TypeInfo& info) { registry()[info.name] = &info; }

const TypeInfo* TypeInfo::byName(std::string_view name) {
  auto& r = registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeInfo::allComponents() {
  std::vector<const TypeInfo*> v;
  for (auto& [n, t] : registry()) v.push_back(t);
  return v;
}

GameObject* asGameObject(Object* o) { return dynamic_cast<GameObject*>(o); }

Component* componentOn(GameObject* go, bool (*isA)(const Component*)) {
  if (!go) return nullptr;
  for (auto& c : go->components())
    if (isA(c.get())) return c.get();
  return nullptr;
}

void Codec<Color>::load(const Json& j, Color& c, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    auto hex = [&](size_t i) -> float {
      auto v = [&](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        ctx.failMessage("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
      };
      // Two digits make one channel: "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
      return float(v(s[i]) * 16 + v(s[i + 1])) / 255.0f;
    };
    // The length is checked first, since hex reads fixed positions up to index 8.
    if (s.size() != 7 && s.size() != 9) ctx.failMessage("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
    if (s[0] != '#') ctx.failMessage("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
    c = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.fail("a colour [r, g, b] or [r, g, b, a]", j);
  float f[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    LoadContext::Scope s(ctx, i);
    if (!j[i].is_number()) ctx.fail("a number", j[i]);
    f[i] = toFloat(j[i], ctx);
  }
  c = {f[0], f[1], f[2], f[3]};
}

}  // namespace sx
