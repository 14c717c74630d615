#pragma once
// Shared by the fuzz targets: one engine over the source content folder (so prefab, model and
// texture names in an input can reach real files), quiet, with a bounded log.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Engine.h"

namespace sx::fuzz {

inline std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

inline Engine& engine() {
  static Engine* e = [] {
    EngineConfig cfg;
    cfg.content = STOMRAX_SOURCE_CONTENT;
    cfg.headless = true;
    auto* made = new Engine(cfg);  // lives for the whole run
    made->log().setCapacity(64);
    return made;
  }();
  return *e;
}

}  // namespace sx::fuzz
