// The canvas as drawn: plain shapes, sprites and texts keep their painter's order whichever
// draws they are gathered into, and a text or sliced sprite looks the same drawn from its
// glyphs and slices (its first frame) as from the image made of it (from its second).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/render/RenderFixture.h"

namespace sx::test {
namespace {

constexpr int W = 640, H = 360;  // half a pixel per canvas unit

GameObject* element(RenderedScene& s, Transform* parent, const char* name, Rect canvasRect) {
  GameObject* go = s.engine->createObject(name, parent);
  auto* rt = go->addComponent<RectTransform>();
  rt->setAnchors({0, 0}, {0, 0});
  rt->pivot = {0, 0};
  rt->anchoredPosition = {canvasRect.x, canvasRect.y};
  rt->sizeDelta = {canvasRect.width, canvasRect.height};
  return go;
}

Transform* addCanvas(RenderedScene& s) {
  GameObject* c = s.engine->createObject("Canvas");
  c->addComponent<Canvas>();
  return c->transform();
}

Image* plain(RenderedScene& s, Transform* canvas, const char* name, Rect r, Color c) {
  Image* img = element(s, canvas, name, r)->addComponent<Image>();
  img->color = c;
  return img;
}

Image* sprite(RenderedScene& s, Transform* canvas, const char* name, Rect r, Color c) {
  Image* img = plain(s, canvas, name, r, c);
  img->sprite = "ui_button";
  return img;
}

Text* label(RenderedScene& s, Transform* canvas, const char* name, Rect r, const char* text, int size, TextAnchor a, Color c) {
  Text* t = element(s, canvas, name, r)->addComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = a;
  t->color = c;
  return t;
}

Color over(Color src, Color dst) {
  return {src.r * src.a + dst.r * (1 - src.a), src.g * src.a + dst.g * (1 - src.a), src.b * src.a + dst.b * (1 - src.a), 1};
}

bool near(Pixel p, Color c, float tolerance = 2.5f / 255) {
  return std::fabs(p.r - c.r) <= tolerance && std::fabs(p.g - c.g) <= tolerance && std::fabs(p.b - c.b) <= tolerance;
}

bool drawsFromImages(const Renderer& r) {
  const UIMesh& m = r.uiMesh();
  return std::any_of(m.draws.begin(), m.draws.end(), [](const UIDraw& d) { return d.shading == UIShading::Exact; });
}

// Canvas units (origin bottom-left) to the pixel at that point.
Pixel at(const RenderedScene& s, float x, float y) { return s.at(int(x * 0.5f), int((720 - y) * 0.5f)); }

TEST(CanvasPixels, OverlappingPlainTexturedAndTextElementsKeepTheirOrder) {
  RenderedScene s(W, H);
  ASSERT_NE(s.renderer, nullptr);
  s.settings();
  Transform* c = addCanvas(s);
  const Color red{0.8f, 0.1f, 0.1f, 1}, green{0.2f, 0.8f, 0.3f, 1}, veil{0.1f, 0.2f, 0.9f, 0.5f}, yellow{1, 0.9f, 0.1f, 1};
  plain(s, c, "Back", {100, 100, 600, 400}, red);
  sprite(s, c, "Button", {150, 150, 400, 200}, green);
  plain(s, c, "Veil", {400, 120, 260, 240}, veil);
  label(s, c, "Label", {160, 160, 380, 180}, "WWWWWW", 80, TextAnchor::MiddleCenter, Color::white());
  plain(s, c, "Cover", {470, 200, 50, 100}, yellow);
  // Text as drawn from its glyphs, then from its image.
  for (int frame = 1; frame <= 3; ++frame) {
    s.frame();
    if (frame == 2) continue;
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(drawsFromImages(*s.renderer), frame == 3);
    EXPECT_TRUE(near(at(s, 120, 480), red));
    EXPECT_TRUE(near(at(s, 200, 330), green));                     // the button's centre
    EXPECT_TRUE(near(at(s, 420, 334), over(veil, green)));          // the veil over it
    EXPECT_TRUE(near(at(s, 600, 130), over(veil, red)));            // and over the back
    EXPECT_TRUE(near(at(s, 495, 250), yellow));                     // the cover hides all
    // The label's strokes: white over the veil, and none through the cover.
    int whiteOverVeil = 0, whiteInCover = 0, strokes = 0;
    for (float y = 170; y < 330; y += 2)
      for (float x = 160; x < 540; x += 2) {
        bool white = near(at(s, x, y), Color::white(), 0.02f);
        strokes += white;
        whiteOverVeil += white && x > 402 && x < 466 && y > 122;
        whiteInCover += white && x > 472 && x < 518 && y > 202 && y < 298;
      }
    EXPECT_GT(strokes, 100);
    EXPECT_GT(whiteOverVeil, 10);
    EXPECT_EQ(whiteInCover, 0);
  }
}

// Texts at sizes between the font's rasterised ones (at 1280 x 720 a size of 22 puts glyph
// edges on pixel centres, at 1366 x 768 others fall within the rasterizer's snapping of them),
// translucent and tinted, and sprites, at positions off the pixel grid.
void fillWithTextsAndSprites(RenderedScene& s) {
  Transform* c = addCanvas(s);
  plain(s, c, "Back", {0, 0, 1400, 720}, {0.15f, 0.2f, 0.3f, 1});
  sprite(s, c, "Wide", {60.5f, 560.25f, 300, 70}, {0.2f, 0.7f, 0.3f, 1});
  sprite(s, c, "Faint", {600.5f, 40.2f, 300, 130}, {1, 1, 1, 0.6f});
  sprite(s, c, "Small", {960, 600, 30, 24}, {0.3f, 0.9f, 0.4f, 1});
  label(s, c, "Ties", {60.5f, 560.25f, 300, 70}, "AVAWAY To Ty — ffi", 22, TextAnchor::MiddleCenter, {1, 1, 1, 0.5f});
  label(s, c, "Para", {600, 300, 300, 250}, "Smash the city before the army arrives at dawn. Größe €5 — ok? Mixed WAVE text over things.", 27,
        TextAnchor::UpperLeft, {1, 0.9f, 0.2f, 1});
  label(s, c, "Fade", {600.5f, 40.2f, 300, 130}, "Tomorrow", 37, TextAnchor::LowerRight, {0.1f, 0.1f, 0.1f, 0.55f});
  label(s, c, "Tiny", {60, 300, 200, 40}, "fine print 0123456789", 11, TextAnchor::MiddleLeft, {0.9f, 0.9f, 1, 0.8f});
}

TEST(CanvasPixels, ImagesOfTextsAndSpritesLookLikeTheirGlyphsAndSlices) {
  for (Vector2 size : {Vector2{1280, 720}, Vector2{1366, 768}}) {
    SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
    RenderedScene s(int(size.x), int(size.y));
    ASSERT_NE(s.renderer, nullptr);
    s.settings();
    fillWithTextsAndSprites(s);
    s.frame();
    std::vector<uint8_t> drawn = s.pixels;
    EXPECT_FALSE(drawsFromImages(*s.renderer));
    // Images are made a few a frame.
    auto filtered = [&] {
      const UIMesh& m = s.renderer->uiMesh();
      return std::any_of(m.draws.begin(), m.draws.end(), [](const UIDraw& d) { return d.shading == UIShading::Filtered; });
    };
    for (int frame = 2; frame <= 10 && (frame == 2 || filtered()); ++frame) s.frame();
    EXPECT_FALSE(filtered()) << "every text and sprite is drawn from an image";
    ASSERT_EQ(drawn.size(), s.pixels.size());
    int worst = 0;
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      int d = std::abs(int(drawn[i]) - int(s.pixels[i]));
      worst = std::max(worst, d);
      differing += d > 2;
    }
    // A driver whose shaders fuse multiply-adds (llvmpipe on arm64) moves the odd channel by
    // one step more.
    EXPECT_LE(worst, 4);
    EXPECT_LE(differing, 8u) << differing << " channels differ by more than 2";
  }
}

TEST(CanvasPixels, PlainAndExactDrawsWorkOnOpenGlEs3) {
  Engine engine;
  engine.addModule<UISystem>(engine);
  WindowOptions o;
  o.width = 320;
  o.height = 180;
  o.hidden = o.offscreen = true;
  o.gles = true;
  std::string error;
  auto window = Window::open(o, error);
  ASSERT_TRUE(window) << error;
  Renderer& r = engine.addModule<Renderer>(engine, std::move(window));
  ASSERT_TRUE(r.ok()) << r.error();
  GameObject* canvas = engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  GameObject* b = engine.createObject("Button", canvas->transform());
  auto* rt = b->addComponent<RectTransform>();
  rt->setAnchors({0, 0}, {1, 1});
  rt->sizeDelta = {-200, -200};
  b->addComponent<Image>()->sprite = "ui_button";
  b->getComponent<Image>()->color = {0.2f, 0.4f, 0.9f, 1};
  std::vector<uint8_t> first, px;
  int w = 0, h = 0;
  for (int frame = 1; frame <= 3; ++frame) {
    engine.step(1.0f / 60);
    ASSERT_TRUE(r.readPixels(px, w, h));
    if (frame == 1) first = px;
  }
  EXPECT_TRUE(drawsFromImages(r));
  EXPECT_FALSE(engine.log().contains("drawn through the filtered program"));
  const uint8_t* centre = &px[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4];
  EXPECT_NEAR(centre[0], 51, 1);
  EXPECT_NEAR(centre[2], 230, 1);
  ASSERT_EQ(first.size(), px.size());
  int worst = 0;
  for (size_t i = 0; i < px.size(); ++i) worst = std::max(worst, std::abs(int(first[i]) - int(px[i])));
  EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace sx::test
