/*
 * Keeps one shared list of permitted tag names, read from a JSON file. load() empties the list and
 * refills it only after the entire file has passed its checks, while known() treats an empty list
 * as no restriction.
 */
#include "engine/core/Tags.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

namespace sx {

std::vector<std::string>& Tags::list() {
  static std::vector<std::string> tags;
  return tags;
}

bool Tags::known(std::string_view tag) {
  auto& l = list();
  return l.empty() || tag == "Untagged" || std::find(l.begin(), l.end(), tag) != l.end();
}

bool Tags::load(const std::filesystem::path& file, std::string* error) {
  reset();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;  // optional file
  auto fail = [&](const std::string& m) {
    reset();
    if (error) *error = file.filename().string() + ": " + m;
    return false;
  };
  std::ifstream in(file);
  // With exceptions turned off, malformed text yields a discarded value, which the next check
  // reports.
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("tags") || !j["tags"].is_array())
    return fail("expected {\"tags\": [\"Player\", ...]}");
  // This first entry keeps the list non-empty, so even an empty "tags" array turns checking on.
  std::vector<std::string> tags{"Untagged"};
  for (size_t i = 0; i < j["tags"].size(); ++i) {
    const auto& t = j["tags"][i];
    if (!t.is_string() || t.get<std::string>().empty()) return fail("tags[" + std::to_string(i) + "]: expected a tag name");
    if (std::find(tags.begin(), tags.end(), t.get<std::string>()) == tags.end()) tags.push_back(t.get<std::string>());
  }
  list() = std::move(tags);
  return true;
}

}  // namespace sx
