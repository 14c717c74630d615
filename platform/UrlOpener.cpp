/*
 * Screens addresses before the system gets them: open() refuses whatever isWebAddress() rejects,
 * records the rest, then calls the `system` hook if one is set. The module keeps the engine it was
 * made with, because open() logs each outcome there.
 */
#include "platform/UrlOpener.h"

#include <algorithm>
#include <cctype>

namespace sx {

UrlOpener& UrlOpener::of(Engine& engine) {
  if (auto* m = engine.module<UrlOpener>()) return *m;
  return engine.addModule<UrlOpener>(engine);
}

bool UrlOpener::isWebAddress(std::string_view url) {
  auto startsWith = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://")) return false;
  // Control characters and spaces never belong in an address handed to another program.
  return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

bool UrlOpener::open(std::string_view url) {
  if (url.empty()) return false;
  if (!isWebAddress(url)) {
    engine_.log().warning("not opening \"" + std::string(url) + "\": only http and https addresses are opened");
    return false;
  }
  // Recorded before the hand-off, so an address the system refuses still appears in opened().
  opened_.emplace_back(url);
  engine_.log().info("opening " + std::string(url));
  if (system && !system(opened_.back())) {
    engine_.log().warning("the system could not open " + std::string(url));
    return false;
  }
  return true;
}

}  // namespace sx
