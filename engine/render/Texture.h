#pragma once
// Textures and sprites painted at load time from small recipes in content/textures/NAME.json
// (no image files in the repository). A recipe is a size and layers painted in order:
//
//   {"size": [64, 64], "wrap": "repeat", "filter": "smooth", "border": [8, 8, 8, 8],
//    "layers": [{"shape": "fill", "color": "#8A5A44"},
//               {"shape": "bricks", "count": 8, "columns": 4, "width": 0.06, "color": "#D8D0C0", "amount": 0.15},
//               {"shape": "noise", "amount": 0.1, "scale": 16}]}
//
// Coordinates are fractions of the texture, [0, 0] the top-left corner and [1, 1] the
// bottom-right. "wrap" is "clamp" (default: sprites) or "repeat" (tiled surfaces); "filter"
// is "smooth" (default) or "pixel". "border" gives a sprite nine-slice borders in texels
// (left, top, right, bottom): the UI stretches only the middle.
//
// Shapes (members each shape reads; every layer has "color", default white):
//   fill                          the whole texture
//   gradient   color2, angle      color to color2; angle 0 runs top to bottom, 90 left to right
//   circle     center, radius     a disc
//   ring       center, radius, width
//   rect       rect [x, y, w, h], corner (corner radius)
//   polygon    points [[x, y]...] (three or more)
//   star       center, radius, inner, count (points), angle
//   line       points (two or more, a polyline), width
//   checker    count (cells across)                 every other cell
//   stripes    count, duty (0..1 painted), angle    parallel bands
//   bricks     count (rows), columns, width (mortar), amount (brick shade variation): paints the mortar
//   noise      amount, scale (cells across), seed   darkens and lightens what is below
// Shape edges are smoothed over one texel.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/reflect/Codec.h"

namespace sx {

class Engine;

struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // RGBA, 8 bits each, top row first
  bool repeat = false;          // else clamped at the edges
  bool smooth = true;           // linear filtering, else nearest texel
  std::array<int, 4> border{};  // nine-slice borders in texels: left, top, right, bottom

  bool sliced() const { return border[0] || border[1] || border[2] || border[3]; }
  Color pixel(int x, int y) const;

  // Engine::loadAsset<Texture>("bricks") reads content/textures/bricks.json.
  static std::shared_ptr<const Texture> loadAsset(Engine& engine, std::string_view name, std::string& error);
  // Throws LoadError naming ctx.file and the JSON path.
  static std::shared_ptr<Texture> fromRecipe(const Json& doc, std::string name, LoadContext& ctx);
};

}  // namespace sx
