#pragma once
// The tags objects may carry, from content/tags.json ({"tags": ["Player", ...]}). Without the
// file any tag is accepted; "Untagged" always is.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sx {

class Tags {
public:
  static bool known(std::string_view tag);
  static bool checked() { return !list().empty(); }
  static const std::vector<std::string>& names() { return list(); }
  // Replaces the list; false with a message naming the file when it is wrong.
  static bool load(const std::filesystem::path& file, std::string* error);
  static void reset() { list().clear(); }

private:
  static std::vector<std::string>& list();
};

}  // namespace sx
