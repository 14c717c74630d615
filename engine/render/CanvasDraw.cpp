#include "engine/render/CanvasDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/gui/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace sx {

namespace {
constexpr float kPressed = 0.78f;
constexpr Color kDisabled{0.78f, 0.78f, 0.78f, 0.5f};
constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;
constexpr int kDefaultGuiFontSize = 14;

uint8_t byte(float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255.0f)); }
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

CanvasMapping CanvasMapping::forTarget(Vector2 pixels) {
  CanvasMapping m;
  m.heightPixels = pixels.y;
  m.pixelsPerUnit = pixels.y / UISystem::kReferenceHeight;
  return m;
}

Rect CanvasMapping::toPixels(Rect r) const {
  float s = pixelsPerUnit;
  return {r.x * s, heightPixels - (r.y + r.height) * s, r.width * s, r.height * s};
}

Vector2 CanvasMapping::toPixels(Vector2 p) const { return {p.x * pixelsPerUnit, heightPixels - p.y * pixelsPerUnit}; }

// ---- primitives -----------------------------------------------------------------------------

void CanvasDraw::vertex(float x, float y, float u, float v, Color c, const SpriteRef* sprite, UIMesh& out) {
  const Texture* own = sprite && sprite->own ? sprite->texture : nullptr;
  if (out.draws.empty() || out.draws.back().texture != own) out.draws.push_back({own, uint32_t(out.vertices.size()), 0});
  if (sprite) {
    u = sprite->uv.x + u * sprite->uv.width;
    v = sprite->uv.y + v * sprite->uv.height;
  }
  out.vertices.push_back({x, y, u, v, {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}, sprite ? 0.0f : 1.0f});
  out.draws.back().count++;
}

void CanvasDraw::quad(Rect p, float s0, float t0, float s1, float t1, Color c, const SpriteRef* sprite, UIMesh& out) {
  if (p.width <= 0 || p.height <= 0 || c.a <= 0) return;
  float x0 = p.x, y0 = p.y, x1 = p.x + p.width, y1 = p.y + p.height;
  vertex(x0, y0, s0, t0, c, sprite, out);
  vertex(x1, y0, s1, t0, c, sprite, out);
  vertex(x1, y1, s1, t1, c, sprite, out);
  vertex(x0, y0, s0, t0, c, sprite, out);
  vertex(x1, y1, s1, t1, c, sprite, out);
  vertex(x0, y1, s0, t1, c, sprite, out);
}

void CanvasDraw::solid(Rect px, Color c, UIMesh& out) {
  Vector2 t = font_.solidTexel();
  quad(px, t.x, t.y, t.x, t.y, c, nullptr, out);
}

void CanvasDraw::sprite(Rect px, const SpriteRef& sp, Color c, UIMesh& out) {
  const Texture* tex = sp.texture;
  if (!tex) {
    solid(px, c, out);
    return;
  }
  if (!tex->sliced()) {
    quad(px, 0, 0, 1, 1, c, &sp, out);
    return;
  }
  // Nine slices: the borders keep their size (one texel per pixel), never more than the
  // rectangle has room for.
  float scale = std::min(1.0f, std::min(px.width / float(tex->border[0] + tex->border[2] + 1),
                                        px.height / float(tex->border[1] + tex->border[3] + 1)));
  float xs[4] = {px.x, px.x + float(tex->border[0]) * scale, px.x + px.width - float(tex->border[2]) * scale, px.x + px.width};
  float ys[4] = {px.y, px.y + float(tex->border[1]) * scale, px.y + px.height - float(tex->border[3]) * scale, px.y + px.height};
  float ss[4] = {0, float(tex->border[0]) / float(tex->width), 1 - float(tex->border[2]) / float(tex->width), 1};
  float ts[4] = {0, float(tex->border[1]) / float(tex->height), 1 - float(tex->border[3]) / float(tex->height), 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      quad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, ss[i], ts[j], ss[i + 1], ts[j + 1], c, &sp, out);
}

void CanvasDraw::text(std::string_view s, Rect px, float size, int alignment, Color c, UIMesh& out) {
  if (s.empty() || c.a <= 0) return;
  glyphs_.clear();
  font_.layout(s, px, size, TextAnchor(alignment), true, glyphs_);
  for (const PlacedGlyph& g : glyphs_) quad({g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0}, g.s0, g.t0, g.s1, g.t1, c, nullptr, out);
}

// ---- canvases -------------------------------------------------------------------------------

void CanvasDraw::addCanvases(UISystem& ui, const CanvasMapping& m, const UIState& s, UIMesh& out) {
  for (const Canvas* c : ui.drawOrder()) object(*c->gameObject(), ui.canvasRect(), true, m, s, out);
}

Color CanvasDraw::selectableTint(const GameObject& go, const UIState& s) const {
  const Selectable* sel = go.getComponent<Selectable>();
  if (!sel || !sel->enabled()) return Color::white();
  if (!sel->interactable) return kDisabled;
  if (std::find(s.pressed.begin(), s.pressed.end(), sel) != s.pressed.end()) return {kPressed, kPressed, kPressed, 1};
  return Color::white();
}

void CanvasDraw::object(const GameObject& go, Rect parent, bool isRoot, const CanvasMapping& m, const UIState& s, UIMesh& out) {
  if (!go.activeSelf() || go.destroyQueued()) return;
  Rect r = parent;
  if (!isRoot) {
    if (const Canvas* inner = go.getComponent<Canvas>(); inner && !inner->enabled()) return;
    if (const auto* rt = go.getComponent<RectTransform>()) r = rt->rectIn(parent);
    // A field's placeholder shows only while the field is empty.
    if (go.name == "Placeholder")
      if (const Transform* p = go.transform()->parent())
        if (const auto* f = p->gameObject()->getComponent<InputField>(); f && !f->text().empty()) return;
  }
  Rect px = m.toPixels(r);
  Color tint = selectableTint(go, s);
  image(go, px, tint, out);
  if (const Text* t = go.getComponent<Text>(); t && t->enabled())
    text(t->text, px, float(t->fontSize) * m.pixelsPerUnit, int(t->alignment), times(t->color, tint), out);
  if (go.getComponent<Slider>()) slider(go, px, tint, out);
  if (const InputField* f = go.getComponent<InputField>(); f && f->enabled()) field(*f, px, m, s, out);
  for (const Transform* child : go.transform()->children()) object(*child->gameObject(), r, false, m, s, out);
}

void CanvasDraw::image(const GameObject& go, Rect px, Color tint, UIMesh& out) {
  const Image* img = go.getComponent<Image>();
  if (!img || !img->enabled()) return;
  Color c = times(img->color, tint);
  SpriteRef sp = img->sprite.empty() ? SpriteRef{} : sprites_(img->sprite);
  const SpriteRef* tex = sp.texture ? &sp : nullptr;
  float fill = img->fillAmount();
  Vector2 solidUV = font_.solidTexel();
  auto uvs = [&](float s, float t) { return tex ? Vector2{s, t} : solidUV; };
  switch (img->fillMethod) {
    case FillMethod::None: sprite(px, sp, c, out); break;
    case FillMethod::Horizontal: {
      Vector2 a = uvs(0, 0), b = uvs(fill, 1);
      quad({px.x, px.y, px.width * fill, px.height}, a.x, a.y, b.x, b.y, c, tex, out);
      break;
    }
    case FillMethod::Vertical: {
      Vector2 a = uvs(0, 1 - fill), b = uvs(1, 1);
      quad({px.x, px.y + px.height * (1 - fill), px.width, px.height * fill}, a.x, a.y, b.x, b.y, c, tex, out);
      break;
    }
    case FillMethod::Radial360: {
      if (fill <= 0 || c.a <= 0) break;
      // Clockwise from the bottom, as the engine we model fills by default. The boundary is
      // straight between corners, so the fan needs points only at the corners it passes.
      Vector2 centre{px.x + px.width * 0.5f, px.y + px.height * 0.5f};
      float hw = px.width * 0.5f, hh = px.height * 0.5f;
      auto at = [&](float angle) {
        Vector2 d{-std::sin(angle), std::cos(angle)};  // y down: 0 is straight down
        float t = std::min(std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e9f, std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e9f);
        return Vector2{centre.x + d.x * t, centre.y + d.y * t};
      };
      float end = fill * 2 * Mathf::PI;
      float corner = std::atan2(hw, hh);  // from straight down to the lower-left corner
      float angles[6];
      int n = 0;
      angles[n++] = 0;
      for (float k : {corner, Mathf::PI - corner, Mathf::PI + corner, 2 * Mathf::PI - corner})
        if (k < end) angles[n++] = k;
      angles[n++] = end;
      Vector2 cuv = uvs(0.5f, 0.5f);
      for (int i = 0; i + 1 < n; ++i) {
        Vector2 a = at(angles[i]), b = at(angles[i + 1]);
        Vector2 auv = uvs((a.x - px.x) / px.width, (a.y - px.y) / px.height);
        Vector2 buv = uvs((b.x - px.x) / px.width, (b.y - px.y) / px.height);
        vertex(centre.x, centre.y, cuv.x, cuv.y, c, tex, out);
        vertex(a.x, a.y, auv.x, auv.y, c, tex, out);
        vertex(b.x, b.y, buv.x, buv.y, c, tex, out);
      }
      break;
    }
  }
}

void CanvasDraw::slider(const GameObject& go, Rect px, Color tint, UIMesh& out) {
  const Slider* s = go.getComponent<Slider>();
  if (!s->enabled()) return;
  float t = s->normalizedValue();
  float trackH = std::max(2.0f, px.height * 0.3f);
  Rect track{px.x, px.y + (px.height - trackH) * 0.5f, px.width, trackH};
  solid(track, times({0.80f, 0.81f, 0.84f, 1}, tint), out);
  solid({track.x, track.y, track.width * t, track.height}, times({0.26f, 0.56f, 0.96f, 1}, tint), out);
  float knob = px.height;
  float kx = px.x + px.width * t - knob * 0.5f;
  solid({kx, px.y, knob, knob}, times({0.25f, 0.27f, 0.32f, 1}, tint), out);
  float inset = std::max(1.0f, knob * 0.12f);
  solid({kx + inset, px.y + inset, knob - 2 * inset, knob - 2 * inset}, times(Color::white(), tint), out);
}

void CanvasDraw::field(const InputField& f, Rect px, const CanvasMapping& m, const UIState& s, UIMesh& out) {
  float pad = 10 * m.pixelsPerUnit;
  float size = px.height * 0.5f;
  Rect inner{px.x + pad, px.y, std::max(0.0f, px.width - 2 * pad), px.height};
  Color ink{0.2f, 0.2f, 0.2f, f.interactable ? 1.0f : 0.5f};
  glyphs_.clear();
  // One line that does not wrap: a long entry runs on to the right.
  font_.layout(f.text(), inner, size, TextAnchor::MiddleLeft, false, glyphs_);
  for (const PlacedGlyph& g : glyphs_) quad({g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0}, g.s0, g.t0, g.s1, g.t1, ink, nullptr, out);
  if (s.focused == &f && s.caretVisible) {
    float x = inner.x + font_.measure(f.text(), size);
    float h = px.height * 0.6f;
    solid({x, px.y + (px.height - h) * 0.5f, std::max(1.0f, 2 * m.pixelsPerUnit), h}, ink, out);
  }
}

// ---- overlays -------------------------------------------------------------------------------

void CanvasPainter::rect(Rect canvas, Color c) { draw_.solid(mapping_.toPixels(canvas), c, out_); }

void CanvasPainter::sprite(Rect canvas, const std::string& name, Color c) {
  draw_.sprite(mapping_.toPixels(canvas), draw_.lookup(name), c, out_);
}

void CanvasPainter::text(std::string_view s, Rect canvas, float fontSize, TextAnchor alignment, Color c) {
  draw_.text(s, mapping_.toPixels(canvas), fontSize * mapping_.pixelsPerUnit, int(alignment), c, out_);
}

// ---- immediate-mode GUI ----------------------------------------------------------------------

void CanvasDraw::addDrawList(const DrawList& list, Vector2 pixels, UIMesh& out) {
  float sx = pixels.x / kReferenceWidth, sy = pixels.y / kReferenceHeight;
  for (const DrawCommand& d : list) {
    Rect px{d.rect.x * sx, d.rect.y * sy, d.rect.width * sx, d.rect.height * sy};
    float size = float(d.fontSize > 0 ? d.fontSize : kDefaultGuiFontSize) * sy;
    switch (d.kind) {
      case DrawCommand::Kind::Texture:
        if (SpriteRef sp = sprites_(d.text); sp.texture) sprite(px, sp, d.color, out);
        break;
      case DrawCommand::Kind::Label: text(d.text, px, size, int(TextAnchor::UpperLeft), d.color, out); break;
      case DrawCommand::Kind::Box:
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
