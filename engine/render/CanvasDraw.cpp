/*
 * Turns the canvas tree, overlay calls and an immediate-mode command list into triangles, measured
 * in framebuffer pixels with y down. Canvas units pass through CanvasMapping once per object;
 * begin, rect or vertex, and end then append draws to one shared UIMesh. Text and the textured
 * parts of sliced sprites are first looked up in UIImages, which bakes what shows in two frames
 * running into a pixel-exact image in its atlas region. A frame's lookups rely on beginFrame
 * having run, and a make call belongs right after the find that asked for it, because the pending
 * entry is shared state. UIBatcher rearranges a finished mesh into fewer draws while keeping
 * overlapping things in their order.
 */
#include "engine/render/CanvasDraw.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace sx {

namespace {
// Multiplies red, green and blue while a control is held down; alpha stays at 1.
constexpr float kPressed = 0.78f;
// Also a multiplier: its alpha of 0.5 halves the opacity of a control that is not interactable.
constexpr Color kDisabled{0.78f, 0.78f, 0.78f, 0.5f};
// The screen size that immediate-mode commands are written for; addDrawList scales each axis from
// it on its own.
constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;
// In reference units, for commands whose font size is zero or negative.
constexpr int kDefaultGuiFontSize = 14;
constexpr float kBatchCell = 64;  // pixels: squares of the screen the batcher looks up overlaps in

uint8_t byte(float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255.0f)); }
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
std::array<uint8_t, 4> bytes(Color c) { return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}; }
// A colour times a texel, rounded as the framebuffer stores what the shader multiplies.
std::array<uint8_t, 4> times(const std::array<uint8_t, 4>& c, const std::array<uint8_t, 4>& t) {
  std::array<uint8_t, 4> r;
  // Adding 127 before dividing rounds to the nearest value: 200 * 128 = 25600 gives 100. A factor
  // of 255 leaves the other one unchanged, so untinted colours come through exactly.
  for (size_t i = 0; i < 4; ++i) r[i] = uint8_t((unsigned(c[i]) * t[i] + 127) / 255);
  return r;
}
}  // namespace

// Only the height sets the scale. A target twice as tall as the reference height gets 2 pixels per
// unit, whatever its width.
CanvasMapping CanvasMapping::forTarget(Vector2 pixels) {
  CanvasMapping m;
  m.heightPixels = pixels.y;
  m.pixelsPerUnit = pixels.y / UISystem::kReferenceHeight;
  return m;
}

// Canvas y grows upwards and pixel y downwards, so the rectangle's top edge becomes its y. At one
// pixel per unit on a 720 pixel high target, y 20 with height 100 becomes y 600, height still 100.
Rect CanvasMapping::toPixels(Rect r) const {
  float s = pixelsPerUnit;
  return {r.x * s, heightPixels - (r.y + r.height) * s, r.width * s, r.height * s};
}

Vector2 CanvasMapping::toPixels(Vector2 p) const { return {p.x * pixelsPerUnit, heightPixels - p.y * pixelsPerUnit}; }

// ---- sprites --------------------------------------------------------------------------------

void SpriteRef::findPlainCells() {
  // Records which cells of the sprite hold one single colour, so that they can be drawn without
  // reading a texture. The results are cleared first: a sprite with no texture or too little pixel
  // data ends up with no plain cells.
  plainCells = 0;
  reach = {};
  if (!texture) return;
  const Texture& t = *texture;
  int w = t.width, h = t.height;
  // Four bytes per texel; the reads below index the data without a further size check.
  if (w <= 0 || h <= 0 || t.pixels.size() < size_t(w) * size_t(h) * 4) return;
  // True when the texels of a block (inclusive, clamped to the sprite since its edges repeat)
  // are all `colour`.
  auto uniform = [&](int x0, int x1, int y0, int y1, const uint8_t* colour) {
    x0 = std::clamp(x0, 0, w - 1), x1 = std::clamp(x1, 0, w - 1), y0 = std::clamp(y0, 0, h - 1), y1 = std::clamp(y1, 0, h - 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (!std::equal(colour, colour + 4, &t.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4])) return false;
    return true;
  };
  // A sprite without borders is one cell covering the whole texture. With borders there are three
  // by three, and border holds left, top, right, bottom in that order.
  int n = t.sliced() ? 3 : 1;
  int xs[4] = {0, w, w, w}, ys[4] = {0, h, h, h};
  if (n == 3) {
    xs[1] = t.border[0], xs[2] = w - t.border[2];
    ys[1] = t.border[1], ys[2] = h - t.border[3];
  }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // A border of zero, or borders that meet in a small texture, leave a cell without area. Its
      // bit stays clear.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      // Filtering reads half a texel past the cell's edges.
      const uint8_t* first = &t.pixels[(size_t(std::max(ys[j] - 1, 0)) * size_t(w) + size_t(std::max(xs[i] - 1, 0))) * 4];
      // The upper bounds are inclusive, so a cell of columns 4 to 11 has columns 3 to 12 tested.
      if (!uniform(xs[i] - 1, xs[i + 1], ys[j] - 1, ys[j + 1], first)) continue;
      // Row by row, so the centre of nine is bit 4 and an unsliced sprite uses bit 0.
      // CanvasDraw::sprite reads the bits by the same formula.
      int k = j * n + i;
      plainCells = uint16_t(plainCells | (1u << k));
      std::copy_n(first, 4, cellColor[size_t(k)].begin());
    }
  // The reach is measured from a plain centre; without one it stays zero on all sides.
  if (n != 3 || !(plainCells & (1u << 4))) return;
  // A border's middle stretches along it and keeps its texels across it, so the centre's
  // colour may carry on some rows or columns into it: one plain rectangle covers them too.
  const uint8_t* c = cellColor[4].data();
  // The centre's own test already took in one row or column of each border, so the search starts
  // one further out. With a left border of 4, column 3 is known to match and column 2 is tested
  // first; if it matches, the plain area may start at column 3, whose filtering reads column 2.
  int cx0 = xs[1] - 1, cx1 = xs[2], cy0 = ys[1] - 1, cy1 = ys[2];
  while (reach[0] < xs[1] && uniform(xs[1] - reach[0] - 2, xs[1] - reach[0] - 2, cy0, cy1, c)) ++reach[0];
  while (reach[1] < ys[1] && uniform(cx0, cx1, ys[1] - reach[1] - 2, ys[1] - reach[1] - 2, c)) ++reach[1];
  while (reach[2] < w - xs[2] && uniform(xs[2] + reach[2] + 1, xs[2] + reach[2] + 1, cy0, cy1, c)) ++reach[2];
  while (reach[3] < h - ys[2] && uniform(cx0, cx1, ys[2] + reach[3] + 1, ys[2] + reach[3] + 1, c)) ++reach[3];
}

// ---- batching -------------------------------------------------------------------------------

void UIBatcher::batch(const UIMesh& in, Vector2 pixels, UIMesh& out) {
  // Puts each visible draw into the earliest batch with its texture and shading that does not come
  // before something it overlaps, then copies the vertices out batch by batch. The output is
  // cleared at once, so it must be a different mesh from the input.
  out.clear();
  used_ = 0;
  // Rounded up so that the last partial square counts too: 1280 by 720 pixels gives 20 by 12
  // squares.
  int cols = std::max(1, int(std::ceil(pixels.x / kBatchCell))), rows = std::max(1, int(std::ceil(pixels.y / kBatchCell)));
  size_t cells = size_t(cols) * size_t(rows);
  // The grid only grows; squares are emptied rather than freed, which keeps their storage for the
  // next call.
  if (cells_.size() < cells) cells_.resize(cells);
  for (size_t i = 0; i < cells; ++i) cells_[i].clear();
  for (uint32_t k = 0; k < in.draws.size(); ++k) {
    const UIDraw& d = in.draws[k];
    if (!d.count) continue;
    // Starts inside out, so the first vertex sets all four sides.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (uint32_t i = d.first; i < d.first + d.count; ++i) {
      const UIVertex& v = in.vertices[i];
      x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
    }
    // Nothing of it on screen: no pixel to draw.
    if (x1 <= x0 || y1 <= y0 || x1 <= 0 || y1 <= 0 || x0 >= pixels.x || y0 >= pixels.y) continue;
    // Clamping files the parts that hang off the screen under the edge squares, and keeps a right
    // edge at exactly 1280 in square 19 rather than a missing square 20.
    int cx0 = std::clamp(int(x0 / kBatchCell), 0, cols - 1), cx1 = std::clamp(int(x1 / kBatchCell), 0, cols - 1);
    int cy0 = std::clamp(int(y0 / kBatchCell), 0, rows - 1), cy1 = std::clamp(int(y1 / kBatchCell), 0, rows - 1);
    // The last batch holding something this overlaps: this goes in that batch or a later one.
    int latest = -1, last = int(used_) - 1;
    // The search stops once it has found the newest batch, since no later one can exist. The
    // comparisons are strict, so draws that merely share an edge do not hold each other back.
    for (int cy = cy0; cy <= cy1 && latest < last; ++cy)
      for (int cx = cx0; cx <= cx1 && latest < last; ++cx)
        for (const Placed& p : cells_[size_t(cy) * size_t(cols) + size_t(cx)])
          if (int(p.batch) > latest && p.x0 < x1 && x0 < p.x1 && p.y0 < y1 && y0 < p.y1) latest = int(p.batch);
    // Standing at used_ means that no existing batch will do and a new one is opened.
    size_t target = used_;
    // The overlapped batch itself is allowed, because elements are appended and this one still
    // lands on top. Say A uses texture 1 and B, over A, uses texture 2, giving batches 0 and 1. A
    // third draw with texture 1 joins batch 0 if it does not touch B, but opens batch 2 if it
    // does.
    for (size_t b = size_t(std::max(latest, 0)); b < used_; ++b)
      if (batches_[b].texture == d.texture && batches_[b].shading == d.shading) {
        target = b;
        break;
      }
    if (target == used_) {
      // Batches beyond used_ are left from earlier calls and are reused, which is why the element
      // list is emptied before use.
      if (used_ == batches_.size()) batches_.emplace_back();
      Batch& b = batches_[used_++];
      b.texture = d.texture;
      b.shading = d.shading;
      b.elements.clear();
    }
    batches_[target].elements.push_back(k);
    // Filed under every square its box touches, so a later draw needs to search only its own
    // squares. Meeting the same entry twice is harmless, as only the highest batch number counts.
    for (int cy = cy0; cy <= cy1; ++cy)
      for (int cx = cx0; cx <= cx1; ++cx) cells_[size_t(cy) * size_t(cols) + size_t(cx)].push_back({x0, y0, x1, y1, uint32_t(target)});
  }
  for (size_t b = 0; b < used_; ++b) {
    UIDraw draw{batches_[b].texture, uint32_t(out.vertices.size()), 0, batches_[b].shading};
    // Elements were added in input order, so things within one batch keep their painting order.
    for (uint32_t k : batches_[b].elements) {
      const UIDraw& d = in.draws[k];
      out.vertices.insert(out.vertices.end(), in.vertices.begin() + d.first, in.vertices.begin() + d.first + d.count);
    }
    draw.count = uint32_t(out.vertices.size()) - draw.first;
    out.draws.push_back(draw);
  }
}

// ---- images ---------------------------------------------------------------------------------

size_t UIImages::Hash::operator()(const KeyView& k) const {
  // Works on a view of the key, so a lookup needs no string of its own; find builds the owning key
  // only when it inserts.
  size_t h = std::hash<std::string_view>()(k.text) ^ std::hash<const void*>()(k.texture);
  auto mix = [&h](uint32_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  // Floats go in by their bits, so sizes that differ by a fraction of a pixel usually spread to
  // different hashes.
  for (float f : {k.size, k.width, k.height, k.fx, k.fy}) mix(std::bit_cast<uint32_t>(f));
  mix(uint32_t(k.kind));
  return h;
}

bool UIImages::same(const KeyView& a, const KeyView& b) {
  // Sizes and fractions are compared exactly because an image is right only for the one pixel
  // layout it was made for. Textures are compared by address.
  return a.text == b.text && a.texture == b.texture && a.size == b.size && a.width == b.width && a.height == b.height && a.fx == b.fx &&
         a.fy == b.fy && a.kind == b.kind;
}

// Empties the atlas region's bookkeeping but keeps the entries and when they were last seen.
// Things still showing can then be made again at their next lookup instead of counting as new.
void UIImages::reset() {
  for (auto& [key, e] : entries_) e.made = false;
  shelves_.clear();
  nextShelf_ = 0;
  made_ = 0;
}

void UIImages::beginFrame(Vector2 screen) {
  // Counted up before anything else, so that lastSeen + 1 == frame_ means "shown in the previous
  // frame" for the rest of this frame.
  ++frame_;
  // Limits how many texels are made into images in one frame; place takes from it and fits checks
  // it.
  budget_ = kTexelsPerFrame;
  pending_ = nullptr;
  // Drops whatever the last frame queued, so its uploads must have been taken before this call.
  clearUploads();
  // Which pixels an edge takes depends on the framebuffer's size.
  if (screen.x != screen_.x || screen.y != screen_.y) {
    screen_ = screen;
    // Everything now counts as unseen, so images come back from the second frame at the new size.
    entries_.clear();
    reset();
  }
  // Things without an image that did not show last frame are forgotten.
  if (entries_.size() > 2 * made_ + 64)
    std::erase_if(entries_, [this](const auto& kv) { return !kv.second.made && kv.second.lastSeen + 1 < frame_; });
  // Out of room: start over, if some images are of things no longer showing.
  if (full_) {
    // Cleared even when nothing is stale. The atlas then stays as it is, and the next image that
    // finds no room sets the flag again.
    full_ = false;
    bool stale = std::any_of(entries_.begin(), entries_.end(), [this](const auto& kv) { return kv.second.made && kv.second.lastSeen + 1 < frame_; });
    if (stale) {
      // What showed last frame survives, and reset marks it as not made. Its lastSeen still
      // qualifies, so it can be packed again in this very frame, as far as the budget goes.
      std::erase_if(entries_, [this](const auto& kv) { return kv.second.lastSeen + 1 < frame_; });
      reset();
    }
  }
}

// Returns the finished image, or null. A null with makeNow set invites the caller to make the
// image straight away; a null without it means the thing is new, was absent last frame or was
// already looked up in this one.
const UIImages::Image* UIImages::find(const KeyView& k, bool& makeNow) {
  makeNow = false;
  // A make call that was declined leaves its entry pending; clearing it here stops a later make
  // from filling the wrong one.
  pending_ = nullptr;
  auto it = entries_.find(k);
  if (it == entries_.end()) {
    // The first sighting is only noted. Text that changes each frame, such as a running counter,
    // therefore costs no image.
    entries_.emplace(Key{std::string(k.text), k.texture, k.size, k.width, k.height, k.fx, k.fy, k.kind}, Entry{frame_, false, {}});
    return nullptr;
  }
  Entry& e = it->second;
  // Read before it is overwritten, since the test below needs the earlier value. Seen in frames 7
  // and 8, a thing is made in 8; seen in 7 and 9, it is not.
  uint64_t before = e.lastSeen;
  e.lastSeen = frame_;
  if (e.made) return &e.image;
  makeNow = before + 1 == frame_;
  if (makeNow) pending_ = &e;
  return nullptr;
}

const UIImages::Image* UIImages::findText(std::string_view text, Rect box, float size, TextAnchor alignment, bool wrap, bool& makeNow) {
  // Only the fraction of the position is in the key. Boxes at x 10.25 and 300.25 can share an
  // image, while one at 10.5 needs its own.
  float fx = box.x - std::floor(box.x), fy = box.y - std::floor(box.y);
  // Alignment and wrapping share one number: alignment 4 with wrapping gives 9, without it 8.
  // Colour is not part of the key, since it is applied when the image is drawn.
  return find({text, nullptr, size, box.width, box.height, fx, fy, int(alignment) * 2 + (wrap ? 1 : 0)}, makeNow);
}

const UIImages::Image* UIImages::findSprite(const Texture* texture, bool own, Rect px, bool& makeNow) {
  // As for text, moving by whole pixels keeps the image. Whether the sprite has its own texture is
  // in the key because it affects how the image is sampled.
  float fx = px.x - std::floor(px.x), fy = px.y - std::floor(px.y);
  return find({{}, texture, 0, px.width, px.height, fx, fy, own ? 1 : 0}, makeNow);
}

// A quad from edge a to edge b covers the pixels from column(a) up to column(b), and rows
// likewise. Edges often pass through pixel centres (glyphs scaled by 22/24 end on halves): the
// rasterizer snaps corners to 1/256 of a pixel, after the shader's trip through device
// coordinates, and gives a pixel on an edge to the quad when that is its left or bottom edge
// (y down) in the window.
int UIImages::column(float edge) const {
  float w = screen_.x;
  // Looks like it cancels out, but it repeats the float rounding of the trip to device
  // coordinates, which can decide on which side of a pixel centre an edge falls.
  float x = (edge / w * 2.0f - 1.0f) * (w * 0.5f) + w * 0.5f;
  // The first column whose centre lies on or right of the snapped edge: 10.5 gives 10, while 10.51
  // gives 11. A quad from 10.5 to 12.5 covers columns 10 and 11.
  return int(std::ceil(std::nearbyint(x * 256.0f) / 256.0f - 0.5f));
}

int UIImages::row(float edge) const {
  float h = screen_.y;
  float y = -(1.0f - edge / h * 2.0f) * (h * 0.5f) + h * 0.5f;
  // Rows settle a tie the other way from columns: an edge at 10.5 gives 11, leaving row 10 to the
  // quad above. A quad from 8.5 to 10.5 covers rows 9 and 10.
  return int(std::floor(std::nearbyint(y * 256.0f) / 256.0f - 0.5f)) + 1;
}

// Finds room in the atlas region for the rectangle x0..x1, y0..y1, queues its texels for upload
// and adds it to the image as a part. The source starts at px, py in the same coordinates and has
// rows of stride texels. An empty rectangle succeeds without adding a part; false means there was
// no room.
bool UIImages::place(Image& im, int x0, int y0, int x1, int y1, const uint8_t* pixels, int px, int py, int stride) {
  int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return true;
  if (w + 2 > width_ || h + 2 > height_) return false;
  // Shelves of a few heights fill better.
  int rounded = (h + 2 + 3) & ~3, ax = -1, ay = 0;
  // A part goes on a shelf of exactly its rounded height. Parts 17 and 18 texels high need 19 and
  // 20 with their frame, and both round to 20, so they can stand side by side.
  for (Shelf& s : shelves_)
    if (s.height == rounded && s.x + w + 2 <= width_) {
      ax = x_ + s.x, ay = y_ + s.y;
      s.x += w + 2;
      break;
    }
  if (ax < 0) {
    // No shelf of this height has room and a new one would not fit below. The flag lets the next
    // beginFrame decide whether to start over.
    if (nextShelf_ + rounded > height_) {
      full_ = true;
      return false;
    }
    shelves_.push_back({nextShelf_, rounded, w + 2});
    ax = x_, ay = y_ + nextShelf_;
    nextShelf_ += rounded;
  }
  // Held at zero because an image larger than a whole frame's share may be made when nothing else
  // was.
  budget_ = std::max(0, budget_ - w * h);
  float inv = 1.0f / float(atlasSize_);
  // The coordinates skip the one-texel frame and are fractions of the whole atlas, not of the
  // region at x_, y_.
  im.parts[size_t(im.count++)] = {x0, y0, x1, y1, {float(ax + 1) * inv, float(ay + 1) * inv, float(w) * inv, float(h) * inv}};
  // In a clear frame, so that nothing of a neighbour is ever read.
  size_t offset = pixels_.size(), line = (size_t(w) + 2) * 4;
  // Refers to the texels by offset, since pixels_ may move in memory as more images are added in
  // this frame.
  uploads_.push_back({ax, ay, w + 2, h + 2, offset});
  pixels_.resize(offset + line * (size_t(h) + 2), 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = pixels + (size_t(y0 - py + y) * size_t(stride) + size_t(x0 - px)) * 4;
    // One row down and one texel (4 bytes) in, which leaves the zeroed frame around the copy.
    std::copy_n(from, size_t(w) * 4, pixels_.data() + offset + (size_t(y) + 1) * line + 4);
  }
  return true;
}

// Tells whether the parts can be made in this frame. Too little budget is temporary and leaves the
// image usable; a part too large for the region marks it unusable for good.
bool UIImages::fits(const Image::Part* parts, int n, Image& im) const {
  int area = 0;
  for (int i = 0; i < n; ++i) {
    int w = parts[i].x1 - parts[i].x0, h = parts[i].y1 - parts[i].y0;
    if (w <= 0 || h <= 0) continue;
    // Two more each way for the frame that place adds.
    if (w + 2 > width_ || h + 2 > height_) im.usable = false;
    area += w * h;
  }
  // One larger than a frame's share is made in a frame of its own.
  return im.usable && (area <= budget_ || budget_ == kTexelsPerFrame);
}

// Stores the result in the entry that the last find left pending, so callers check for one first.
// Unusable and empty images are stored too, which spares later frames from trying again.
const UIImages::Image* UIImages::done(Image& im) {
  Entry* e = pending_;
  pending_ = nullptr;
  e->made = true;
  e->image = im;
  // Kept in step with the made flags; beginFrame weighs it against the number of entries.
  ++made_;
  return &e->image;
}

const UIImages::Image* UIImages::makeText(Rect box, const std::vector<PlacedGlyph>& glyphs, const Font& font) {
  // Without a find that asked for an image there is no entry to fill.
  if (!pending_) return nullptr;
  // Parts are stored relative to this whole pixel, so exact can place them wherever the box has
  // moved.
  int ox = int(std::floor(box.x)), oy = int(std::floor(box.y));
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const PlacedGlyph& g : glyphs) {
    // Glyphs without area, such as spaces may be, would stretch the bounds without drawing
    // anything.
    if (g.x1 <= g.x0 || g.y1 <= g.y0) continue;
    x0 = std::min(x0, column(g.x0)), x1 = std::max(x1, column(g.x1));
    y0 = std::min(y0, row(g.y0)), y1 = std::max(y1, row(g.y1));
  }
  Image im;
  if (x1 <= x0 || y1 <= y0) return done(im);  // nothing shows
  int w = x1 - x0, h = y1 - y0;
  Image::Part whole{x0 - ox, y0 - oy, x1 - ox, y1 - oy, {}};
  // Over budget, the entry stays unmade and is tried again next frame if it still shows; too
  // large, it is recorded as unusable.
  if (!fits(&whole, 1, im)) return im.usable ? nullptr : done(im);
  // Coverage as the glyph quads would blend it: each lets (1 - its coverage) of what is under
  // it show through. Samples are bilinear, as the atlas is filtered.
  clear_.assign(size_t(w) * size_t(h), 1.0f);
  // Marks the pixels some glyph has already touched, to notice overlaps.
  hits_.assign(size_t(w) * size_t(h), 0);
  const uint8_t* atlas = font.atlasPixels();
  const int n = Font::kAtlasSize;
  auto texel = [&](int x, int y) { return float(atlas[size_t(std::clamp(y, 0, n - 1)) * size_t(n) + size_t(std::clamp(x, 0, n - 1))]); };
  for (const PlacedGlyph& g : glyphs) {
    if (g.x1 <= g.x0 || g.y1 <= g.y0) continue;
    float du = (g.s1 - g.s0) / (g.x1 - g.x0), dv = (g.t1 - g.t0) / (g.y1 - g.y0);
    for (int py = row(g.y0), pyEnd = row(g.y1); py < pyEnd; ++py) {
      // Sampled at the pixel's centre, then shifted by half a texel so that whole numbers fall on
      // texel centres. A sample at 3.5 texels becomes 3 with no remainder and reads texel 3 alone.
      float v = (g.t0 + (float(py) + 0.5f - g.y0) * dv) * float(n) - 0.5f;
      float ty = std::floor(v), b = v - ty;
      for (int px = column(g.x0), pxEnd = column(g.x1); px < pxEnd; ++px) {
        float u = (g.s0 + (float(px) + 0.5f - g.x0) * du) * float(n) - 0.5f;
        float tx = std::floor(u), a = u - tx;
        int ix = int(tx), iy = int(ty);
        float top = texel(ix, iy) * (1 - a) + texel(ix + 1, iy) * a;
        float bottom = texel(ix, iy + 1) * (1 - a) + texel(ix + 1, iy + 1) * a;
        float cover = (top * (1 - b) + bottom * b) / 255.0f;
        if (cover <= 0) continue;
        size_t i = size_t(py - y0) * size_t(w) + size_t(px - x0);
        // Noted for words, which cannot use such an image for translucent text.
        if (hits_[i]) im.overlapping = true;
        hits_[i] = 1;
        // Two glyphs covering half a pixel each leave 0.25 clear, so 0.75 is covered. At a tint
        // alpha of 0.5 the glyphs one by one would cover 0.4375, but the image only 0.375; hence
        // the overlap flag.
        clear_[i] *= 1 - cover;
      }
    }
  }
  // White with coverage as alpha, as the font's texels are.
  image_.resize(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    image_[i * 4] = image_[i * 4 + 1] = image_[i * 4 + 2] = 255;
    image_[i * 4 + 3] = byte(1 - clear_[i]);
  }
  // With no room the entry stays unmade, and the caller draws the glyphs themselves.
  if (!place(im, whole.x0, whole.y0, whole.x1, whole.y1, image_.data(), whole.x0, whole.y0, w)) return nullptr;
  return done(im);
}

// Renders the given slices into one untinted image at screen resolution. A centre with area is
// left out as a hole, because the caller draws it as plain colour; an empty one means there is no
// hole.
const UIImages::Image* UIImages::makeSprite(Rect px, const Texture& t, bool filtered, const std::vector<Slice>& slices, Rect centre) {
  if (!pending_) return nullptr;
  int ox = int(std::floor(px.x)), oy = int(std::floor(px.y));
  int x0 = column(px.x), x1 = column(px.x + px.width), y0 = row(px.y), y1 = row(px.y + px.height);
  Image im;
  if (x1 <= x0 || y1 <= y0) return done(im);
  int w = x1 - x0, h = y1 - y0;
  // The plain centre is drawn as it is; the image is of what lies around it.
  int hx0 = x0, hx1 = x0, hy0 = y0, hy1 = y0;
  if (centre.width > 0 && centre.height > 0) {
    // Each edge is clamped against the one before it, so none of the parts below can get a
    // negative size.
    hx0 = std::clamp(column(centre.x), x0, x1), hx1 = std::clamp(column(centre.x + centre.width), hx0, x1);
    hy0 = std::clamp(row(centre.y), y0, y1), hy1 = std::clamp(row(centre.y + centre.height), hy0, y1);
  }
  // The rows above and below the centre, and what is beside it.
  int bx = x0 - ox, by = y0 - oy;
  Image::Part parts[4] = {{bx, by, x1 - ox, y1 - oy, {}}};
  int n = 1;
  // For a 100 by 60 sprite with a centre from 8 to 92 across and 8 to 52 down, the four parts hold
  // 2304 texels instead of 6000. Parts left without area are skipped by fits and place.
  if (hx1 > hx0 && hy1 > hy0) {
    parts[0] = {bx, by, x1 - ox, hy0 - oy, {}};
    parts[1] = {bx, hy1 - oy, x1 - ox, y1 - oy, {}};
    parts[2] = {bx, hy0 - oy, hx0 - ox, hy1 - oy, {}};
    parts[3] = {hx1 - ox, hy0 - oy, x1 - ox, hy1 - oy, {}};
    n = 4;
  }
  if (!fits(parts, n, im)) return im.usable ? nullptr : done(im);
  // Each pixel as its slice samples the sprite, whose edges repeat.
  image_.assign(size_t(w) * size_t(h) * 4, 0);
  int tw = t.width, th = t.height;
  auto texel = [&](int x, int y, int c) {
    return float(t.pixels[(size_t(std::clamp(y, 0, th - 1)) * size_t(tw) + size_t(std::clamp(x, 0, tw - 1))) * 4 + size_t(c)]);
  };
  for (const Slice& sl : slices) {
    if (sl.px.width <= 0 || sl.px.height <= 0) continue;
    float du = (sl.s1 - sl.s0) / sl.px.width, dv = (sl.t1 - sl.t0) / sl.px.height;
    // Slices take pixels by the same edge rule as quads do, and are cut to the sprite's bounds so
    // that the writes stay inside image_.
    for (int py = std::max(row(sl.px.y), y0), pyEnd = std::min(row(sl.px.y + sl.px.height), y1); py < pyEnd; ++py) {
      float v = (sl.t0 + (float(py) + 0.5f - sl.px.y) * dv) * float(th);
      for (int qx = std::max(column(sl.px.x), x0), qxEnd = std::min(column(sl.px.x + sl.px.width), x1); qx < qxEnd; ++qx) {
        float u = (sl.s0 + (float(qx) + 0.5f - sl.px.x) * du) * float(tw);
        uint8_t* o = &image_[(size_t(py - y0) * size_t(w) + size_t(qx - x0)) * 4];
        if (!filtered) {
          // Nearest sampling takes the texel that holds the pixel's centre, so there is no
          // half-texel shift as in the filtered case.
          int ix = int(std::floor(u)), iy = int(std::floor(v));
          for (int c = 0; c < 4; ++c) o[c] = uint8_t(texel(ix, iy, c));
          continue;
        }
        float fu = u - 0.5f, fv = v - 0.5f;
        float tx = std::floor(fu), ty = std::floor(fv), a = fu - tx, b = fv - ty;
        int ix = int(tx), iy = int(ty);
        for (int c = 0; c < 4; ++c) {
          float top = texel(ix, iy, c) * (1 - a) + texel(ix + 1, iy, c) * a;
          float bottom = texel(ix, iy + 1, c) * (1 - a) + texel(ix + 1, iy + 1, c) * a;
          o[c] = byte((top * (1 - b) + bottom * b) / 255.0f);
        }
      }
    }
  }
  // The parts are cut from one buffer that spans the whole sprite, hence the same origin and
  // stride for each. If one finds no room, the image is not recorded as made.
  for (int i = 0; i < n; ++i)
    if (!place(im, parts[i].x0, parts[i].y0, parts[i].x1, parts[i].y1, image_.data(), bx, by, w)) return nullptr;
  return done(im);
}

void UIImages::clearUploads() {
  // The uploads hold offsets into pixels_, so the two are emptied together.
  uploads_.clear();
  pixels_.clear();
}

// ---- primitives -----------------------------------------------------------------------------

void CanvasDraw::begin(UIMesh& out, const Texture* own, UIShading shading) { out.draws.push_back({own, uint32_t(out.vertices.size()), 0, shading}); }

// Closes the draw that begin opened, counting the vertices added since. Draws therefore cannot be
// nested: begin, add, end, then the next one.
void CanvasDraw::end(UIMesh& out) {
  UIDraw& d = out.draws.back();
  d.count = uint32_t(out.vertices.size()) - d.first;
  // Everything was transparent or without area; an empty draw would serve no purpose.
  if (!d.count) {
    out.draws.pop_back();
    return;
  }
  auto opaque = [](const UIVertex& v) { return v.color[3] == 255; };
  // Only plain draws qualify, because a texture could bring in transparency that the vertex
  // colours do not show.
  if (d.shading == UIShading::Plain && std::all_of(out.vertices.begin() + d.first, out.vertices.end(), opaque)) d.shading = UIShading::Opaque;
}

// Mode is 1 where the coordinates point into the font's texels, for glyphs and plain colour, and 0
// for sprites and images.
void CanvasDraw::vertex(float x, float y, float u, float v, const RGBA& c, float mode, UIMesh& out) {
  out.vertices.push_back({x, y, u, v, {c[0], c[1], c[2], c[3]}, mode});
}

void CanvasDraw::rect(Rect p, float s0, float t0, float s1, float t1, const RGBA& c, float mode, UIMesh& out) {
  // Callers count on this to drop borders of zero width and invisible colours.
  if (p.width <= 0 || p.height <= 0 || c[3] == 0) return;
  float x0 = p.x, y0 = p.y, x1 = p.x + p.width, y1 = p.y + p.height;
  // Two triangles that share the diagonal from the top left to the bottom right.
  vertex(x0, y0, s0, t0, c, mode, out);
  vertex(x1, y0, s1, t0, c, mode, out);
  vertex(x1, y1, s1, t1, c, mode, out);
  vertex(x0, y0, s0, t0, c, mode, out);
  vertex(x1, y1, s1, t1, c, mode, out);
  vertex(x0, y1, s0, t1, c, mode, out);
}

// Plain colour, from the atlas's solid texel where a texture is read after all.
void CanvasDraw::plainRect(Rect px, const RGBA& c, UIMesh& out) {
  Vector2 t = font_.solidTexel();
  rect(px, t.x, t.y, t.x, t.y, c, 1, out);
}

void CanvasDraw::solid(Rect px, Color c, UIMesh& out) {
  begin(out, nullptr, UIShading::Plain);
  plainRect(px, bytes(c), out);
  end(out);
}

// Draws a sprite in up to two draws: its plain cells without a texture, then the rest from a ready
// image or slice by slice. Without a texture the rectangle is filled with the colour.
void CanvasDraw::sprite(Rect px, const SpriteRef& sp, Color c, UIMesh& out) {
  const Texture* tex = sp.texture;
  if (!tex) {
    solid(px, c, out);
    return;
  }
  RGBA rgba = bytes(c);
  if (rgba[3] == 0 || px.width <= 0 || px.height <= 0) return;
  const Texture* own = sp.own ? tex : nullptr;
  // Maps 0..1 across the sprite to where it lies in the texture that is bound.
  auto at = [&sp](float s, float t) { return Vector2{sp.uv.x + s * sp.uv.width, sp.uv.y + t * sp.uv.height}; };
  auto textured = [&](Rect r, float s0, float t0, float s1, float t1) {
    Vector2 a = at(s0, t0), b = at(s1, t1);
    rect(r, a.x, a.y, b.x, b.y, rgba, 0, out);
  };
  if (!tex->sliced()) {
    // A single-colour sprite is drawn with no texture, so the batcher can join it with other plain
    // rectangles.
    begin(out, (sp.plainCells & 1) ? nullptr : own, (sp.plainCells & 1) ? UIShading::Plain : UIShading::Filtered);
    if (sp.plainCells & 1)
      plainRect(px, times(rgba, sp.cellColor[0]), out);
    else
      textured(px, 0, 0, 1, 1);
    end(out);
    return;
  }
  // Nine slices: the borders keep their size (one texel per pixel), never more than the
  // rectangle has room for.
  float scale = std::min(1.0f, std::min(px.width / float(tex->border[0] + tex->border[2] + 1),
                                        px.height / float(tex->border[1] + tex->border[3] + 1)));
  // The extra 1 in the scale leaves some width for the centre. Borders of 10 and 10 in a rectangle
  // 10.5 wide give a scale of 0.5: two borders of 5 pixels and a centre of 0.5.
  float xs[4] = {px.x, px.x + float(tex->border[0]) * scale, px.x + px.width - float(tex->border[2]) * scale, px.x + px.width};
  float ys[4] = {px.y, px.y + float(tex->border[1]) * scale, px.y + px.height - float(tex->border[3]) * scale, px.y + px.height};
  float ss[4] = {0, float(tex->border[0]) / float(tex->width), 1 - float(tex->border[2]) / float(tex->width), 1};
  float ts[4] = {0, float(tex->border[1]) / float(tex->height), 1 - float(tex->border[3]) / float(tex->height), 1};
  auto plain = [&sp](int i, int j) { return (sp.plainCells >> (j * 3 + i)) & 1; };
  // The centre's colour reaches into the middles of the top and bottom borders, or of the
  // left and right ones, whichever covers more: the centre grows by that much.
  float reach[4] = {};  // texels: left, top, right, bottom
  if (plain(1, 1)) {
    // Compares the area gained each way. Growing both ways would make a cross, not a rectangle.
    // For a centre of 100 by 20 with a reach of 2 on each side, sideways gains 4 * 20 and up and
    // down 4 * 100, so the top and bottom win.
    bool across = float(sp.reach[0] + sp.reach[2]) * (ys[2] - ys[1]) > float(sp.reach[1] + sp.reach[3]) * (xs[2] - xs[1]);
    for (int side = across ? 0 : 1; side < 4; side += 2) reach[side] = float(sp.reach[size_t(side)]);
  }
  // Reach is counted in border texels, which are drawn scale pixels wide.
  float cx0 = xs[1] - reach[0] * scale, cx1 = xs[2] + reach[2] * scale;
  float cy0 = ys[1] - reach[1] * scale, cy1 = ys[2] + reach[3] * scale;
  // Of each cell, what the grown centre leaves; slices of an image never overlap, so their
  // order is free.
  struct Cell {
    Rect px;
    float s0, t0, s1, t1;
  };
  auto cell = [&](int i, int j) {
    Cell c{{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, ss[i], ts[j], ss[i + 1], ts[j + 1]};
    // The texture range shrinks along with the rectangle, so the remaining texels stay where they
    // were. A top border of 8 with a reach of 3 keeps its outer 5 rows.
    if (i == 1 && j == 0) c.px.height = cy0 - ys[0], c.t1 = ts[1] - reach[1] / float(tex->height);
    if (i == 1 && j == 2) c.px.y = cy1, c.px.height = ys[3] - cy1, c.t0 = ts[2] + reach[3] / float(tex->height);
    if (i == 0 && j == 1) c.px.width = cx0 - xs[0], c.s1 = ss[1] - reach[0] / float(tex->width);
    if (i == 2 && j == 1) c.px.x = cx1, c.px.width = xs[3] - cx1, c.s0 = ss[2] + reach[2] / float(tex->width);
    return c;
  };
  if (sp.plainCells) {
    begin(out, nullptr, UIShading::Plain);
    // The grown centre replaces its cell, which the loop then leaves out.
    if (plain(1, 1)) plainRect({cx0, cy0, cx1 - cx0, cy1 - cy0}, times(rgba, sp.cellColor[4]), out);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (plain(i, j) && !(i == 1 && j == 1)) plainRect(cell(i, j).px, times(rgba, sp.cellColor[size_t(j * 3 + i)]), out);
    end(out);
  }
  // The slices that read the texture: from an image of them if there is one.
  bool makeNow = false;
  const UIImages::Image* im = images_ ? images_->findSprite(tex, sp.own, px, makeNow) : nullptr;
  if (!im || !im->usable) {
    // Needed both to make the image and to draw without one; a ready image skips this work.
    slices_.clear();
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (!plain(i, j)) {
          Cell c = cell(i, j);
          slices_.push_back({c.px, c.s0, c.t0, c.s1, c.t1});
        }
    // makeNow can be set only when images_ exists. Sprites without a texture of their own are
    // always filtered; the others follow their own setting.
    if (makeNow) im = images_->makeSprite(px, *tex, !sp.own || tex->smooth, slices_, plain(1, 1) ? Rect{cx0, cy0, cx1 - cx0, cy1 - cy0} : Rect{});
  }
  // The image holds the sprite's own colours, and the tint is applied through the vertices.
  if (im && im->usable) {
    begin(out, nullptr, UIShading::Exact);
    exact(*im, px, rgba, out);
    end(out);
    return;
  }
  // Used on a first sighting, when the budget or the atlas is used up, and for images too large to
  // keep.
  begin(out, own, UIShading::Filtered);
  for (const UIImages::Slice& sl : slices_) textured(sl.px, sl.s0, sl.t0, sl.s1, sl.t1);
  end(out);
}

// An image's parts where its box is, texel for texel.
void CanvasDraw::exact(const UIImages::Image& im, Rect box, const RGBA& c, UIMesh& out) {
  // The parts count from the box's whole pixel. The lookup key guarantees that the box has the
  // same fraction as when the image was made.
  float ox = std::floor(box.x), oy = std::floor(box.y);
  for (int i = 0; i < im.count; ++i) {
    const UIImages::Image::Part& p = im.parts[size_t(i)];
    Rect px{ox + float(p.x0), oy + float(p.y0), float(p.x1 - p.x0), float(p.y1 - p.y0)};
    rect(px, p.uv.x, p.uv.y, p.uv.x + p.uv.width, p.uv.y + p.uv.height, c, 0, out);
  }
}

void CanvasDraw::text(std::string_view s, Rect px, float size, int alignment, Color c, UIMesh& out) {
  if (s.empty() || c.a <= 0) return;
  // Labels wrap inside their box and shrink until they fit it.
  words(s, px, font_.fitSize(s, px, size), TextAnchor(alignment), true, bytes(c), out);
}

// Draws text from an image of it when that gives the same pixels, and otherwise glyph by glyph.
void CanvasDraw::words(std::string_view s, Rect box, float size, TextAnchor alignment, bool wrap, const RGBA& c, UIMesh& out) {
  if (s.empty() || c[3] == 0) return;
  bool makeNow = false, laidOut = false;
  const UIImages::Image* im = images_ ? images_->findText(s, box, size, alignment, wrap, makeNow) : nullptr;
  if (!im) {
    glyphs_.clear();
    // With no image the layout is needed in any case, either to make one or to draw the glyphs
    // now.
    font_.layout(s, box, size, alignment, wrap, glyphs_);
    laidOut = true;
    if (makeNow) im = images_->makeText(box, glyphs_, font_);
  }
  // Where glyphs overlap, one image of them blends as the glyphs one by one would only when opaque.
  if (im && im->usable && (c[3] == 255 || !im->overlapping)) {
    begin(out, nullptr, UIShading::Exact);
    exact(*im, box, c, out);
    end(out);
    return;
  }
  // An image was found but cannot be used, being too large or overlapping in translucent text, so
  // the layout was skipped above and is made here.
  if (!laidOut) {
    glyphs_.clear();
    font_.layout(s, box, size, alignment, wrap, glyphs_);
  }
  begin(out, nullptr, UIShading::Filtered);
  for (const PlacedGlyph& g : glyphs_) rect({g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0}, g.s0, g.t0, g.s1, g.t1, c, 1, out);
  end(out);
}

// ---- canvases -------------------------------------------------------------------------------

void CanvasDraw::addCanvases(UISystem& ui, const CanvasMapping& m, const UIState& s, UIMesh& out) {
  // Canvases are painted in the given order, each filling the whole canvas rectangle, so later
  // ones lie on top.
  for (const Canvas* c : ui.drawOrder()) object(*c->gameObject(), ui.canvasRect(), true, m, s, out);
}

namespace {
// Which of the components drawn here an object has, found by their exact types in one pass: a
// lookup by type casts every component, and most objects have few of these. Any other type
// might derive from Selectable, so then every lookup is made.
struct Parts {
  bool canvas = false, rect = false, image = false, text = false, slider = false, field = false, selectable = false;
};
// A set flag means the object may have the part, as an unknown component type sets them all.
// Callers still check the pointer that getComponent returns.
Parts partsOf(const GameObject& go) {
  // Fetched once and then compared by address, which relies on each type having a single TypeInfo.
  static const TypeInfo* const transform = &TypeInfo::of<Transform>();
  static const TypeInfo* const canvas = &TypeInfo::of<Canvas>();
  static const TypeInfo* const rect = &TypeInfo::of<RectTransform>();
  static const TypeInfo* const image = &TypeInfo::of<Image>();
  static const TypeInfo* const text = &TypeInfo::of<Text>();
  static const TypeInfo* const button = &TypeInfo::of<Button>();
  static const TypeInfo* const slider = &TypeInfo::of<Slider>();
  static const TypeInfo* const field = &TypeInfo::of<InputField>();
  Parts p;
  for (const auto& c : go.components()) {
    const TypeInfo* t = &c->type();
    if (t == transform) continue;
    if (t == canvas) p.canvas = true;
    else if (t == rect) p.rect = true;
    else if (t == image) p.image = true;
    else if (t == text) p.text = true;
    else if (t == button) p.selectable = true;
    else if (t == slider) p.slider = p.selectable = true;
    else if (t == field) p.field = p.selectable = true;
    else return {true, true, true, true, true, true, true};
  }
  return p;
}
}  // namespace

Color CanvasDraw::selectableTint(const GameObject& go, const UIState& s) const {
  const Selectable* sel = go.getComponent<Selectable>();
  if (!sel || !sel->enabled()) return Color::white();
  // Tested before the pressed list, so a control that is not interactable looks disabled even
  // while held.
  if (!sel->interactable) return kDisabled;
  if (std::find(s.pressed.begin(), s.pressed.end(), sel) != s.pressed.end()) return {kPressed, kPressed, kPressed, 1};
  return Color::white();
}

void CanvasDraw::object(const GameObject& go, Rect parent, bool isRoot, const CanvasMapping& m, const UIState& s, UIMesh& out) {
  // Returning here leaves out the children as well, so hiding an object hides everything below it.
  if (!go.activeSelf() || go.destroyQueued()) return;
  Parts has = partsOf(go);
  Rect r = parent;
  if (!isRoot) {
    // A disabled canvas inside another hides its whole subtree.
    if (const Canvas* inner = has.canvas ? go.getComponent<Canvas>() : nullptr; inner && !inner->enabled()) return;
    // An object without a RectTransform takes its parent's rectangle unchanged.
    if (const auto* rt = has.rect ? go.getComponent<RectTransform>() : nullptr) r = rt->rectIn(parent);
    // A field's placeholder shows only while the field is empty.
    if (go.name == "Placeholder")
      if (const Transform* p = go.transform()->parent())
        if (const auto* f = p->gameObject()->getComponent<InputField>(); f && !f->text().empty()) return;
  }
  // Pixels are for drawing only; the children below are laid out from r, still in canvas units.
  Rect px = m.toPixels(r);
  Color tint = has.selectable ? selectableTint(go, s) : Color::white();
  // The order from here on is the painting order: image, text, slider, field, then children on
  // top. The tint applies to this object's own parts and is not handed down.
  if (has.image) image(go, px, tint, out);
  if (const Text* t = has.text ? go.getComponent<Text>() : nullptr; t && t->enabled())
    text(t->text, px, float(t->fontSize) * m.pixelsPerUnit, int(t->alignment), times(t->color, tint), out);
  if (has.slider && go.getComponent<Slider>()) slider(go, px, tint, out);
  if (const InputField* f = has.field ? go.getComponent<InputField>() : nullptr; f && f->enabled()) field(*f, px, m, s, out);
  for (const Transform* child : go.transform()->children()) object(*child->gameObject(), r, false, m, s, out);
}

void CanvasDraw::image(const GameObject& go, Rect px, Color tint, UIMesh& out) {
  const Image* img = go.getComponent<Image>();
  if (!img || !img->enabled()) return;
  Color c = times(img->color, tint);
  // An image with no sprite name is drawn as a plain coloured rectangle.
  SpriteRef sp = img->sprite.empty() ? SpriteRef{} : sprites_(img->sprite);
  if (img->fillMethod == FillMethod::None) {
    sprite(px, sp, c, out);
    return;
  }
  // Fills stretch the whole sprite; one of a single colour is plain colour.
  const SpriteRef* tex = sp.texture ? &sp : nullptr;
  RGBA rgba = bytes(c);
  // Bit 0 stands for the whole sprite only when it is unsliced; otherwise it would be just the top
  // left corner.
  if (tex && !tex->texture->sliced() && (tex->plainCells & 1)) {
    rgba = times(rgba, tex->cellColor[0]);
    tex = nullptr;
  }
  float fill = img->fillAmount();
  if (fill <= 0 || rgba[3] == 0) return;
  Vector2 solidUV = font_.solidTexel();
  float mode = tex ? 0.0f : 1.0f;
  // Without a texture each corner gets the font's solid texel, so the shapes below need no case of
  // their own for plain colour.
  auto uvs = [&](float s, float t) { return tex ? Vector2{tex->uv.x + s * tex->uv.width, tex->uv.y + t * tex->uv.height} : solidUV; };
  begin(out, tex && tex->own ? tex->texture : nullptr, tex ? UIShading::Filtered : UIShading::Plain);
  switch (img->fillMethod) {
    case FillMethod::None: break;
    case FillMethod::Horizontal: {
      // The picture is uncovered from the left rather than squeezed: a fill of 0.25 on 200 pixels
      // draws 50 pixels with the left quarter of the sprite.
      Vector2 a = uvs(0, 0), b = uvs(fill, 1);
      rect({px.x, px.y, px.width * fill, px.height}, a.x, a.y, b.x, b.y, rgba, mode, out);
      break;
    }
    case FillMethod::Vertical: {
      // Fills from the bottom. With y down, 0.25 of an 80 pixel height starts 60 pixels below the
      // top.
      Vector2 a = uvs(0, 1 - fill), b = uvs(1, 1);
      rect({px.x, px.y + px.height * (1 - fill), px.width, px.height * fill}, a.x, a.y, b.x, b.y, rgba, mode, out);
      break;
    }
    case FillMethod::Radial360: {
      // Clockwise from the bottom, as the engine we model fills by default. The boundary is
      // straight between corners, so the fan needs points only at the corners it passes.
      Vector2 centre{px.x + px.width * 0.5f, px.y + px.height * 0.5f};
      float hw = px.width * 0.5f, hh = px.height * 0.5f;
      auto at = [&](float angle) {
        Vector2 d{-std::sin(angle), std::cos(angle)};  // y down: 0 is straight down
        // How far the ray goes before it meets a side of the rectangle, taking the nearer of the
        // two. The small threshold avoids dividing by zero when the ray runs along an axis.
        float t = std::min(std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e9f, std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e9f);
        return Vector2{centre.x + d.x * t, centre.y + d.y * t};
      };
      float end = fill * 2 * Mathf::PI;
      float corner = std::atan2(hw, hh);  // from straight down to the lower-left corner
      // Room for the start, up to four corners and the end.
      float angles[6];
      int n = 0;
      angles[n++] = 0;
      // Only corners strictly before the end are added, so a fill ending on a corner makes no
      // empty triangle. On a square, a fill of 0.5 ends at pi and passes the corners at pi/4 and
      // 3pi/4, giving three triangles.
      for (float k : {corner, Mathf::PI - corner, Mathf::PI + corner, 2 * Mathf::PI - corner})
        if (k < end) angles[n++] = k;
      angles[n++] = end;
      Vector2 cuv = uvs(0.5f, 0.5f);
      for (int i = 0; i + 1 < n; ++i) {
        Vector2 a = at(angles[i]), b = at(angles[i + 1]);
        // The boundary point's place in the rectangle picks its texture coordinate, so the sprite
        // stays still while the fill turns.
        Vector2 auv = uvs((a.x - px.x) / px.width, (a.y - px.y) / px.height);
        Vector2 buv = uvs((b.x - px.x) / px.width, (b.y - px.y) / px.height);
        vertex(centre.x, centre.y, cuv.x, cuv.y, rgba, mode, out);
        vertex(a.x, a.y, auv.x, auv.y, rgba, mode, out);
        vertex(b.x, b.y, buv.x, buv.y, rgba, mode, out);
      }
      break;
    }
  }
  end(out);
}

void CanvasDraw::slider(const GameObject& go, Rect px, Color tint, UIMesh& out) {
  // Used without a null check; object calls this only after finding the component.
  const Slider* s = go.getComponent<Slider>();
  if (!s->enabled()) return;
  float t = s->normalizedValue();
  // A slider 40 pixels high gets a track of 12, starting 14 below its top.
  float trackH = std::max(2.0f, px.height * 0.3f);
  Rect track{px.x, px.y + (px.height - trackH) * 0.5f, px.width, trackH};
  solid(track, times({0.80f, 0.81f, 0.84f, 1}, tint), out);
  // Painted after the track and before the knob, since each covers part of the one before.
  solid({track.x, track.y, track.width * t, track.height}, times({0.26f, 0.56f, 0.96f, 1}, tint), out);
  float knob = px.height;
  // The knob is centred on the value, so at 0 and 1 half of it hangs over the end of the track.
  float kx = px.x + px.width * t - knob * 0.5f;
  solid({kx, px.y, knob, knob}, times({0.25f, 0.27f, 0.32f, 1}, tint), out);
  // Leaves a dark rim around the white face: a 40 pixel knob has a rim of 4.8 and a face of 30.4.
  float inset = std::max(1.0f, knob * 0.12f);
  solid({kx + inset, px.y + inset, knob - 2 * inset, knob - 2 * inset}, times(Color::white(), tint), out);
}

void CanvasDraw::field(const InputField& f, Rect px, const CanvasMapping& m, const UIState& s, UIMesh& out) {
  float pad = 10 * m.pixelsPerUnit;
  float size = px.height * 0.5f;
  // A field narrower than its two margins gets a width of zero rather than a negative one.
  Rect inner{px.x + pad, px.y, std::max(0.0f, px.width - 2 * pad), px.height};
  Color ink{0.2f, 0.2f, 0.2f, f.interactable ? 1.0f : 0.5f};
  // One line that does not wrap: a long entry runs on to the right.
  words(f.text(), inner, size, TextAnchor::MiddleLeft, false, bytes(ink), out);
  if (s.focused == &f && s.caretVisible) {
    // The caret stands after the last character and follows a long entry past the field's right
    // edge.
    float x = inner.x + font_.measure(f.text(), size);
    float h = px.height * 0.6f;
    // At least one pixel wide, so that it does not vanish on a small framebuffer.
    solid({x, px.y + (px.height - h) * 0.5f, std::max(1.0f, 2 * m.pixelsPerUnit), h}, ink, out);
  }
}

// ---- overlays -------------------------------------------------------------------------------

void CanvasPainter::rect(Rect canvas, Color c) { draw_.solid(mapping_.toPixels(canvas), c, out_); }

void CanvasPainter::sprite(Rect canvas, const std::string& name, Color c) {
  draw_.sprite(mapping_.toPixels(canvas), draw_.lookup(name), c, out_);
}

void CanvasPainter::text(std::string_view s, Rect canvas, float fontSize, TextAnchor alignment, Color c) {
  // The draw code expects pixels, so the font size is scaled like the rectangle. The text may
  // still shrink to fit its box.
  draw_.text(s, mapping_.toPixels(canvas), fontSize * mapping_.pixelsPerUnit, int(alignment), c, out_);
}

// ---- immediate-mode GUI ----------------------------------------------------------------------

void CanvasDraw::addDrawList(const DrawList& list, Vector2 pixels, UIMesh& out) {
  // Commands already have y down, so they are only scaled, not flipped: 1.5 both ways at 1920 by
  // 1080. Another aspect ratio stretches the rectangles, while font sizes follow the height alone.
  float sx = pixels.x / kReferenceWidth, sy = pixels.y / kReferenceHeight;
  for (const DrawCommand& d : list) {
    Rect px{d.rect.x * sx, d.rect.y * sy, d.rect.width * sx, d.rect.height * sy};
    float size = float(d.fontSize > 0 ? d.fontSize : kDefaultGuiFontSize) * sy;
    switch (d.kind) {
      case DrawCommand::Kind::Texture:
        // An unknown texture draws nothing, whereas sprite would fill the rectangle with colour.
        if (SpriteRef sp = sprites_(d.text); sp.texture) sprite(px, sp, d.color, out);
        break;
      case DrawCommand::Kind::Label: text(d.text, px, size, int(TextAnchor::UpperLeft), d.color, out); break;
      case DrawCommand::Kind::Box:
        // The command's colour tints only the background here and for buttons; their text keeps a
        // fixed light colour.
        solid(px, times({0.08f, 0.08f, 0.1f, 0.72f}, d.color), out);
        text(d.text, px, size, int(TextAnchor::UpperCenter), {0.95f, 0.95f, 0.95f, 1}, out);
        break;
      case DrawCommand::Kind::Button:
        solid(px, times({0.22f, 0.24f, 0.28f, 0.9f}, d.color), out);
        text(d.text, px, size, int(TextAnchor::MiddleCenter), {0.95f, 0.95f, 0.95f, 1}, out);
        break;
    }
  }
}

}  // namespace sx
