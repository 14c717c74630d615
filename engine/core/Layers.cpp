#include "engine/core/Layers.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace sx {

std::array<std::string, Layers::Count>& Layers::names() {
  static std::array<std::string, Count> n = [] {
    std::array<std::string, Count> a;
    a[0] = "Default";
    a[1] = "TransparentFX";
    a[2] = "Ignore Raycast";
    a[4] = "Water";
    a[5] = "UI";
    return a;
  }();
  return n;
}

void Layers::reset() {
  auto& n = names();
  for (int i = 0; i < Count; ++i)
    if (i != 0 && i != 1 && i != 2 && i != 4 && i != 5) n[size_t(i)].clear();
}

int Layers::nameToLayer(std::string_view name) {
  auto& n = names();
  for (int i = 0; i < Count; ++i)
    if (!n[size_t(i)].empty() && n[size_t(i)] == name) return i;
  return -1;
}

std::string Layers::layerToName(int layer) {
  if (layer < 0 || layer >= Count) return {};
  return names()[size_t(layer)];
}

unsigned Layers::mask(std::initializer_list<std::string_view> list) {
  unsigned m = 0;
  for (auto n : list) {
    int l = nameToLayer(n);
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

bool Layers::load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file);
  if (!in) return true;  // optional file
  auto j = nlohmann::json::parse(in, nullptr, false);
  auto fail = [&](const std::string& m) {
    if (error) *error = file.string() + ": " + m;
    return false;
  };
  if (j.is_discarded() || !j.is_object() || !j.contains("layers") || !j["layers"].is_object())
    return fail("expected {\"layers\": {\"8\": \"Name\", ...}}");
  for (auto& [k, v] : j["layers"].items()) {
    int i = -1;
    try {
      i = std::stoi(k);
    } catch (...) {
    }
    if (i < 0 || i >= Count || !v.is_string()) return fail("layers." + k + ": expected a layer number 0-31 and a name");
    names()[size_t(i)] = v.get<std::string>();
  }
  return true;
}

}  // namespace sx
