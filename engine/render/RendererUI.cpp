/*
 * Draws the 2D layer over the scene and manages the textures it needs. sprite() loads an image by
 * name on first use and either packs it into the shared atlas or marks it for a texture of its
 * own, which ownTexture() creates when a draw first needs it. uiPass() gathers vertices from the
 * canvases, the overlays and the immediate-mode GUI in that order, brings the atlas up to date,
 * then batches and draws. Uploads and draws need a current OpenGL context.
 */
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "engine/core/Engine.h"
#include "engine/gui/DrawList.h"
#include "engine/input/Input.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/render/WidgetInput.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UISystem.h"

// The canvases and the immediate-mode GUI: one atlas for the font, the sprites and images of
// texts and sprites, one vertex stream in a few draws, drawn over the scene.
namespace sx {

namespace {
constexpr int kSpritePadding = 2;   // texels of repeated edge around each packed sprite
constexpr size_t kMaxAtlasSprite = 512;
}  // namespace

// Uploads the texture on first use and caches the GL name by the Texture's address. A later change
// to its pixels is not sent, and the address must stay valid and unshared for as long as the entry
// exists.
unsigned Renderer::ownTexture(const Texture* t) {
  auto it = ownTextures_.find(t);
  if (it != ownTextures_.end()) return it->second;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Rows are packed without padding, so the alignment is set to 1 whatever an earlier upload left
  // behind.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->smooth ? GL_LINEAR : GL_NEAREST);
  ownTextures_.emplace(t, id);
  return id;
}

// The result is cached by name, failures included: a sprite that cannot load is logged once and
// afterwards yields a ref with no texture set.
SpriteRef Renderer::sprite(const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second.ref;
  SpriteEntry e;
  std::string err;
  e.texture = engine_.loadAsset<Texture>(name, &err);
  if (!e.texture) {
    engine_.log().warning("sprite \"" + name + "\" not drawn: " + err);
    return sprites_.emplace(name, e).first->second.ref;
  }
  const Texture& t = *e.texture;
  // The ref points into the texture that the same entry holds, so the two have to stay together.
  e.ref.texture = &t;
  e.ref.findPlainCells();
  // Shelves of sprites, each with its edge texels repeated around it so that filtering never
  // reaches a neighbour.
  int w = t.width + 2 * kSpritePadding, h = t.height + 2 * kSpritePadding;
  // The row is full, so a new shelf opens below the tallest sprite of this one.
  if (shelfX_ + w > kUIAtlasSize) {
    shelfX_ = 0;
    shelfY_ += shelfHeight_;
    shelfHeight_ = 0;
  }
  // A side above 512 texels, or no height left in the atlas, sends the sprite to its own texture;
  // uv then keeps its default and no shelf space is taken.
  if (size_t(t.width) > kMaxAtlasSprite || size_t(t.height) > kMaxAtlasSprite || shelfY_ + h > kUIAtlasSize) {
    e.ref.own = true;
  } else {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Clamping repeats the edge texels. For a sprite 30 texels wide, w is 34: x 0 to 2 read
        // column 0, x 3 reads column 1, and x 31 to 33 read column 29.
        int sx = std::clamp(x - kSpritePadding, 0, t.width - 1), sy = std::clamp(y - kSpritePadding, 0, t.height - 1);
        std::copy_n(&t.pixels[(size_t(sy) * size_t(t.width) + size_t(sx)) * 4], 4, &px[(size_t(y) * size_t(w) + size_t(x)) * 4]);
      }
    glBindTexture(GL_TEXTURE_2D, uiAtlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    float inv = 1.0f / float(kUIAtlasSize);
    // The rectangle leaves out the padding, so it starts two texels inside the packed block and
    // spans the sprite's true size.
    e.ref.uv = {float(shelfX_ + kSpritePadding) * inv, float(shelfY_ + kSpritePadding) * inv, float(t.width) * inv, float(t.height) * inv};
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
  }
  return sprites_.emplace(name, e).first->second.ref;
}

// Gathers what the canvases need to show buttons as pressed and the text field as focused. A
// button held by both the mouse and a finger is listed twice.
UIState Renderer::uiState() {
  UIState s;
  UISystem& ui = UISystem::of(engine_);
  const Input& in = engine_.input();
  if (in.getMouseButton(0))
    if (Button* b = ui.hitTest(in.mousePosition())) s.pressed.push_back(b);
  for (int i = 0; i < in.touchCount(); ++i) {
    Touch t = in.getTouch(i);
    // A finger that has lifted no longer holds a button down, even though its touch is still
    // reported.
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    if (Button* b = ui.hitTest(t.position)) s.pressed.push_back(b);
  }
  if (const WidgetInput* w = engine_.module<WidgetInput>()) {
    s.focused = w->focused();
    s.caretVisible = w->caretVisible();
  }
  return s;
}

void Renderer::uiPass(int width, int height) {
  ui_.clear();
  Vector2 fb{float(width), float(height)};
  // The image cache has to start its frame before canvases are added, since they draw through it
  // and may queue uploads.
  uiImages_.beginFrame(fb);
  canvasDraw_.useImages(&uiImages_);
  CanvasMapping mapping = CanvasMapping::forTarget(fb);
  canvasDraw_.addCanvases(UISystem::of(engine_), mapping, uiState(), ui_);
  CanvasPainter painter(canvasDraw_, mapping, ui_);
  for (const Overlay& o : overlays_) o(painter);
  canvasDraw_.addDrawList(engine_.gui(), fb, ui_);
  // Images made this frame are sent even when nothing shows: they are drawn from later.
  if (ui_.vertices.empty() && uiImages_.uploads().empty()) return;

  glActiveTexture(GL_TEXTURE0);
  // Binding is repeated here because sprite() and ownTexture() leave whichever texture they last
  // touched bound.
  glBindTexture(GL_TEXTURE_2D, uiAtlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  int from = 0, to = 0;
  // A new generation means the whole font atlas is sent; otherwise just the rows from `from` up
  // to, not including, `to`. Both start at 0, so an untouched range sends nothing.
  if (font_.generation() != fontGeneration_) {
    to = Font::kAtlasSize;
    fontGeneration_ = font_.generation();
  } else {
    font_.dirty(from, to);
  }
  if (to > from) {
    // Coverage becomes alpha over white.
    const uint8_t* src = font_.atlasPixels() + size_t(from) * Font::kAtlasSize;
    // The buffer is a member, so its memory is reused from frame to frame.
    std::vector<uint8_t>& rows = fontRows_;
    rows.resize(size_t(to - from) * Font::kAtlasSize * 4);
    for (size_t i = 0; i < size_t(to - from) * Font::kAtlasSize; ++i) {
      rows[i * 4 + 0] = rows[i * 4 + 1] = rows[i * 4 + 2] = 255;
      rows[i * 4 + 3] = src[i];
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, from, Font::kAtlasSize, to - from, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  }
  // Cleared after the upload. The early return above skips this, which leaves the changed rows
  // marked for a later frame.
  font_.clearDirty();
  for (const UIImages::Upload& u : uiImages_.uploads())
    glTexSubImage2D(GL_TEXTURE_2D, 0, u.x, u.y, u.width, u.height, GL_RGBA, GL_UNSIGNED_BYTE, uiImages_.uploadPixels() + u.offset);
  uiImages_.clearUploads();

  uiBatcher_.batch(ui_, fb, uiDrawn_);
  if (uiDrawn_.vertices.empty()) return;

  // Plain colour and exact texels have programs of their own, built when first wanted. Plain
  // vertices address the atlas's solid texel, and exact ones texel centres, so the filtered
  // program draws them the same where those are missing.
  if (!uiProgramsTried_) {
    // Set before building, so a failure is not retried and logged every frame. If the plain
    // program fails the exact one is not attempted, and both fall back to uiProgram_.
    uiProgramsTried_ = true;
    std::string e;
    if (!uiPlain_.build("ui plain", shaders::uiVertex, std::string("#define SX_UI_PLAIN\n") + shaders::uiFragment, e) ||
        !uiExact_.build("ui exact", shaders::uiVertex, std::string("#define SX_UI_EXACT\n") + shaders::uiFragment, e))
      engine_.log().warning(e + "; the UI is drawn through the filtered program");
  }
  const ShaderProgram* plain = uiPlain_.id() ? &uiPlain_ : &uiProgram_;
  const ShaderProgram* programs[] = {&uiProgram_, plain, uiExact_.id() ? &uiExact_ : &uiProgram_, plain};  // by UIShading

  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that drawing over an opaque target keeps it opaque: source 0.5
  // over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The fourth entry repeats the second, so three cover them all. The last one stays in use, which
  // is why `current` starts as programs[2] below.
  for (const ShaderProgram* p : {programs[0], programs[1], programs[2]}) {
    p->use();
    glUniform2f(p->uniform("uScreen"), fb.x, fb.y);
    glUniform1i(p->uniform("uAtlas"), 0);
    glUniform1f(p->uniform("uFontScale"), float(Font::kAtlasSize) / float(kUIAtlasSize));
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  // A menu that did not change is not sent again.
  const std::vector<UIVertex>& v = uiDrawn_.vertices;
  // Sizes are compared first so that memcmp reads equal lengths. This relies on uiSent_ matching
  // the buffer: other code that writes uiVbo_ must also reset uiSent_.
  if (v.size() != uiSent_.size() || std::memcmp(v.data(), uiSent_.data(), v.size() * sizeof(UIVertex)) != 0) {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(UIVertex)), v.data(), GL_STREAM_DRAW);
    uiSent_ = v;
  }
  // UI vertices feed locations 0 to 3; the mesh shaders read 4 and 5, so those arrays are switched
  // off here.
  for (GLuint a = 4; a <= 5; ++a) glDisableVertexAttribArray(a);
  setAttrib(0, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), offsetof(UIVertex, x));
  setAttrib(1, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), offsetof(UIVertex, u));
  setAttrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UIVertex), offsetof(UIVertex, color));
  setAttrib(3, 1, GL_FLOAT, GL_FALSE, sizeof(UIVertex), offsetof(UIVertex, mode));
  const ShaderProgram* current = programs[2];
  bool blending = true;
  for (const UIDraw& d : uiDrawn_.draws) {
    const ShaderProgram* p = programs[size_t(d.shading)];
    if (p != current) {
      p->use();
      current = p;
    }
    // The plain program reads no texels and needs no binding. When it has fallen back to
    // uiProgram_ the first test matches and a texture is bound.
    if (p == &uiProgram_ || p == &uiExact_) glBindTexture(GL_TEXTURE_2D, d.texture ? ownTexture(d.texture) : uiAtlas_);
    // Blending changes only when the wanted state differs from the current one, so a run of opaque
    // draws switches it once.
    if (blending != (d.shading != UIShading::Opaque)) {
      blending = !blending;
      blending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    }
    glDrawArrays(GL_TRIANGLES, GLint(d.first), GLsizei(d.count));
    ++stats_.uiDrawCalls;
  }
  // The whole counter is added, so it must be zero when the pass begins.
  stats_.drawCalls += stats_.uiDrawCalls;
  glDisable(GL_BLEND);
}

}  // namespace sx
