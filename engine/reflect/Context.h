#pragma once
// What the field codecs need while reading, writing and copying: the JSON path for error
// messages, references to resolve once every object exists, and the map of a deep copy.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace sx {

using Json = nlohmann::ordered_json;
class Engine;
class GameObject;
class Component;

// One message naming the file, the JSON path and what was expected.
class LoadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

std::string jsonKind(const Json& j);
// The names a mistyped one was most likely meant to be: all of a short list, else the closest few.
std::string candidates(std::string_view wrong, const std::vector<std::string>& names);

class LoadContext {
public:
  Engine* engine = nullptr;
  std::string file;      // shown first in every message
  std::string path;      // JSON path of the value being read, e.g. objects[3].components[1].maxHealth
  bool lenient = false;  // plain records read from saved text: unknown members are skipped

  [[noreturn]] void fail(std::string_view expected, const Json& got) const;
  [[noreturn]] void failMessage(std::string_view message) const;

  // Extends the path for the lifetime of the scope.
  class Scope {
  public:
    Scope(LoadContext& c, std::string_view member);
    Scope(LoadContext& c, size_t index);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    LoadContext& c_;
    size_t len_;
  };

  // A reference by object path, set once every object of the file exists.
  struct Pending {
    std::string target;    // object path as written
    std::string jsonPath;  // where it was written
    std::string file;      // in which file (scenes include others)
    std::function<bool(GameObject*, std::string& error)> set;
  };
  std::vector<Pending> pending;
  void defer(std::string target, std::function<bool(GameObject*, std::string&)> set);
};

// Object paths in saved state and dumps.
struct SaveContext {
  std::string pathOf(const Object* o) const;
};

// A deep copy re-points references into the copied tree.
struct CopyMap {
  std::unordered_map<uint64_t, Object*> map;
  static uint64_t key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
  void add(const Object* from, Object* to) { map[key(from->id())] = to; }
  Object* operator()(Object* o) const {
    if (!o) return nullptr;
    auto it = map.find(key(o->id()));
    return it == map.end() ? o : it->second;
  }
};

}  // namespace sx
