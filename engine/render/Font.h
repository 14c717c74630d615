#pragma once
// Text with stb_truetype: glyphs rasterised on demand into one shared atlas, at a few fixed
// sizes that are scaled to the size asked for, and text laid out in rectangles (UTF-8, line
// breaks, word wrap, the nine alignments of the UI).
//
// Sizes are em sizes in pixels, as font sizes usually are.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/Graphic.h"

namespace sx {

// One glyph placed on screen: pixels with the origin top-left, and its place in the atlas.
struct PlacedGlyph {
  float x0, y0, x1, y1;
  float s0, t0, s1, t1;
};

// The next code point of UTF-8 text at `i`, which moves past it; bad bytes read as U+FFFD.
uint32_t nextCodePoint(std::string_view text, size_t& i);

class Font {
public:
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr int kAtlasSize = 1024;

  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool load(const std::string& path, std::string& error);
  bool loaded() const { return loaded_; }

  float ascent(float size) const;
  float lineHeight(float size) const;
  // Horizontal advance of a code point, kerning with the one before (0: none) included.
  float advance(uint32_t codePoint, uint32_t previous, float size);
  // Width of one line of text (no line breaks considered).
  float measure(std::string_view text, float size);

  // Lays `text` out in `rect` (pixels, origin top-left, y down). Lines break at '\n' and,
  // when `wrap` is set, between words that would pass the right edge.
  void layout(std::string_view text, Rect rect, float size, TextAnchor alignment, bool wrap, std::vector<PlacedGlyph>& out);

  // Where wrapped text would stand in `rect` (the em box of its lines), origin top-left.
  Rect inkRect(std::string_view text, Rect rect, float size, TextAnchor alignment);
  // Wrapped at the box's width, its lines stay inside the box.
  bool fits(std::string_view text, Rect rect, float size);
  // The size to draw at: `size` when the text fits, else the largest of a few steps down to
  // size * least that fits, else size * least. Text that would leave its box shrinks instead.
  float fitSize(std::string_view text, Rect rect, float size, float least = kLeastShrink);
  // How far text may shrink and still be read; below it the text is too long for its box.
  static constexpr float kLeastShrink = 0.6f;

  // The atlas: one byte of coverage per texel. Rows [dirtyFrom, dirtyTo) changed since the
  // last clearDirty(); `generation` changes when the atlas was emptied to make room (every
  // glyph placed before then is stale).
  const uint8_t* atlasPixels() const { return atlas_.data(); }
  bool dirty(int& from, int& to) const;
  void clearDirty();
  uint64_t generation() const { return generation_; }
  // A texel that is fully covered, for drawing solid shapes from the same atlas.
  Vector2 solidTexel() const { return solid_; }

private:
  struct LineSpan {
    size_t from, to;
    float width;
  };
  void breakLines(std::string_view text, float maxWidth, float size, bool wrap, std::vector<LineSpan>& lines);
  std::vector<LineSpan> lineScratch_;
  struct Packed;
  struct Impl;
  const Packed* glyph(uint32_t codePoint, int bucket);
  void resetAtlas();
  int bucketFor(float size) const;

  std::unique_ptr<Impl> impl_;
  std::vector<uint8_t> atlas_;
  bool loaded_ = false;
  uint64_t generation_ = 0;
  int dirtyFrom_ = 0, dirtyTo_ = 0;
  Vector2 solid_;
};

}  // namespace sx
