#pragma once
// The 32 named layers: "Default" 0 and "UI" 5 always, others from content/layers.json.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace sx {

class Layers {
public:
  static constexpr int Count = 32;
  static int nameToLayer(std::string_view name);  // -1 when unknown
  static std::string layerToName(int layer);
  // Mask of the named layers: Layers::mask({"Default", "Enemy"}).
  static unsigned mask(std::initializer_list<std::string_view> names);
  // Reads {"layers": {"8": "Enemy", ...}}; false with a message when the file is wrong.
  static bool load(const std::filesystem::path& file, std::string* error);
  static void reset();

private:
  static std::array<std::string, Count>& names();
};

}  // namespace sx
