/*
 * Builds the error text for loading, tracks the JSON path being read, queues references by object
 * path and turns objects back into paths for saving. Nested scopes lengthen one shared path string
 * and shorten it again as they end, so a failure raised at any depth reports the current location.
 * Failures leave as a thrown LoadError.
 */
#include "engine/reflect/Context.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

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

// With both parts set the text reads "file: objects[3].maxHealth: message"; an empty part is
// dropped with its colon. The text is complete before the throw, so scopes unwinding afterwards
// cannot shorten it.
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

// Cuts back to the length saved at construction, so scopes on one context must end in reverse
// order.
LoadContext::Scope::~Scope() { c_.path.resize(len_); }

// Path and file are copied now because the enclosing scopes will have changed the path by the time
// the reference is resolved.
void LoadContext::defer(std::string target, std::function<bool(GameObject*, std::string&)> set) {
  pending.push_back(Pending{std::move(target), path, file, std::move(set)});
}

// Case-insensitive Levenshtein distance in a single row: "heal" to "Health" is 2.
static size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Still the previous row's value; it becomes the diagonal for the next column.
      size_t up = row[j];
      bool same = std::tolower((unsigned char)a[i - 1]) == std::tolower((unsigned char)b[j - 1]);
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

std::string candidates(std::string_view wrong, const std::vector<std::string>& names) {
  constexpr size_t shortList = 8, closest = 5;
  // Past this many characters a mistyped name is as far from every name as it is going to be:
  // what comes after cannot change which names are closest enough to matter, only the cost.
  constexpr size_t compared = 64;
  std::string out;
  if (names.size() <= shortList) {
    for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  }
  std::string_view head = wrong.substr(0, std::min(wrong.size(), compared));
  std::vector<std::pair<size_t, size_t>> ranked;  // distance, index: each distance once
  ranked.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i)
    ranked.emplace_back(editDistance(head, std::string_view(names[i]).substr(0, compared)), i);
  // Stable, so equally distant names keep their order in the given list.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (size_t k = 0; k < closest && k < ranked.size(); ++k) out += (out.empty() ? "" : ", ") + names[ranked[k].second];
  return out;
}

// A component yields its game object's path; null or any other kind of object yields an empty
// string.
std::string SaveContext::pathOf(const Object* o) const {
  if (!o) return {};
  if (auto* go = dynamic_cast<const GameObject*>(o)) return go->path();
  if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject()->path();
  return {};
}

}  // namespace sx
