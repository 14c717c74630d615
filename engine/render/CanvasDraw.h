#pragma once
// Turns the canvases and the immediate-mode draw list into textured triangles in framebuffer
// pixels (origin top-left), batched by texture. This half needs no GPU, so tests read what
// would be drawn; the Renderer uploads and draws the result.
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
#include <cstdint>
#include <functional>
#include <string>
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
};

// A run of triangles with one texture: null is the shared atlases (text, solid shapes and
// packed sprites), else a sprite too large to pack, drawn from its own texture.
struct UIDraw {
  const Texture* texture = nullptr;
  uint32_t first = 0;
  uint32_t count = 0;  // vertices
};

struct UIMesh {
  std::vector<UIVertex> vertices;
  std::vector<UIDraw> draws;
  void clear() {
    vertices.clear();
    draws.clear();
  }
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
  void object(const GameObject& go, Rect parent, bool isRoot, const CanvasMapping& m, const UIState& s, UIMesh& out);
  // Texture coordinates are the sprite's own (0..1) when `sprite` is given, else atlas ones.
  void quad(Rect px, float s0, float t0, float s1, float t1, Color c, const SpriteRef* sprite, UIMesh& out);
  void vertex(float x, float y, float u, float v, Color c, const SpriteRef* sprite, UIMesh& out);
  void image(const GameObject& go, Rect px, Color tint, UIMesh& out);
  void slider(const GameObject& go, Rect px, Color tint, UIMesh& out);
  void field(const InputField& f, Rect px, const CanvasMapping& m, const UIState& s, UIMesh& out);
  Color selectableTint(const GameObject& go, const UIState& s) const;

  Font& font_;
  SpriteLookup sprites_;
  std::vector<PlacedGlyph> glyphs_;
};

}  // namespace sx
