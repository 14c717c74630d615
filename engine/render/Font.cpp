/*
 * Turns UTF-8 text into textured rectangles. breakLines cuts the text into spans, layout walks
 * each span and asks glyph for the bitmap of each code point except the space, and stb_truetype
 * rasterises those not yet cached into the atlas. Metrics and kerning are cached in font units and
 * serve any size, while bitmaps are cached per bucket and code point. Emptying the atlas drops all
 * bitmaps and raises generation_, so rectangles placed earlier no longer match the texels. Until
 * load succeeds, measuring uses fixed fractions of the size and layout places nothing.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace sx {

namespace {
// Rasterised sizes; text in between is scaled down from the next larger one.
constexpr int kBuckets[] = {10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48, 56, 64, 80, 96, 128};
constexpr int kSolidSize = 4;
}  // namespace

// Needs i < s.size() on entry. The lead byte gives the number of continuation bytes, and 0x3F >>
// extra masks off its length bits. Example: E2 82 AC has extra = 2, so cp goes 0x2, 0x82, 0x20AC.
uint32_t nextCodePoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return uint8_t(s[k]); };
  uint8_t b = byte(i++);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  uint32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call starts on it and a cut-off sequence
    // does not swallow the character after it.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  // Overlong forms and surrogates are not characters.
  static constexpr uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
  // Example: C0 80 decodes to 0 with one continuation byte, which is below 0x80 and so becomes
  // U+FFFD.
  if (cp < minimum[extra] || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) return 0xFFFD;
  return cp;
}

struct Font::Packed {
  stbtt_packedchar pc{};
};

struct Font::Impl {
  // stb_truetype keeps a pointer into these bytes instead of copying them, so they must stay in
  // place as long as info is used.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  stbtt_pack_context pack{};
  bool packing = false;
  int ascent = 0, descent = 0, lineGap = 0;
  std::unordered_map<uint64_t, Packed> glyphs;      // (bucket << 32) | code point
  // A code point's glyph and advance (font units): text is laid out often, and most of it is
  // ASCII, kept apart from the rest for a quicker look-up.
  struct Metrics {
    // A glyph of -1 means not looked up yet. stb returns 0 for a code point the font lacks, so
    // misses are cached too.
    int glyph = -1, advance = 0;
  };
  std::array<Metrics, 128> ascii;
  std::unordered_map<uint32_t, Metrics> metrics;
  std::unordered_map<uint64_t, int> kerning;        // (previous << 32) | code point -> font units

  // The reference stays valid while other code points are added: the array is fixed and
  // unordered_map does not move its elements. advance relies on this when it looks up a second
  // code point.
  const Metrics& metricsOf(uint32_t cp) {
    Metrics* m = nullptr;
    if (cp < ascii.size()) {
      m = &ascii[cp];
    } else {
      auto it = metrics.find(cp);
      if (it != metrics.end()) return it->second;
      m = &metrics[cp];
    }
    if (m->glyph < 0) {
      m->glyph = stbtt_FindGlyphIndex(&info, int(cp));
      int lsb = 0;
      stbtt_GetGlyphHMetrics(&info, m->glyph, &m->advance, &lsb);
    }
    return *m;
  }
};

Font::Font() : impl_(std::make_unique<Impl>()), atlas_(size_t(kAtlasSize) * kAtlasSize, 0) { resetAtlas(); }

Font::~Font() {
  if (impl_->packing) stbtt_PackEnd(&impl_->pack);
}

bool Font::load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the font " + path;
    return false;
  }
  impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!stbtt_InitFont(&impl_->info, impl_->data.data(), stbtt_GetFontOffsetForIndex(impl_->data.data(), 0))) {
    error = "the font " + path + " is not a TrueType font";
    return false;
  }
  stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->lineGap);
  // These caches hold glyph indices and units of the previous font, so they must go before the new
  // one is measured.
  impl_->ascii = {};
  impl_->metrics.clear();
  impl_->kerning.clear();
  loaded_ = true;
  resetAtlas();
  return true;
}

// Used at construction, after a load and when the atlas is full. The bitmap cache has to be
// cleared together with the pixels, or glyph would return places that no longer hold their glyph.
void Font::resetAtlas() {
  if (impl_->packing) stbtt_PackEnd(&impl_->pack);
  std::fill(atlas_.begin(), atlas_.end(), uint8_t(0));
  impl_->glyphs.clear();
  stbtt_PackBegin(&impl_->pack, atlas_.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr);
  impl_->packing = true;
  // A solid block first, for shapes drawn from the atlas.
  stbrp_rect r{};
  // The two extra texels leave an empty border one texel wide around the block, keeping filtered
  // glyph edges away from it.
  r.w = kSolidSize + 2;
  r.h = kSolidSize + 2;
  stbtt_PackFontRangesPackRects(&impl_->pack, &r, 1);
  for (int y = 0; y < kSolidSize; ++y)
    for (int x = 0; x < kSolidSize; ++x) atlas_[size_t(r.y + 1 + y) * kAtlasSize + size_t(r.x + 1 + x)] = 255;
  // The middle of the block, so a filtered sample there reads only covered texels. With r at (0,
  // 0) the block spans texels 1 to 4 and the centre is 3 / 1024.
  solid_ = {(float(r.x) + 1 + kSolidSize * 0.5f) / kAtlasSize, (float(r.y) + 1 + kSolidSize * 0.5f) / kAtlasSize};
  ++generation_;
  dirtyFrom_ = 0;
  dirtyTo_ = kAtlasSize;
}

// Size 15 gives 16, which layout scales by 0.9375. Sizes above 128 get 128 and are scaled up. The
// 0.01 keeps a rounding error from picking the next bucket.
int Font::bucketFor(float size) const {
  for (int b : kBuckets)
    if (float(b) >= size - 0.01f) return b;
  return kBuckets[std::size(kBuckets) - 1];
}

// The pointer holds until the next resetAtlas, which a later call may trigger, so use it before
// asking for another glyph. Returns null when the glyph does not fit even into an emptied atlas.
const Font::Packed* Font::glyph(uint32_t cp, int bucket) {
  uint64_t key = (uint64_t(bucket) << 32) | cp;
  if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return &it->second;
  Packed p;
  stbtt_pack_range range{};
  // STBTT_POINT_SIZE makes stb read the size as an em size, matching the em scale used for the
  // advances.
  range.font_size = STBTT_POINT_SIZE(float(bucket));
  range.first_unicode_codepoint_in_range = int(cp);
  range.num_chars = 1;
  range.chardata_for_range = &p.pc;
  if (!stbtt_PackFontRanges(&impl_->pack, impl_->data.data(), 0, &range, 1)) {
    // The atlas is full: start over. Text already laid out this frame may show stale
    // glyphs for one frame; the next layout repacks what it needs.
    resetAtlas();
    range.chardata_for_range = &p.pc;
    if (!stbtt_PackFontRanges(&impl_->pack, impl_->data.data(), 0, &range, 1)) return nullptr;
  }
  // Equal bounds mean nothing is dirty, so the start is then taken as kAtlasSize for min to work.
  // From a clean state, a glyph on rows 10 to 24 gives the range [10, 25).
  dirtyFrom_ = std::min(dirtyFrom_ == dirtyTo_ ? kAtlasSize : dirtyFrom_, int(p.pc.y0));
  dirtyTo_ = std::max(dirtyTo_, int(p.pc.y1) + 1);
  return &impl_->glyphs.emplace(key, p).first->second;
}

bool Font::dirty(int& from, int& to) const {
  from = dirtyFrom_;
  to = std::min(dirtyTo_, kAtlasSize);
  return to > from;
}

void Font::clearDirty() { dirtyFrom_ = dirtyTo_ = 0; }

float Font::ascent(float size) const {
  return loaded_ ? float(impl_->ascent) * stbtt_ScaleForMappingEmToPixels(&impl_->info, size) : size * 0.8f;
}

float Font::lineHeight(float size) const {
  if (!loaded_) return size * 1.2f;
  // stb reports descent as a negative number for what lies below the baseline, so subtracting it
  // adds its depth.
  return float(impl_->ascent - impl_->descent + impl_->lineGap) * stbtt_ScaleForMappingEmToPixels(&impl_->info, size);
}

// Kerning is looked up once per pair and kept in font units, and the scale is applied last. That
// way one cache entry serves all sizes.
float Font::advance(uint32_t cp, uint32_t previous, float size) {
  if (!loaded_) return size * 0.5f;
  float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, size);
  const Impl::Metrics& m = impl_->metricsOf(cp);
  float k = 0;
  if (previous) {
    uint64_t key = (uint64_t(previous) << 32) | cp;
    auto it = impl_->kerning.find(key);
    if (it == impl_->kerning.end())
      it = impl_->kerning.emplace(key, stbtt_GetGlyphKernAdvance(&impl_->info, impl_->metricsOf(previous).glyph, m.glyph)).first;
    k = float(it->second);
  }
  return (float(m.advance) + k) * scale;
}

float Font::measure(std::string_view text, float size) {
  float w = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = nextCodePoint(text, i);
    w += advance(cp, prev, size);
    prev = cp;
  }
  return w;
}

// Greedy wrapping. With 5 pixels a character and maxWidth 18, "ab cd" reaches 15 after the space,
// "c" would make 20, so the line [0, 2) of width 10 is stored and the next starts at "c". A word
// with no earlier space on its line runs past the edge uncut.
void Font::breakLines(std::string_view text, float maxWidth, float size, bool wrap, std::vector<LineSpan>& lines) {
  lines.clear();
  size_t lineStart = 0, lastBreak = std::string_view::npos;
  float width = 0, widthAtBreak = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    uint32_t cp = nextCodePoint(text, i);
    if (cp == '\n') {
      lines.push_back({lineStart, at, width});
      lineStart = i;
      width = 0;
      prev = 0;
      lastBreak = std::string_view::npos;
      continue;
    }
    float adv = advance(cp, prev, size);
    if (cp == ' ') {
      // The width is noted before the space is added, so a wrapped line is aligned without its
      // trailing space.
      lastBreak = at;
      widthAtBreak = width;
    } else if (wrap && width + adv > maxWidth && lastBreak != std::string_view::npos && lastBreak > lineStart) {
      // Break at the last space; the word being typed moves to the next line.
      lines.push_back({lineStart, lastBreak, widthAtBreak});
      lineStart = lastBreak + 1;
      lastBreak = std::string_view::npos;
      // Measured afresh from the new line start through the current character, since the running
      // width still includes the line just closed.
      width = measure(text.substr(lineStart, i - lineStart), size);
      prev = cp;
      continue;
    }
    width += adv;
    prev = cp;
  }
  // The last line is stored even when empty: text ending in a newline yields one more line of
  // width 0, and lines is never empty, which inkRect needs for lines.size() - 1.
  lines.push_back({lineStart, text.size(), width});
}

Rect Font::inkRect(std::string_view text, Rect rect, float size, TextAnchor alignment) {
  if (text.empty() || size <= 0) return {rect.x, rect.y, 0, 0};
  std::vector<LineSpan>& lines = lineScratch_;
  breakLines(text, rect.width, size, true, lines);
  float widest = 0;
  for (const LineSpan& l : lines) widest = std::max(widest, l.width);
  // The em box of the lines: what a reader sees of them, leading left out below the last.
  float block = lineHeight(size) * float(lines.size() - 1) + size;
  int a = int(alignment);
  // The anchor's value is read as row * 3 + column: 5 gives column 2 and row 1, the middle right.
  int column = a % 3, row = a / 3;
  float x = rect.x + (column == 0 ? 0 : column == 1 ? (rect.width - widest) * 0.5f : rect.width - widest);
  float y = rect.y + (row == 0 ? 0 : row == 1 ? (rect.height - block) * 0.5f : rect.height - block);
  return {x, y, widest, block};
}

bool Font::fits(std::string_view text, Rect rect, float size) {
  constexpr float kSlack = 1;  // rounding of glyph placement
  Rect ink = inkRect(text, rect, size, TextAnchor::UpperLeft);
  return ink.width <= rect.width + kSlack && ink.height <= rect.height + kSlack;
}

// With size 20 and least 0.6 it tries 18.8, 17.67 and so on to about 12.19. The next step would
// pass below 12, so 12 is returned without a test.
float Font::fitSize(std::string_view text, Rect rect, float size, float least) {
  if (text.empty() || size <= 0 || fits(text, rect, size)) return size;
  // Down a step at a time, as a person would try sizes; the smallest tried when none fits.
  float s = size;
  while (s * 0.94f >= size * least) {
    s *= 0.94f;
    if (fits(text, rect, s)) return s;
  }
  return size * least;
}

void Font::layout(std::string_view text, Rect rect, float size, TextAnchor alignment, bool wrap, std::vector<PlacedGlyph>& out) {
  if (!loaded_ || size <= 0 || text.empty()) return;
  std::vector<LineSpan>& lines = lineScratch_;
  breakLines(text, rect.width, size, wrap, lines);

  int a = int(alignment);
  int column = a % 3, row = a / 3;  // left/centre/right, upper/middle/lower
  float lh = lineHeight(size);
  float block = lh * float(lines.size());
  float top = rect.y + (row == 0 ? 0 : row == 1 ? (rect.height - block) * 0.5f : rect.height - block);
  float asc = ascent(size);
  int bucket = bucketFor(size);
  float k = size / float(bucket);
  for (size_t n = 0; n < lines.size(); ++n) {
    const LineSpan& l = lines[n];
    float x = rect.x + (column == 0 ? 0 : column == 1 ? (rect.width - l.width) * 0.5f : rect.width - l.width);
    float baseline = std::round(top + lh * float(n) + asc);
    uint32_t prev = 0;
    for (size_t i = l.from; i < l.to;) {
      uint32_t cp = nextCodePoint(text, i);
      float adv = advance(cp, prev, size);
      // Kerning moves the glyph itself, so it is separated from the advance and applied before
      // placing. The rest of the advance follows after, for spaces as well.
      float kern = prev ? adv - advance(cp, 0, size) : 0;
      prev = cp;
      x += kern;
      if (cp != ' ') {
        if (const Packed* p = glyph(cp, bucket)) {
          const stbtt_packedchar& pc = p->pc;
          PlacedGlyph g;
          g.x0 = x + pc.xoff * k;
          g.y0 = baseline + pc.yoff * k;
          g.x1 = x + pc.xoff2 * k;
          g.y1 = baseline + pc.yoff2 * k;
          g.s0 = float(pc.x0) / kAtlasSize;
          g.t0 = float(pc.y0) / kAtlasSize;
          g.s1 = float(pc.x1) / kAtlasSize;
          g.t1 = float(pc.y1) / kAtlasSize;
          out.push_back(g);
        }
      }
      x += adv - kern;
    }
  }
}

}  // namespace sx
