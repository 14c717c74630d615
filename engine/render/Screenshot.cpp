/*
 * Checks that the buffer covers the picture, then writes it as a PNG through stb_image_write,
 * reporting failure by return value and text.
 */
#include "engine/render/Screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace sx {

bool writePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
    error = "no picture to write to " + file;
    return false;
  }
  // Works on a copy, leaving the caller's alpha untouched.
  std::vector<uint8_t> opaque = rgba;
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  if (!stbi_write_png(file.c_str(), width, height, 4, opaque.data(), width * 4)) {
    error = "cannot write the screenshot " + file;
    return false;
  }
  return true;
}

}  // namespace sx
