/*
 * Keeps one table of layer names for the whole process, built on first use, and translates between
 * names, indexes and bit masks by scanning it. Loading a file edits a copy of the table and
 * replaces the shared one only when every entry has passed.
 */
#include "engine/core/Layers.h"

#include <charconv>

#include "engine/scene/JsonFile.h"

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

// Unnamed slots are skipped, so an empty name gives -1. When two layers share a name, the lower
// index wins.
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

// Unknown names add no bit. With the built-in names, "Default" and "UI" give 1 | 32 = 33.
unsigned Layers::mask(std::initializer_list<std::string_view> list) {
  unsigned m = 0;
  for (auto n : list) {
    int l = nameToLayer(n);
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

bool Layers::load(const std::filesystem::path& file, std::string* error) {
  std::string why;
  if (!isReadableFile(file, &why) && why == "no such file") return true;  // optional file
  const std::string shown = file.string();
  try {
    LoadContext ctx;
    ctx.file = shown;
    Json j = readJsonFile(file, shown);
    if (!j.is_object() || !j.contains("layers") || !j["layers"].is_object())
      ctx.failMessage("expected {\"layers\": {\"8\": \"Name\", ...}}");
    // Starts from the current names, so layers the file leaves out keep theirs.
    std::array<std::string, Count> read = names();
    for (auto& [k, v] : j["layers"].items()) {
      int i = -1;
      auto r = std::from_chars(k.data(), k.data() + k.size(), i);
      // The end pointer check demands that the whole key is a number: "8x" parses as 8 but stops
      // early and is refused.
      if (r.ec != std::errc() || r.ptr != k.data() + k.size() || i < 0 || i >= Count || !v.is_string() ||
          v.get_ref<const std::string&>().empty())
        ctx.failMessage("layers." + k + ": expected a layer number 0-31 and a name");
      read[size_t(i)] = v.get<std::string>();
    }
    names() = std::move(read);
    return true;
  } catch (const LoadError& e) {
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace sx
