#pragma once
// Turns the canvases and the immediate-mode draw list into textured triangles in framebuffer
// pixels (origin top-left), one draw per element in painter's order; UIBatcher gathers those
// into few draws. This half needs no GPU, so tests read what would be drawn; the Renderer
// uploads and draws the result.
//
// The software renderer shades texels far slower than plain colour and sets up each triangle
// at a cost: what is one colour is drawn without a texture, and texts and sliced sprites that
// keep showing the same way are drawn as few quads from images of them (UIImages), which look
// the same to within a step of rounding.
//
// Canvas units map to pixels as the UI system says: 720 units span the height, the width
// follows the window's shape. The immediate-mode GUI's 1280 x 720 reference is stretched to
// the framebuffer, so what it anchors to an edge stays at that edge.
//
// Looks of controls (a Selectable's own Image or Text is tinted, as in the engine we model):
// normal as set, pressed (held under a pointer) 78% brightness, not interactable 78% and half
// transparent. Sliders draw a track, a fill up to their value and a handle over their own
// rectangle; input fields their text (left, half the field's height) and, while focused, a
// caret; a child named "Placeholder" shows only while the field is empty.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"

namespace sx {

class Engine;
class UISystem;
class DrawList;
class GameObject;
class Selectable;
class InputField;

struct UIVertex {
  float x, y;  // framebuffer pixels, origin top-left
  float u, v;
  uint8_t color[4];
  float mode;  // 1: coverage from the font atlas, 0: colour from a sprite
};

// Where a sprite's texels are: its recipe, and the part of a texture holding them.
struct SpriteRef {
  const Texture* texture = nullptr;  // null: no such sprite
  Rect uv{0, 0, 1, 1};                // x, y, width, height in texture coordinates, y down
  bool own = false;                   // in its own texture rather than the sprite atlas
  // Nine-slice cells (row by row from the top left; an unsliced sprite is cell 0) whose texels
  // are one colour wherever filtering reads them: those are drawn as plain colour, which the
  // software renderer shades far faster than texels. Set by findPlainCells().
  uint16_t plainCells = 0;
  std::array<std::array<uint8_t, 4>, 9> cellColor{};
  // Texels by which the plain centre cell's colour reaches on into the middle of each border
  // (left, top, right, bottom).
  std::array<int, 4> reach{};

  void findPlainCells();
};

// How a draw's pixels get their colour: texels filtered; the vertex colour alone (the texture
// is not read); one texel each, read without filtering (quads on the texel grid); or an opaque
// vertex colour, which hides what is under it and so needs no blending.
enum class UIShading : uint8_t { Filtered, Plain, Exact, Opaque };

// Triangles in one draw: null is the shared atlas (text, solid shapes and packed sprites),
// else a sprite too large to pack, drawn from its own texture.
struct UIDraw {
  const Texture* texture = nullptr;
  uint32_t first = 0;
  uint32_t count = 0;  // vertices
  UIShading shading = UIShading::Filtered;
};

// In painter's order, one draw per element: a rectangle, a text, a fill, the plain or the
// textured part of a sprite.
struct UIMesh {
  std::vector<UIVertex> vertices;
  std::vector<UIDraw> draws;
  void clear() {
    vertices.clear();
    draws.clear();
  }
};

// Gathers the elements of a painted mesh into few draws: elements that share a texture (or
// need none) go together, moved past elements they do not overlap, so that of any two
// overlapping elements the later is still drawn later.
class UIBatcher {
public:
  void batch(const UIMesh& painted, Vector2 pixels, UIMesh& out);

private:
  struct Placed {
    float x0, y0, x1, y1;
    uint32_t batch;
  };
  struct Batch {
    const Texture* texture;
    UIShading shading;
    std::vector<uint32_t> elements;
  };
  std::vector<std::vector<Placed>> cells_;  // what lies in each square of the screen
  std::vector<Batch> batches_;
  size_t used_ = 0;
};

// Texts and sliced sprites drawn from images made for the very pixels they cover: a text as
// one quad instead of one per glyph, the border of a sprite as at most four quads instead of
// one per slice, both read texel for texel. An image is made the second frame running that a
// thing shows the same way (a text: characters, size, alignment, box size and where in a pixel
// the box starts; a sprite: its size and where in a pixel it starts), so what changes every
// frame never pays for one. Images live in a region of the UI atlas; the renderer uploads what
// uploads() lists. Sprite textures must outlive their images.
class UIImages {
public:
  // Rectangles of pixels, from the whole-pixel corner of the box, and where they are in the
  // atlas: a text's one, or the border of a sprite around its plain centre.
  struct Image {
    struct Part {
      int x0, y0, x1, y1;
      Rect uv;
    };
    std::array<Part, 4> parts{};
    int count = 0;
    bool usable = true;        // false: too large ever to be made
    bool overlapping = false;  // glyphs share pixels: exact only for opaque text
  };
  // A slice of a sprite as the geometry draws it: pixels and the part of the sprite (0..1).
  struct Slice {
    Rect px;
    float s0, t0, s1, t1;
  };
  struct Upload {
    int x, y, width, height;  // atlas texels
    size_t offset;            // into uploadPixels(), RGBA
  };
  // Texels of images made in one frame, at most (bar one larger image alone): what was drawn
  // before is drawn on meanwhile.
  static constexpr int kTexelsPerFrame = 16 * 1024;

  UIImages(int x, int y, int width, int height, int atlasSize) : x_(x), y_(y), width_(width), height_(height), atlasSize_(atlasSize) {}

  // Images are for a framebuffer of `screen` pixels.
  void beginFrame(Vector2 screen);
  // The image for this, if it has one. Else `makeNow` says whether to make it now (it showed
  // the same way last frame) with the make call that follows.
  const Image* findText(std::string_view text, Rect box, float size, TextAnchor alignment, bool wrap, bool& makeNow);
  const Image* findSprite(const Texture* texture, bool own, Rect px, bool& makeNow);
  // The image of what find last asked for; null when there is no room (or no time this frame).
  // A text from its glyphs as Font::layout placed them in `box`; a sprite from the slices
  // drawn from its texture (filtered or nearest) around a plain centre, which is left out.
  const Image* makeText(Rect box, const std::vector<PlacedGlyph>& glyphs, const Font& font);
  const Image* makeSprite(Rect px, const Texture& texture, bool filtered, const std::vector<Slice>& slices, Rect centre);

  const std::vector<Upload>& uploads() const { return uploads_; }
  const uint8_t* uploadPixels() const { return pixels_.data(); }
  void clearUploads();
  size_t images() const { return made_; }  // made and not dropped

private:
  struct Key {
    std::string text;  // empty for sprites
    const Texture* texture;
    float size, width, height, fx, fy;
    int kind;  // alignment and wrapping of a text; own texture or atlas of a sprite
  };
  struct KeyView {
    std::string_view text;
    const Texture* texture;
    float size, width, height, fx, fy;
    int kind;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(const KeyView& k) const;
    size_t operator()(const Key& k) const { return (*this)(view(k)); }
  };
  struct Equal {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return same(view(a), view(b)); }
  };
  struct Entry {
    uint64_t lastSeen = 0;
    bool made = false;
    Image image;
  };
  struct Shelf {
    int y, height, x;
  };
  static KeyView view(const Key& k) { return {k.text, k.texture, k.size, k.width, k.height, k.fx, k.fy, k.kind}; }
  static const KeyView& view(const KeyView& k) { return k; }
  static bool same(const KeyView& a, const KeyView& b);
  const Image* find(const KeyView& key, bool& makeNow);
  // Pixel columns and rows whose centres are past an edge, as the rasterizer decides.
  int column(float x) const;
  int row(float y) const;
  // Puts pixels [x0, x1) x [y0, y1) of `pixels` (RGBA, rows from (px, py), `stride` pixels
  // long) in the atlas as the image's next part; false when there is no room.
  bool place(Image& im, int x0, int y0, int x1, int y1, const uint8_t* pixels, int px, int py, int stride);
  const Image* done(Image& im);
  // Whether parts this large can be made now; an image that could never be is marked so.
  bool fits(const Image::Part* parts, int n, Image& im) const;
  void reset();

  int x_, y_, width_, height_, atlasSize_;
  std::unordered_map<Key, Entry, Hash, Equal> entries_;
  std::vector<Shelf> shelves_;
  int nextShelf_ = 0;
  Entry* pending_ = nullptr;
  Vector2 screen_{0, 0};
  uint64_t frame_ = 1;
  int budget_ = kTexelsPerFrame;
  bool full_ = false;
  size_t made_ = 0;
  std::vector<Upload> uploads_;
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> image_;  // RGBA of what is being made
  std::vector<float> clear_;    // per pixel of a text being made: how much shows through
  std::vector<uint8_t> hits_;
};

// Canvas units to framebuffer pixels.
struct CanvasMapping {
  float pixelsPerUnit = 1;
  float heightPixels = 720;

  static CanvasMapping forTarget(Vector2 pixels);
  // A canvas rectangle (origin bottom-left) as a pixel rectangle with its origin top-left.
  Rect toPixels(Rect canvas) const;
  Vector2 toPixels(Vector2 canvasPoint) const;
};

// What the pointer and keyboard are doing to the controls this frame.
struct UIState {
  std::vector<const Selectable*> pressed;
  const InputField* focused = nullptr;
  bool caretVisible = false;
};

class CanvasDraw;

// Draws in canvas units (origin bottom-left) over the canvases: for things that are not
// scene objects, such as the on-screen touch controls.
class CanvasPainter {
public:
  CanvasPainter(CanvasDraw& draw, const CanvasMapping& mapping, UIMesh& out) : draw_(draw), mapping_(mapping), out_(out) {}
  void rect(Rect canvas, Color c);
  // A sprite recipe by name; a plain rectangle when it cannot be loaded.
  void sprite(Rect canvas, const std::string& name, Color c);
  void text(std::string_view text, Rect canvas, float fontSize, TextAnchor alignment, Color c);

private:
  CanvasDraw& draw_;
  const CanvasMapping& mapping_;
  UIMesh& out_;
};

class CanvasDraw {
public:
  using SpriteLookup = std::function<SpriteRef(const std::string& name)>;

  CanvasDraw(Font& font, SpriteLookup sprites) : font_(font), sprites_(std::move(sprites)) {}

  // Texts and sprites that keep showing the same way are drawn from images kept here; null:
  // always from glyphs and slices.
  void useImages(UIImages* images) { images_ = images; }

  // Every showing canvas of the engine, the bottom one first.
  void addCanvases(UISystem& ui, const CanvasMapping& mapping, const UIState& state, UIMesh& out);
  // The immediate-mode GUI, over everything else.
  void addDrawList(const DrawList& list, Vector2 pixels, UIMesh& out);

  // Building blocks, in pixels.
  void solid(Rect px, Color c, UIMesh& out);
  void sprite(Rect px, const SpriteRef& sprite, Color c, UIMesh& out);
  void text(std::string_view text, Rect px, float sizePixels, int alignment, Color c, UIMesh& out);
  SpriteRef lookup(const std::string& name) { return sprites_(name); }

private:
  using RGBA = std::array<uint8_t, 4>;
  void object(const GameObject& go, Rect parent, bool isRoot, const CanvasMapping& m, const UIState& s, UIMesh& out);
  // An element is begun, given its triangles, and ended; each is one draw of the mesh.
  static void begin(UIMesh& out, const Texture* own, UIShading shading);
  static void end(UIMesh& out);
  static void vertex(float x, float y, float u, float v, const RGBA& c, float mode, UIMesh& out);
  // Two triangles; `mode` as UIVertex has it.
  static void rect(Rect px, float s0, float t0, float s1, float t1, const RGBA& c, float mode, UIMesh& out);
  void plainRect(Rect px, const RGBA& c, UIMesh& out);
  void exact(const UIImages::Image& im, Rect box, const RGBA& c, UIMesh& out);
  void words(std::string_view text, Rect box, float size, TextAnchor alignment, bool wrap, const RGBA& c, UIMesh& out);
  void image(const GameObject& go, Rect px, Color tint, UIMesh& out);
  void slider(const GameObject& go, Rect px, Color tint, UIMesh& out);
  void field(const InputField& f, Rect px, const CanvasMapping& m, const UIState& s, UIMesh& out);
  Color selectableTint(const GameObject& go, const UIState& s) const;

  Font& font_;
  SpriteLookup sprites_;
  UIImages* images_ = nullptr;
  std::vector<UIImages::Slice> slices_;
  std::vector<PlacedGlyph> glyphs_;
};

}  // namespace sx
