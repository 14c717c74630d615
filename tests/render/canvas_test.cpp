// What the canvases and the immediate-mode GUI turn into, without a GPU: rectangles mapped
// from canvas units to a window's pixels, the looks of controls, fills and text layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "engine/gui/DrawList.h"
#include "engine/render/CanvasDraw.h"
#include "engine/render/Font.h"
#include "engine/ui/UI.h"

namespace sx {
namespace {

// The checks are not fatal, so one failure shows every side that is off. A hundredth of a pixel
// allows for float rounding in the mapping.
void expectRect(Rect got, Rect want) {
  EXPECT_NEAR(got.x, want.x, 0.01f);
  EXPECT_NEAR(got.y, want.y, 0.01f);
  EXPECT_NEAR(got.width, want.width, 0.01f);
  EXPECT_NEAR(got.height, want.height, 0.01f);
}

struct Anchored {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, position, size;
  Vector2 window;
  Rect pixels;  // origin top-left
};
// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// bytes of the struct.
void PrintTo(const Anchored& c, std::ostream* os) { *os << c.name; }

class CanvasMappingTest : public ::testing::TestWithParam<Anchored> {};

// The canvas keeps 720 units of height; the width follows the window, so anchored rectangles
// keep their distance from the edges they are anchored to.
TEST_P(CanvasMappingTest, PlacesAnchoredRectanglesInWindowPixels) {
  const Anchored& c = GetParam();
  Engine engine;
  UISystem& ui = engine.addModule<UISystem>(engine);
  // Must come before worldRect() is read below, because the canvas takes its width in units from
  // the window: 1600 x 720 gives 1600 units, while 1920 x 1080 gives 1280.
  ui.setWindowSize(c.window);
  GameObject* canvas = engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  auto* rt = engine.createObject("R", canvas->transform())->addComponent<RectTransform>();
  rt->setAnchors(c.anchorMin, c.anchorMax);
  rt->pivot = c.pivot;
  rt->anchoredPosition = c.position;
  rt->sizeDelta = c.size;
  // worldRect() counts units up from the bottom-left and the expected pixels count down from the
  // top-left, so the mapping both scales and turns y over.
  expectRect(CanvasMapping::forTarget(c.window).toPixels(rt->worldRect()), c.pixels);
}

// Each array holds anchorMin, anchorMax, pivot, position and size, in the order the macro below
// picks them by index.
constexpr Vector2 kCorner[] = {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 80}};
// The anchors span the full width, so a size of -40 means 40 units less than the canvas: 1600 - 40
// = 1560 on the wide window.
constexpr Vector2 kTopBar[] = {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 60}};
constexpr Vector2 kCentre[] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}};
// Braces do not shield commas from the preprocessor, so Rect{20, 0, 1240, 60} arrives as four
// arguments and __VA_ARGS__ joins them again. The windows are written with parentheses, which do
// shield their comma.
#define SX_ANCHORED(name, a, window, ...) Anchored{name, a[0], a[1], a[2], a[3], a[4], window, __VA_ARGS__}
// Take CornerAtFullHd: the scale is 1080 / 720 = 1.5, so 200 x 80 units become 300 x 120 pixels
// and the 20-unit margins become 30. The left edge is then 1920 - 30 - 300 = 1590 and the top 1080
// - 30 - 120 = 930.
INSTANTIATE_TEST_SUITE_P(
    Windows, CanvasMappingTest,
    ::testing::Values(SX_ANCHORED("CornerAtReference", kCorner, Vector2(1280, 720), Rect{1060, 620, 200, 80}),
                      SX_ANCHORED("CornerAtFullHd", kCorner, Vector2(1920, 1080), Rect{1590, 930, 300, 120}),
                      SX_ANCHORED("CornerOnAWideWindow", kCorner, Vector2(1600, 720), Rect{1380, 620, 200, 80}),
                      SX_ANCHORED("CornerOnANarrowWindow", kCorner, Vector2(960, 720), Rect{740, 620, 200, 80}),
                      SX_ANCHORED("TopBarAtReference", kTopBar, Vector2(1280, 720), Rect{20, 0, 1240, 60}),
                      SX_ANCHORED("TopBarAtFullHd", kTopBar, Vector2(1920, 1080), Rect{30, 0, 1860, 90}),
                      SX_ANCHORED("TopBarOnAWideWindow", kTopBar, Vector2(1600, 720), Rect{20, 0, 1560, 60}),
                      SX_ANCHORED("CentreAtFullHd", kCentre, Vector2(1920, 1080), Rect{810, 465, 300, 150}),
                      SX_ANCHORED("CentreOnAWideWindow", kCentre, Vector2(1600, 720), Rect{700, 310, 200, 100})),
    [](const ::testing::TestParamInfo<Anchored>& info) { return std::string(info.param.name); });

// A canvas at the reference size, drawn into a 1280 x 720 mesh.
class CanvasDrawTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(font.load(Font::kDefaultPath, error)) << error;
    ui = &engine.addModule<UISystem>(engine);
    GameObject* c = engine.createObject("Canvas");
    c->addComponent<Canvas>();
    canvas = c->transform();
  }
  // With both anchors and the pivot at the parent's bottom-left corner, the position is the
  // rectangle's own bottom-left corner and sizeDelta its full size. Leaving out the parent puts
  // the element directly on the canvas.
  GameObject* element(const std::string& name, Rect canvasRect, Transform* parent = nullptr) {
    GameObject* go = engine.createObject(name, parent ? parent : canvas);
    auto* rt = go->addComponent<RectTransform>();
    rt->setAnchors({0, 0}, {0, 0});
    rt->pivot = {0, 0};
    rt->anchoredPosition = {canvasRect.x, canvasRect.y};
    rt->sizeDelta = {canvasRect.width, canvasRect.height};
    return go;
  }
  UIMesh draw(const UIState& state = {}) {
    UIMesh mesh;
    // A new CanvasDraw without images for each call, and a lookup that finds no texture: each mesh
    // depends on the scene and the given state alone, not on earlier calls.
    CanvasDraw d(font, [](const std::string&) { return SpriteRef{}; });
    d.addCanvases(*ui, CanvasMapping::forTarget({1280, 720}), state, mesh);
    return mesh;
  }
  static Color colorOf(const UIVertex& v) { return {v.color[0] / 255.0f, v.color[1] / 255.0f, v.color[2] / 255.0f, v.color[3] / 255.0f}; }

  Engine engine;
  UISystem* ui = nullptr;
  Transform* canvas = nullptr;
  Font font;
};

TEST_F(CanvasDrawTest, AButtonLooksNormalPressedOrDisabled) {
  GameObject* go = element("Button", {100, 100, 200, 60});
  const Color c{0.2f, 0.6f, 1.0f, 1};
  go->addComponent<Image>()->color = c;
  auto* button = go->addComponent<Button>();
  // Pressed and disabled darken the colour by the same factor, 0.6 becoming 0.468 in green; only
  // the halved alpha tells them apart.
  struct Case {
    const char* name;
    bool pressed, interactable;
    Color want;
  } cases[] = {
      {"normal", false, true, c},
      {"pressed", true, true, {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, 1}},
      {"disabled", false, false, {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, 0.5f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Set in each pass because the button is shared by the cases. Being pressed is not kept on the
    // button here but handed over in the UIState.
    button->interactable = k.interactable;
    UIState state;
    if (k.pressed) state.pressed.push_back(button);
    UIMesh mesh = draw(state);
    // One quad as two triangles of three vertices, with no index buffer. The tests below count
    // quads as six vertices in the same way.
    ASSERT_EQ(mesh.vertices.size(), 6u);
    ASSERT_EQ(mesh.draws.size(), 1u);
    EXPECT_EQ(mesh.draws[0].shading, k.want.a < 1 ? UIShading::Plain : UIShading::Opaque);  // only what hides all under it skips blending
    Color got = colorOf(mesh.vertices[0]);
    EXPECT_NEAR(got.r, k.want.r, 0.01f);
    EXPECT_NEAR(got.g, k.want.g, 0.01f);
    EXPECT_NEAR(got.b, k.want.b, 0.01f);
    EXPECT_NEAR(got.a, k.want.a, 0.01f);
  }
}

// Area of what a filled image covers, in pixels, and how far right it reaches.
struct Covered {
  // minY starts far below any screen so that the first vertex replaces it; an empty mesh keeps
  // area 0 and minY 1e9.
  float area = 0, maxX = 0, minY = 1e9f;
};
Covered covered(const UIMesh& mesh) {
  Covered c;
  for (size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
    const UIVertex &a = mesh.vertices[i], &b = mesh.vertices[i + 1], &d = mesh.vertices[i + 2];
    // Half the cross product of two edges is the triangle's area, and fabs makes the winding
    // irrelevant. Triangles that overlapped would be counted twice, so the area check also catches
    // a fill that covers a place more than once.
    c.area += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  for (const UIVertex& v : mesh.vertices) {
    c.maxX = std::max(c.maxX, v.x);
    c.minY = std::min(c.minY, v.y);
  }
  return c;
}

TEST_F(CanvasDrawTest, FilledImagesCoverTheirShareFromWhereTheFillStarts) {
  // 200 x 100 units from (100, 100): pixels x 100..300, y 520..620 (top-left origin).
  Image* img = element("Bar", {100, 100, 200, 100})->addComponent<Image>();
  // The horizontal quarter ends at 100 + 200 / 4 = 150, and the vertical one rises 25 pixels from
  // 620 to 595. The radial fills turn about the centre at (200, 570), so a quarter reaches no
  // further right or up than that point.
  struct Case {
    FillMethod method;
    float amount;
    float maxX, minY;  // furthest right and highest reached
  } cases[] = {
      {FillMethod::Horizontal, 0.25f, 150, 520},  // from the left
      {FillMethod::Vertical, 0.25f, 300, 595},    // from the bottom
      {FillMethod::Radial360, 0.25f, 200, 570},   // clockwise from the bottom: the lower-left quarter
      {FillMethod::Radial360, 0.5f, 200, 520},    // the left half
      {FillMethod::Radial360, 0.75f, 300, 520},  // by angle, so whole quarters are whole quarters of the area
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(int(k.method)) + " " + std::to_string(k.amount));
    img->fillMethod = k.method;
    img->setFillAmount(k.amount);
    Covered c = covered(draw());
    // The expected areas are 5000, 10000 and 15000 of 20000 square pixels, so one pixel of slack
    // only absorbs rounding.
    EXPECT_NEAR(c.area, 200 * 100 * k.amount, 1.0f);
    EXPECT_NEAR(c.maxX, k.maxX, 0.01f);
    EXPECT_NEAR(c.minY, k.minY, 0.01f);
  }
}

TEST_F(CanvasDrawTest, TextWrapsInsideItsRectangleAndAlignsToItsEdges) {
  Text* text = element("Label", {100, 100, 300, 200})->addComponent<Text>();
  text->text = "Smash the city before the army arrives at dawn";
  text->fontSize = 32;
  text->color = Color::white();
  // Pixels: x 100..400, y 420..620.
  for (TextAnchor a : {TextAnchor::UpperLeft, TextAnchor::MiddleRight}) {
    SCOPED_TRACE(int(a));
    text->alignment = a;
    UIMesh mesh = draw();
    ASSERT_FALSE(mesh.vertices.empty());
    std::set<int> lines;
    // Each bound starts beyond its opposite end, so the first vertex sets all four. They enclose
    // the glyph quads, not the text's rectangle.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const UIVertex& v : mesh.vertices) {
      left = std::min(left, v.x);
      right = std::max(right, v.x);
      top = std::min(top, v.y);
      bottom = std::max(bottom, v.y);
    }
    // Takes the first corner of each glyph's quad and sorts it into bands of 16 pixels: corners at
    // y 424 and 456 give bands 27 and 29. Two different bands are the least that wrapped text must
    // show.
    for (size_t i = 0; i < mesh.vertices.size(); i += 6) lines.insert(int(mesh.vertices[i].y + 8) / 16);
    EXPECT_GE(lines.size(), 2u);  // wrapped
    EXPECT_GE(left, 100 - 1);
    EXPECT_LE(right, 400 + 1);
    // Each alignment is checked only at the edges it should touch. The gaps allowed, 5 pixels at
    // the side and 12 at the top, leave room for the space around a glyph inside its line.
    if (a == TextAnchor::UpperLeft) {
      EXPECT_LT(left, 100 + 5);
      EXPECT_LT(top, 420 + 12);
    } else {
      EXPECT_GT(right, 400 - 5);
      // The rectangle's middle is (420 + 620) / 2 = 520; the tolerance is wide because the glyph
      // quads rarely fill their lines evenly.
      EXPECT_NEAR((top + bottom) * 0.5f, 520, 20);
    }
  }
}

TEST_F(CanvasDrawTest, Utf8TextGivesOneGlyphPerCharacter) {
  Text* text = element("Label", {0, 0, 600, 100})->addComponent<Text>();
  text->text = "Größe €5 — ok";
  UIMesh mesh = draw();
  // Going by bytes instead of characters would give more quads: in UTF-8 the text has 19 bytes, 16
  // of them not spaces.
  EXPECT_EQ(mesh.vertices.size(), 10u * 6);  // 13 characters, 3 of them spaces
}

TEST_F(CanvasDrawTest, HiddenThingsAreNotDrawn) {
  GameObject* panel = element("Panel", {0, 0, 100, 100});
  panel->addComponent<Image>();
  GameObject* inner = element("Inner", {10, 10, 50, 50}, panel->transform());
  inner->addComponent<Image>();
  EXPECT_EQ(draw().vertices.size(), 12u);
  inner->getComponent<Image>()->setEnabled(false);
  EXPECT_EQ(draw().vertices.size(), 6u);
  panel->setActive(false);
  EXPECT_EQ(draw().vertices.size(), 0u);
  // Switched on again so that the panel could be drawn, which leaves the disabled canvas as the
  // only cause of the last empty mesh.
  panel->setActive(true);
  canvas->gameObject()->getComponent<Canvas>()->setEnabled(false);
  EXPECT_EQ(draw().vertices.size(), 0u);
}

TEST_F(CanvasDrawTest, TheGuiDrawListStretchesItsReferenceScreenToTheWindow) {
  DrawList list;
  list.box({1180, 620, 100, 100});
  UIMesh mesh;
  CanvasDraw d(font, [](const std::string&) { return SpriteRef{}; });
  // The list counts from the top-left on a 1280 x 720 screen, so a 640 x 360 target halves each
  // coordinate without turning y over: the corner (1180, 620) goes to (590, 310), and (1280, 720)
  // to (640, 360).
  d.addDrawList(list, {640, 360}, mesh);
  ASSERT_EQ(mesh.vertices.size(), 6u);
  EXPECT_FLOAT_EQ(mesh.vertices[0].x, 590);
  EXPECT_FLOAT_EQ(mesh.vertices[0].y, 310);
  EXPECT_FLOAT_EQ(mesh.vertices[2].x, 640);
  EXPECT_FLOAT_EQ(mesh.vertices[2].y, 360);
}

// ---- batching --------------------------------------------------------------------------------

// Elements in painter's order, each a rectangle of one kind: the batcher may gather them into
// fewer draws, but of every two that overlap the later must still be drawn later.
struct Painted {
  Rect px;
  UIShading shading;
  int texture = 0;  // 0: the atlas, else one of two textures of their own
};
struct BatchCase {
  const char* name;
  std::vector<Painted> elements;
  size_t draws;        // as few as their order allows
  size_t dropped = 0;  // wholly off the 200 x 100 screen
};
void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class UIBatcherTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(UIBatcherTest, GathersElementsOfAKindAndKeepsWhatOverlapsInOrder) {
  const BatchCase& c = GetParam();
  // Only the addresses of these two matter, as identities for the batcher to tell apart; they hold
  // no pixels. A null pointer stands for the atlas.
  static const Texture own[2];
  auto textureOf = [](const Painted& e) { return e.texture ? &own[e.texture - 1] : nullptr; };
  UIMesh painted;
  for (size_t i = 0; i < c.elements.size(); ++i) {
    const Rect& r = c.elements[i].px;
    painted.draws.push_back({textureOf(c.elements[i]), uint32_t(painted.vertices.size()), 6, c.elements[i].shading});
    // Two triangles for each rectangle, with the element's number in the first texture coordinate.
    // The batcher may move vertices but should not change them, so the number shows afterwards
    // where each element went.
    for (Vector2 p : {Vector2{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}})
      painted.vertices.push_back({p.x, p.y, float(i), 0, {255, 255, 255, 255}, 0});
  }
  UIBatcher batcher;
  UIMesh out;
  batcher.batch(painted, {200, 100}, out);
  EXPECT_EQ(out.draws.size(), c.draws);
  // Where each element went (its vertices carry its number): whole, once, in a draw of its kind.
  std::vector<int> at(c.elements.size(), -1);
  // Walks the output one quad at a time and notes the offset at which each element landed. An
  // element still at -1 afterwards was not drawn, and their number must match the case's dropped
  // count.
  for (const UIDraw& d : out.draws)
    for (uint32_t v = d.first; v < d.first + d.count; v += 6) {
      size_t i = size_t(out.vertices[v].u);
      ASSERT_LT(i, at.size());
      EXPECT_EQ(at[i], -1) << i << " drawn twice";
      at[i] = int(v);
      EXPECT_EQ(d.shading, c.elements[i].shading);
      EXPECT_EQ(d.texture, textureOf(c.elements[i]));
      for (uint32_t k = 1; k < 6; ++k) EXPECT_EQ(out.vertices[v + k].u, float(i));
    }
  EXPECT_EQ(size_t(std::count(at.begin(), at.end(), -1)), c.dropped);
  // Strict comparisons, so rectangles that only share an edge do not overlap and may be drawn in
  // either order.
  auto overlap = [](Rect a, Rect b) { return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax(); };
  for (size_t i = 0; i < at.size(); ++i)
    for (size_t j = i + 1; j < at.size(); ++j)
      if (at[i] >= 0 && at[j] >= 0 && overlap(c.elements[i].px, c.elements[j].px)) {
        // Offsets into the output vertices stand for drawing order, both inside one draw and
        // between draws laid out one after another.
        EXPECT_LT(at[i], at[j]) << i << " must stay under " << j;
      }
}

constexpr UIShading P = UIShading::Plain, F = UIShading::Filtered, E = UIShading::Exact;
// Buttons side by side: a plain centre, a border and a label over both.
std::vector<Painted> buttons(int n, float y = 10) {
  std::vector<Painted> v;
  for (int k = 0; k < n; ++k) {
    float x = 5 + 65 * float(k);
    v.push_back({{x + 5, y + 5, 50, 30}, P});
    v.push_back({{x, y, 60, 40}, E});
    v.push_back({{x + 10, y + 15, 40, 10}, E});
  }
  return v;
}
std::vector<Painted> panelUnder(std::vector<Painted> v) {
  // The panel must be first in painter's order, as it lies under everything. Being plain, it can
  // open the same draw as the button centres, so the count stays at 2.
  v.insert(v.begin(), Painted{{0, 0, 200, 100}, P});
  return v;
}
// In the stack each rectangle overlaps the one before, so nothing can be gathered. In
// OnlyWhatItDoesNotOverlapIsPassed, the last plain one must follow the first filtered one and the
// third must follow the second; one draw for both plain ones between the two filtered ones
// satisfies this in 3. The off-screen case drops a rectangle left of the screen, one starting
// exactly at its right edge and one of zero width.
INSTANTIATE_TEST_SUITE_P(
    Cases, UIBatcherTest,
    ::testing::Values(BatchCase{"ButtonsSideBySide", buttons(3), 2},
                      BatchCase{"ButtonsOnAPanel", panelUnder(buttons(3)), 2},
                      BatchCase{"AStackOfAlternatingKinds",
                                {{{20, 20, 50, 50}, P}, {{30, 30, 50, 50}, F}, {{40, 20, 50, 50}, P}, {{50, 30, 50, 50}, F}}, 4},
                      BatchCase{"OnlyWhatItDoesNotOverlapIsPassed",
                                {{{0, 0, 30, 30}, F}, {{100, 0, 30, 30}, P}, {{100, 0, 30, 30}, F}, {{0, 0, 30, 30}, P}}, 3},
                      BatchCase{"TouchingEdgesShareNoPixel", {{{0, 0, 50, 50}, P}, {{50, 0, 50, 50}, F}, {{100, 0, 50, 50}, P}}, 2},
                      BatchCase{"TexturesOfTheirOwnAreKindsOfTheirOwn",
                                {{{0, 0, 20, 20}, F, 1}, {{30, 0, 20, 20}, F, 2}, {{60, 0, 20, 20}, F, 1}}, 2},
                      BatchCase{"WhatLiesOffScreenIsNotDrawn",
                                {{{-50, 0, 40, 20}, P}, {{200, 0, 20, 20}, P}, {{10, 10, 20, 20}, P}, {{10, 10, 0, 20}, F}}, 1, 3}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

// ---- plain cells of sprites ---------------------------------------------------------------------

// A sprite of 12 x 12 texels, borders of 4, in `fill`, with some texels `other`.
Texture sprite12(bool sliced, std::function<bool(int x, int y)> other) {
  Texture t;
  t.width = t.height = 12;
  if (sliced) t.border = {4, 4, 4, 4};
  t.pixels.resize(12 * 12 * 4);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      // The other texels differ in alpha as well as colour, so a cell containing one cannot pass
      // as plain by either measure.
      std::array<uint8_t, 4> c = other(x, y) ? std::array<uint8_t, 4>{200, 10, 10, 128} : std::array<uint8_t, 4>{10, 20, 30, 255};
      std::copy(c.begin(), c.end(), &t.pixels[size_t(y * 12 + x) * 4]);
    }
  return t;
}

TEST(SpritePlainCells, AreTheCellsOfOneColourWhereverFilteringReads) {
  struct Case {
    const char* name;
    Texture texture;
    uint16_t cells;             // bit per cell, row by row from the top left
    std::array<int, 4> reach;   // of the centre's colour into the borders
  } cases[] = {
      {"UnslicedAndFlat", sprite12(false, [](int, int) { return false; }), 0x1, {0, 0, 0, 0}},
      {"UnslicedWithOneOtherTexel", sprite12(false, [](int x, int y) { return x == 11 && y == 0; }), 0x0, {0, 0, 0, 0}},
      {"SlicedAndFlat", sprite12(true, [](int, int) { return false; }), 0x1FF, {4, 4, 4, 4}},
      // An outline: the border's middles keep the centre's colour up to the texel before it,
      // which filtering reads.
      {"FramedByAnOutline", sprite12(true, [](int x, int y) { return x == 0 || y == 0 || x == 11 || y == 11; }), 0x010, {2, 2, 2, 2}},
      // Just left of the centre: filtering at the centre's left edge reads it.
      {"ADifferentTexelBesideTheCentre", sprite12(true, [](int x, int y) { return x == 3 && y == 5; }), 0x1E7, {0, 0, 0, 0}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteRef sp{&c.texture, {0, 0, 1, 1}, false};
    sp.findPlainCells();
    EXPECT_EQ(sp.plainCells, c.cells);
    // The first cell's colour is checked only where that cell is plain; otherwise there is no
    // single colour to expect.
    if (sp.plainCells & 1) {
      EXPECT_EQ(sp.cellColor[0], (std::array<uint8_t, 4>{10, 20, 30, 255}));
    }
    EXPECT_EQ(sp.reach, c.reach);
  }
}

// ---- images of texts and sprites ---------------------------------------------------------------

struct Frame {
  const char* text;
  Vector2 screen;
  UIShading shading;  // how the text is drawn
  bool uploads;       // an image is made
};

TEST_F(CanvasDrawTest, AnUnchangedTextIsDrawnFromOneImageFromItsSecondFrameOn) {
  Text* t = element("Label", {100.25f, 100.5f, 300, 60})->addComponent<Text>();
  t->fontSize = 22;
  t->color = Color::white();
  // Kept outside the loop, as is the CanvasDraw using it: the rule under test depends on what
  // earlier frames showed.
  UIImages images(1024, 0, 1024, 1024, 2048);
  CanvasDraw d(font, [](const std::string&) { return SpriteRef{}; });
  d.useImages(&images);
  // A text must show in two frames running before its image is made, so one that changes each
  // frame costs no upload. "Wave 1" gets its image in frame 2 and finds it again in frame 8
  // without another. A new screen size in frame 9 discards the images, and returning to the old
  // size in frame 10 does not bring them back.
  const Frame frames[] = {
      {"Wave 1", {1280, 720}, UIShading::Filtered, false}, {"Wave 1", {1280, 720}, UIShading::Exact, true},
      {"Wave 1", {1280, 720}, UIShading::Exact, false},    {"Wave 2", {1280, 720}, UIShading::Filtered, false},
      {"Wave 3", {1280, 720}, UIShading::Filtered, false}, {"Wave 2", {1280, 720}, UIShading::Filtered, false},  // not last frame
      {"Wave 2", {1280, 720}, UIShading::Exact, true},     {"Wave 1", {1280, 720}, UIShading::Exact, false},     // kept meanwhile
      {"Wave 1", {1920, 1080}, UIShading::Filtered, false}, {"Wave 1", {1280, 720}, UIShading::Filtered, false},
  };
  int n = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE("frame " + std::to_string(++n));
    t->text = f.text;
    images.beginFrame(f.screen);
    UIMesh mesh;
    // The mapping stays at 1280 x 720 even when the frame's screen differs, so only beginFrame()
    // learns of the change and has to cause the fallback to glyphs.
    d.addCanvases(*ui, CanvasMapping::forTarget({1280, 720}), {}, mesh);
    ASSERT_EQ(mesh.draws.size(), 1u);
    EXPECT_EQ(mesh.draws[0].shading, f.shading);
    EXPECT_EQ(mesh.vertices.size(), f.shading == UIShading::Exact ? 6u : 5u * 6);  // one quad, or one a letter
    EXPECT_EQ(!images.uploads().empty(), f.uploads);
  }
}

TEST_F(CanvasDrawTest, ASlicedSpriteIsDrawnFromAnImageOfItsBorderAroundItsPlainCentre) {
  // The outline leaves the centre as the only plain cell, so the panel splits into an opaque
  // centre and a border that has to be sampled.
  Texture framed = sprite12(true, [](int x, int y) { return x == 0 || y == 0 || x == 11 || y == 11; });
  SpriteRef ref{&framed, {0, 0, 1, 1}, true};
  // Must run before the lookup hands the sprite out, since the drawing relies on the plain cells
  // found here to separate the centre.
  ref.findPlainCells();
  element("Panel", {100, 100, 300, 200})->addComponent<Image>()->sprite = "framed";
  UIImages images(1024, 0, 1024, 1024, 2048);
  CanvasDraw d(font, [&](const std::string&) { return ref; });
  d.useImages(&images);
  for (int frame = 1; frame <= 3; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    images.beginFrame({1280, 720});
    UIMesh mesh;
    d.addCanvases(*ui, CanvasMapping::forTarget({1280, 720}), {}, mesh);
    ASSERT_EQ(mesh.draws.size(), 2u);
    EXPECT_EQ(mesh.draws[0].shading, UIShading::Opaque);  // an opaque colour on opaque texels
    EXPECT_EQ(mesh.draws[0].count, 6u);
    if (frame == 1) {
      EXPECT_EQ(mesh.draws[1].shading, UIShading::Filtered);
      EXPECT_EQ(mesh.draws[1].texture, &framed);
      EXPECT_EQ(mesh.draws[1].count, 8u * 6);  // the slices but the centre
    } else {
      EXPECT_EQ(mesh.draws[1].shading, UIShading::Exact);
      EXPECT_EQ(mesh.draws[1].texture, nullptr);
      EXPECT_EQ(mesh.draws[1].count, 4u * 6);  // above, below and beside the centre
    }
    // Together the plain centre and the border cover the panel once: 300 x 200 pixels.
    float area = 0;
    for (size_t i = 0; i < mesh.vertices.size(); i += 6)
      area += (mesh.vertices[i + 2].x - mesh.vertices[i].x) * (mesh.vertices[i + 2].y - mesh.vertices[i].y);
    EXPECT_NEAR(area, 300 * 200, 0.5f);
  }
}

// Glyph quads over the font's solid block: coverage 1 wherever they are.
PlacedGlyph solidGlyph(const Font& font, float x0, float y0, float x1, float y1) {
  // All four corners use the same texel, so the sampled coverage does not vary across the quad.
  Vector2 t = font.solidTexel();
  return {x0, y0, x1, y1, t.x, t.y, t.x, t.y};
}

TEST_F(CanvasDrawTest, ImagesKnowWhereGlyphsOverlapAndWhatCanNeverBeMade) {
  struct Case {
    const char* name;
    std::vector<std::array<float, 4>> glyphs;
    bool usable, overlapping;
  } cases[] = {
      {"SideBySide", {{10, 10, 20, 30}, {20, 10, 30, 30}}, true, false},
      {"OnePixelShared", {{10, 10, 21, 30}, {20, 10, 30, 30}}, true, true},
      {"WiderThanTheRegion", {{0, 0, 70, 10}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIImages images(0, 0, 64, 64, 2048);
    std::vector<PlacedGlyph> glyphs;
    for (const auto& g : c.glyphs) glyphs.push_back(solidGlyph(font, g[0], g[1], g[2], g[3]));
    bool makeNow = true;
    // Two frames in a row with the same text are needed before findText() asks for an image
    // through makeNow; until then it returns null.
    for (int frame = 0; frame < 2; ++frame) {
      images.beginFrame({1280, 720});
      EXPECT_EQ(images.findText(c.name, {0, 0, 100, 100}, 20, TextAnchor::UpperLeft, true, makeNow), nullptr);
    }
    ASSERT_TRUE(makeNow);
    // makeText() is given no text of its own: the image belongs to the findText() call just before
    // it. An image that cannot be made still returns an entry, marked unusable, and finding that
    // entry later is what prevents another attempt.
    const UIImages::Image* im = images.makeText({0, 0, 100, 100}, glyphs, font);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->usable, c.usable);
    EXPECT_EQ(im->overlapping, c.overlapping);
    // What cannot be made is not tried again.
    images.beginFrame({1280, 720});
    EXPECT_EQ(images.findText(c.name, {0, 0, 100, 100}, 20, TextAnchor::UpperLeft, true, makeNow), im);
  }
}

TEST_F(CanvasDrawTest, WhenTheImagesFillTheirRegionThoseNoLongerShowingMakeRoom) {
  // Room for one 30 x 10 image and its frame, not two.
  UIImages images(0, 0, 40, 20, 2048);
  std::vector<PlacedGlyph> glyphs{solidGlyph(font, 10, 10, 40, 20)};
  // Follows the order a drawing pass needs: use the image if there is one, make it if makeNow says
  // so, otherwise go without. Null means that frame has no image.
  auto show = [&](const char* text) {
    bool makeNow = false;
    const UIImages::Image* im = images.findText(text, {0, 0, 100, 100}, 20, TextAnchor::UpperLeft, true, makeNow);
    return im ? im : makeNow ? images.makeText({0, 0, 100, 100}, glyphs, font) : nullptr;
  };
  struct Step {
    const char* shows;
    // The second text is new in frame 3 and still gets no image in frame 4, while the first one
    // holds the region. By frame 5 the first has made room, and frame 6 finds the new image again.
    bool image;
  } steps[] = {{"first", false}, {"first", true}, {"second", false}, {"second", false}, {"second", true}, {"second", true}};
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("frame " + std::to_string(++n));
    images.beginFrame({1280, 720});
    EXPECT_EQ(show(s.shows) != nullptr, s.image);
  }
  // One image left means the first was really removed, not merely passed over.
  EXPECT_EQ(images.images(), 1u);
}

}  // namespace
}  // namespace sx
