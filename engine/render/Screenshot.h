#pragma once
// PNG files of the framebuffer.
#include <cstdint>
#include <string>
#include <vector>

namespace sx {

// RGBA bytes, top row first; the alpha channel is written as opaque.
bool writePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace sx
