/*
 * Gives call arguments a text form and interns operation names as small integers. internName hands
 * out ids from 0 in order of first use, and one static table maps names to ids and back. Nothing
 * removes a name, so an id stays valid for the rest of the run.
 */
#include "engine/reflect/Value.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace sx {

std::string describeValue(const Value& v) {
  struct V {
    std::string operator()(std::monostate) const { return "nothing"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return std::to_string(f); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(Vector3 p) const {
      return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    }
    std::string operator()(ObjectId) const { return "an object"; }
  };
  return std::visit(V{}, v);
}

namespace {
struct Hash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// names[id] is the name that ids maps to id, so both must grow together. Each string is allocated
// by itself, so a reference from nameOf survives growth of the vector.
struct Names {
  std::unordered_map<std::string, int, Hash, std::equal_to<>> ids;
  std::vector<std::unique_ptr<std::string>> names;
};
Names& names() {
  static Names n;
  return n;
}
}  // namespace

int internName(std::string_view name) {
  Names& n = names();
  auto it = n.ids.find(name);
  if (it != n.ids.end()) return it->second;
  int id = int(n.names.size());
  n.names.push_back(std::make_unique<std::string>(name));
  n.ids.emplace(std::string(name), id);
  return id;
}

int findName(std::string_view name) {
  Names& n = names();
  auto it = n.ids.find(name);
  return it == n.ids.end() ? -1 : it->second;
}

// Throws std::out_of_range for an id never handed out, including the -1 of findName.
const std::string& nameOf(int id) { return *names().names.at(size_t(id)); }

}  // namespace sx
