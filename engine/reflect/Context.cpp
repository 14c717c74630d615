#include "engine/reflect/Context.h"

#include "engine/core/GameObject.h"

namespace sx {

std::string jsonKind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value";
  }
}

void LoadContext::fail(std::string_view expected, const Json& got) const {
  failMessage("expected " + std::string(expected) + ", got " + jsonKind(got));
}

void LoadContext::failMessage(std::string_view message) const {
  std::string m = file.empty() ? std::string() : file + ": ";
  if (!path.empty()) m += path + ": ";
  m += message;
  throw LoadError(m);
}

LoadContext::Scope::Scope(LoadContext& c, std::string_view member) : c_(c), len_(c.path.size()) {
  if (!c.path.empty()) c.path += '.';
  c.path += member;
}

LoadContext::Scope::Scope(LoadContext& c, size_t index) : c_(c), len_(c.path.size()) {
  c.path += '[' + std::to_string(index) + ']';
}

LoadContext::Scope::~Scope() { c_.path.resize(len_); }

void LoadContext::defer(std::string target, std::function<bool(GameObject*, std::string&)> set) {
  pending.push_back(Pending{std::move(target), path, std::move(set)});
}

std::string SaveContext::pathOf(const Object* o) const {
  if (!o) return {};
  if (auto* go = dynamic_cast<const GameObject*>(o)) return go->path();
  if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject()->path();
  return {};
}

}  // namespace sx
