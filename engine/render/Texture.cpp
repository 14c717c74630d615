/*
 * Builds textures from JSON recipes by painting layers in software. loadAsset() has the recipe
 * loaded and hands its document to fromRecipe(), which reads size, wrapping, filtering and
 * borders, checks each layer with validate(), and runs the layers in order through one Painter.
 * The Painter works in floating-point colour and converts to RGBA bytes at the end. Shapes are
 * mostly signed distances turned into coverage, with coordinates given as fractions of the
 * texture, so a recipe looks alike at different sizes.
 */
#include "engine/render/Texture.h"


#include <cmath>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/RecipeRead.h"
#include "engine/scene/Recipe.h"
#include "engine/scene/SceneLoader.h"

namespace sx {

namespace texture_recipe {
// SX_ENUM below lists the recipe words in this same order, so a new shape has to be added to both
// at the same position.
enum class Shape { Fill, Gradient, Circle, Ring, Rect, Polygon, Star, Line, Checker, Stripes, Bricks, Noise };
}
}  // namespace sx

SX_ENUM(sx::texture_recipe::Shape, "fill", "gradient", "circle", "ring", "rect", "polygon", "star", "line", "checker",
        "stripes", "bricks", "noise");

namespace sx {
namespace {

using texture_recipe::Shape;

// One record serves every shape, and each shape reads just the fields it needs. Positions and
// lengths are fractions of the texture, with y growing downward, so a circle on a texture that is
// not square becomes an ellipse in texels.
struct Layer {
  Shape shape = Shape::Fill;
  Color color = Color::white();
  Color color2 = Color::black();
  Vector2 center{0.5f, 0.5f};
  float radius = 0.5f;
  float inner = 0.2f;
  float width = 0.05f;
  float corner = 0;
  Rect rect{0, 0, 1, 1};
  std::vector<Vector2> points;
  int count = 4;
  int columns = 4;
  float angle = 0;
  // Share of each stripe's period that is painted.
  float duty = 0.5f;
  // Strength of the shade variation in noise and bricks: 0.1 scales colours by 0.9 to 1.1.
  float amount = 0.1f;
  float scale = 8;
  int seed = 1;

  static void describe(Describe<Layer>& d) {
    d.SX_FIELD(shape)
        .SX_FIELD(color)
        .SX_FIELD(color2)
        .SX_FIELD(center)
        .SX_FIELD(radius)
        .SX_FIELD(inner)
        .SX_FIELD(width)
        .SX_FIELD(corner)
        .SX_FIELD(rect)
        .SX_FIELD(points)
        .SX_FIELD(count)
        .SX_FIELD(columns)
        .SX_FIELD(angle)
        .SX_FIELD(duty)
        .SX_FIELD(amount)
        .SX_FIELD(scale)
        .SX_FIELD(seed);
  }
};

constexpr int kMaxSize = 1024;

float fract(float v) { return v - std::floor(v); }

// Deterministic value noise that tiles every `period` cells.
float hash(int x, int y, int seed) {
  // Unsigned arithmetic wraps on overflow by definition, so equal inputs give equal results
  // everywhere. The low 24 bits are then scaled to 0 to 1, both ends included.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFFFF) / float(0xFFFFFF);
}
float valueNoise(float x, float y, int period, int seed) {
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  float fx = x - float(ix), fy = y - float(iy);
  // The second modulo handles negative cells, since % keeps the sign: with period 8, cell -1
  // becomes 7. Cell 8 becomes 0, which joins the right edge to the left.
  auto cell = [&](int cx, int cy) { return hash(((cx % period) + period) % period, ((cy % period) + period) % period, seed); };
  // Smoothstep weights flatten out at the cell borders, so the blend of the four corners shows no
  // creases there.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = cell(ix, iy), b = cell(ix + 1, iy), c = cell(ix, iy + 1), d = cell(ix + 1, iy + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float segmentDistance(Vector2 p, Vector2 a, Vector2 b) {
  Vector2 ab = b - a, ap = p - a;
  float len2 = ab.sqrMagnitude();
  // Clamping keeps the nearest point on the segment. From (0,0) to (1,0), a point at (3,0) gives t
  // = 1 and distance 2. A segment of zero length is treated as the point a.
  float t = len2 > 0 ? Mathf::Clamp01((ap.x * ab.x + ap.y * ab.y) / len2) : 0;
  return (p - (a + ab * t)).magnitude();
}

// Signed distance to a closed polygon: negative inside (even-odd rule).
float polygonDistance(Vector2 p, const std::vector<Vector2>& pts) {
  float d = 1e9f;
  bool inside = false;
  // j trails i and starts at the last point, which closes the outline. With no points the loop
  // does not run and the large distance gives no coverage.
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    d = std::min(d, segmentDistance(p, pts[j], pts[i]));
    // Counts edges crossed by a ray towards larger x. The first test passes only if the two y
    // values differ, so the division below cannot be by zero.
    if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
        p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

// Alternates outer and inner points. A count of 5 gives 10 points 36 degrees apart, and the -90
// puts the first tip straight up when the angle is 0.
std::vector<Vector2> starPoints(const Layer& l) {
  std::vector<Vector2> pts;
  int n = l.count * 2;
  for (int i = 0; i < n; ++i) {
    float a = (l.angle - 90 + 180.0f * float(i) / float(l.count)) * Mathf::Deg2Rad;
    float r = i % 2 == 0 ? l.radius : l.inner;
    pts.push_back({l.center.x + std::cos(a) * r, l.center.y + std::sin(a) * r});
  }
  return pts;
}

Vector2 direction(float degrees) {
  float a = degrees * Mathf::Deg2Rad;
  return {std::sin(a), std::cos(a)};  // 0: downward, 90: to the right
}

// Holds the picture while layers are painted. It starts fully transparent, and colours are kept
// with straight alpha, not multiplied by it.
class Painter {
public:
  // texel_ is the size of one texel along the longer side, the width over which edge() softens an
  // outline.
  Painter(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h), Color::clear()), texel_(1.0f / float(std::max(w, h))) {}

  void paint(const Layer& l) {
    // Outlines are worked out once per layer, not once per texel.
    std::vector<Vector2> poly;
    if (l.shape == Shape::Star) poly = starPoints(l);
    if (l.shape == Shape::Polygon) poly = l.points;
    Vector2 dir = direction(l.angle);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        // Samples at texel centres: on a width of 64, column 0 is at 0.5 / 64.
        Vector2 p{(float(x) + 0.5f) / float(w_), (float(y) + 0.5f) / float(h_)};
        Color& dst = px_[size_t(y) * size_t(w_) + size_t(x)];
        switch (l.shape) {
          case Shape::Fill: over(dst, l.color, 1); break;
          case Shape::Gradient: {
            // Projects the offset from the centre onto the direction. At angle 0 this is just p.y,
            // so color is at the top and color2 at the bottom; on slanted gradients the corners
            // are clamped.
            float t = Mathf::Clamp01((p.x - 0.5f) * dir.x + (p.y - 0.5f) * dir.y + 0.5f);
            Color c = Color::Lerp(l.color, l.color2, t);
            over(dst, c, 1);
            break;
          }
          case Shape::Circle: over(dst, l.color, edge((p - l.center).magnitude() - l.radius)); break;
          // Distance from the circle's line, less half the band: radius 0.4 and width 0.1 paint
          // from 0.35 to 0.45.
          case Shape::Ring: over(dst, l.color, edge(std::fabs((p - l.center).magnitude() - l.radius) - l.width * 0.5f)); break;
          case Shape::Rect: over(dst, l.color, edge(roundedRect(p, l.rect, l.corner))); break;
          case Shape::Polygon:
          case Shape::Star: over(dst, l.color, edge(polygonDistance(p, poly))); break;
          case Shape::Line: {
            float d = 1e9f;
            for (size_t i = 0; i + 1 < l.points.size(); ++i) d = std::min(d, segmentDistance(p, l.points[i], l.points[i + 1]));
            over(dst, l.color, edge(d - l.width * 0.5f));
            break;
          }
          case Shape::Checker: {
            int cx = int(std::floor(p.x * float(l.count))), cy = int(std::floor(p.y * float(l.count)));
            // Paints the odd squares and leaves the even ones, the top left among them, showing
            // the layers below.
            if ((cx + cy) % 2 != 0) over(dst, l.color, 1);
            break;
          }
          case Shape::Stripes:
            // Measures across the direction, so stripes run along it. At angle 0 with count 4 and
            // duty 0.5, the first stripe covers x from 0 to 0.125.
            if (fract((p.x * dir.y - p.y * dir.x) * float(l.count)) < l.duty) over(dst, l.color, 1);
            break;
          case Shape::Bricks: bricks(dst, p, l); break;
          case Shape::Noise: {
            // The period equals the number of cells across, so the noise tiles when scale is a
            // whole number.
            float n = valueNoise(p.x * l.scale, p.y * l.scale, std::max(1, int(std::lround(l.scale))), l.seed);
            shade(dst, 1 + l.amount * (n * 2 - 1));
            break;
          }
        }
      }
  }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(px_.size() * 4);
    // Clamps here because shade() can push a colour above 1 between layers.
    auto b = [](float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255)); };
    for (size_t i = 0; i < px_.size(); ++i) {
      out[i * 4 + 0] = b(px_[i].r);
      out[i * 4 + 1] = b(px_[i].g);
      out[i * 4 + 2] = b(px_[i].b);
      out[i * 4 + 3] = b(px_[i].a);
    }
    return out;
  }

private:
  // Coverage of a shape at signed distance d (negative inside), smoothed over one texel.
  float edge(float d) const { return Mathf::Clamp01(0.5f - d / texel_); }

  static float roundedRect(Vector2 p, Rect r, float corner) {
    Vector2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // Limits the corner radius to half the shorter side, beyond which the inner box would have
    // negative size.
    corner = std::min({corner, hw, hh});
    // Distance to the box shrunk by the corner radius, which is subtracted again at the end. For
    // the full rectangle without corners, the point (0.25, 0.5) gives qx = -0.25 and qy = -0.5, so
    // the result is -0.25.
    float qx = std::fabs(p.x - c.x) - (hw - corner), qy = std::fabs(p.y - c.y) - (hh - corner);
    float outside = Vector2{std::max(qx, 0.0f), std::max(qy, 0.0f)}.magnitude();
    return outside + std::min(std::max(qx, qy), 0.0f) - corner;
  }

  static void over(Color& dst, Color c, float coverage) {
    float a = c.a * coverage;
    // Returning here also keeps outA above zero for the division in mix.
    if (a <= 0) return;
    float outA = a + dst.a * (1 - a);
    auto mix = [&](float s, float d) { return (s * a + d * dst.a * (1 - a)) / outA; };
    dst = {mix(c.r, dst.r), mix(c.g, dst.g), mix(c.b, dst.b), outA};
  }
  static void shade(Color& dst, float f) { dst = {dst.r * f, dst.g * f, dst.b * f, dst.a}; }

  void bricks(Color& dst, Vector2 p, const Layer& l) const {
    float rows = float(l.count), cols = float(l.columns);
    float row = std::floor(p.y * rows);
    // Odd rows shift by half a brick. With 4 columns their last half brick is column 4, which the
    // modulo below turns into 0, so it shares its shade with the half brick at the left edge and
    // the row tiles.
    float x = p.x * cols + (int(row) % 2 != 0 ? 0.5f : 0.0f);
    float col = std::floor(x);
    // Each brick a slightly different shade, then the mortar over the joints.
    shade(dst, 1 + l.amount * (hash(int(col) % l.columns, int(row), l.seed) * 2 - 1));
    float fy = fract(p.y * rows), fx = fract(x);
    // Dividing by the column and row counts makes the mortar equally wide in both directions, even
    // if bricks are not square.
    float joint = std::min(std::min(fx, 1 - fx) / cols, std::min(fy, 1 - fy) / rows);  // in fractions of the texture
    over(dst, l.color, edge(joint - l.width * 0.5f));
  }

  int w_, h_;
  std::vector<Color> px_;
  float texel_;
};

void check(bool ok, LoadContext& ctx, const char* member, const std::string& message) {
  if (ok) return;
  LoadContext::Scope s(ctx, member);
  ctx.failMessage(message);
}

// Guards what the painter assumes: starPoints() divides by count and bricks() takes a modulo by
// columns, so neither may be zero. The upper limits bound the work, as a star of 64 points already
// tests 128 edges per texel.
void validate(const Layer& l, LoadContext& ctx) {
  switch (l.shape) {
    case Shape::Polygon: check(l.points.size() >= 3, ctx, "points", "a polygon needs at least 3 points"); break;
    case Shape::Line: check(l.points.size() >= 2, ctx, "points", "a line needs at least 2 points"); break;
    case Shape::Star:
      check(l.count >= 2 && l.count <= 64, ctx, "count", "a star needs 2 to 64 points");
      break;
    case Shape::Checker:
    case Shape::Stripes:
    case Shape::Bricks: check(l.count >= 1 && l.count <= 512, ctx, "count", "expected a count of 1 to 512"); break;
    case Shape::Noise: check(l.scale >= 1 && l.scale <= 512, ctx, "scale", "expected a scale of 1 to 512 cells"); break;
    default: break;
  }
  if (l.shape == Shape::Bricks) check(l.columns >= 1 && l.columns <= 512, ctx, "columns", "expected 1 to 512 columns");
}

}  // namespace

// Positions outside the texture read as transparent, without wrapping even if the texture repeats.
Color Texture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
  const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::shared_ptr<Texture> Texture::fromRecipe(const Json& doc, std::string name, LoadContext& ctx) {
  if (!doc.is_object()) ctx.fail("a texture recipe object", doc);
  recipe::onlyMembers(doc, {"size", "wrap", "filter", "border", "layers"}, "a texture recipe", ctx);
  auto tex = std::make_shared<Texture>();
  tex->name = std::move(name);
  tex->width = tex->height = 64;
  if (auto it = doc.find("size"); it != doc.end()) {
    LoadContext::Scope s(ctx, "size");
    // A single number makes a square texture; otherwise a pair gives width and height.
    if (it->is_number()) {
      Codec<int>::load(*it, tex->width, ctx);
      tex->height = tex->width;
    } else {
      std::array<int, 2> wh{};
      if (!it->is_array()) ctx.fail("a size in texels or [width, height]", *it);
      Codec<std::array<int, 2>>::load(*it, wh, ctx);
      tex->width = wh[0];
      tex->height = wh[1];
    }
    if (tex->width < 1 || tex->height < 1 || tex->width > kMaxSize || tex->height > kMaxSize)
      ctx.failMessage("expected a size of 1 to " + std::to_string(kMaxSize) + " texels");
  }
  // Reads a member that must be one of two words and sets the flag to whether it is the first. A
  // missing member leaves the texture's default.
  auto word = [&](const char* key, const char* a, const char* b, bool& isA) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    LoadContext::Scope s(ctx, key);
    if (!it->is_string() || (*it != a && *it != b)) ctx.failMessage(std::string("expected \"") + a + "\" or \"" + b + "\"");
    isA = *it == a;
  };
  word("wrap", "repeat", "clamp", tex->repeat);
  word("filter", "smooth", "pixel", tex->smooth);
  if (auto it = doc.find("border"); it != doc.end()) {
    LoadContext::Scope s(ctx, "border");
    Codec<std::array<int, 4>>::load(*it, tex->border, ctx);
    // Entries 0 and 2 share the width, 1 and 3 the height: on 64 texels, 32 + 32 fits and 40 + 30
    // does not. The sums use long long because two large ints could overflow.
    if (tex->border[0] < 0 || tex->border[1] < 0 || tex->border[2] < 0 || tex->border[3] < 0 ||
        (long long)tex->border[0] + tex->border[2] > tex->width || (long long)tex->border[1] + tex->border[3] > tex->height)
      ctx.failMessage("the borders do not fit in the texture");
  }
  std::vector<Layer> layers;
  recipe::records(doc, "layers", layers, "a texture layer", ctx, validate);
  Painter painter(tex->width, tex->height);
  // Order matters: each layer is painted over the ones before it, and noise or brick shading
  // alters what is already there.
  for (const Layer& l : layers) painter.paint(l);
  tex->pixels = painter.bytes();
  return tex;
}

std::shared_ptr<const Texture> Texture::loadAsset(Engine& engine, std::string_view name, std::string& error) {
  return loadRecipe<Texture>(engine, "textures", "texture", name, error,
                             [&](const Json& doc, LoadContext& ctx) { return fromRecipe(doc, std::string(name), ctx); });
}

}  // namespace sx
