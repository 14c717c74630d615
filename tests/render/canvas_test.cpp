// What the canvases and the immediate-mode GUI turn into, without a GPU: rectangles mapped
// from canvas units to a window's pixels, the looks of controls, fills and text layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/gui/DrawList.h"
#include "engine/render/CanvasDraw.h"
#include "engine/render/Font.h"
#include "engine/ui/UI.h"

namespace sx {
namespace {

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
void PrintTo(const Anchored& c, std::ostream* os) { *os << c.name; }

class CanvasMappingTest : public ::testing::TestWithParam<Anchored> {};

// The canvas keeps 720 units of height; the width follows the window, so anchored rectangles
// keep their distance from the edges they are anchored to.
TEST_P(CanvasMappingTest, PlacesAnchoredRectanglesInWindowPixels) {
  const Anchored& c = GetParam();
  Engine engine;
  UISystem& ui = engine.addModule<UISystem>(engine);
  ui.setWindowSize(c.window);
  GameObject* canvas = engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  auto* rt = engine.createObject("R", canvas->transform())->addComponent<RectTransform>();
  rt->setAnchors(c.anchorMin, c.anchorMax);
  rt->pivot = c.pivot;
  rt->anchoredPosition = c.position;
  rt->sizeDelta = c.size;
  expectRect(CanvasMapping::forTarget(c.window).toPixels(rt->worldRect()), c.pixels);
}

constexpr Vector2 kCorner[] = {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 80}};
constexpr Vector2 kTopBar[] = {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 60}};
constexpr Vector2 kCentre[] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}};
#define SX_ANCHORED(name, a, window, ...) Anchored{name, a[0], a[1], a[2], a[3], a[4], window, __VA_ARGS__}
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
    button->interactable = k.interactable;
    UIState state;
    if (k.pressed) state.pressed.push_back(button);
    UIMesh mesh = draw(state);
    ASSERT_EQ(mesh.vertices.size(), 6u);
    Color got = colorOf(mesh.vertices[0]);
    EXPECT_NEAR(got.r, k.want.r, 0.01f);
    EXPECT_NEAR(got.g, k.want.g, 0.01f);
    EXPECT_NEAR(got.b, k.want.b, 0.01f);
    EXPECT_NEAR(got.a, k.want.a, 0.01f);
  }
}

// Area of what a filled image covers, in pixels, and how far right it reaches.
struct Covered {
  float area = 0, maxX = 0, minY = 1e9f;
};
Covered covered(const UIMesh& mesh) {
  Covered c;
  for (size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
    const UIVertex &a = mesh.vertices[i], &b = mesh.vertices[i + 1], &d = mesh.vertices[i + 2];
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
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const UIVertex& v : mesh.vertices) {
      left = std::min(left, v.x);
      right = std::max(right, v.x);
      top = std::min(top, v.y);
      bottom = std::max(bottom, v.y);
    }
    for (size_t i = 0; i < mesh.vertices.size(); i += 6) lines.insert(int(mesh.vertices[i].y + 8) / 16);
    EXPECT_GE(lines.size(), 2u);  // wrapped
    EXPECT_GE(left, 100 - 1);
    EXPECT_LE(right, 400 + 1);
    if (a == TextAnchor::UpperLeft) {
      EXPECT_LT(left, 100 + 5);
      EXPECT_LT(top, 420 + 12);
    } else {
      EXPECT_GT(right, 400 - 5);
      EXPECT_NEAR((top + bottom) * 0.5f, 520, 20);
    }
  }
}

TEST_F(CanvasDrawTest, Utf8TextGivesOneGlyphPerCharacter) {
  Text* text = element("Label", {0, 0, 600, 100})->addComponent<Text>();
  text->text = "Größe €5 — ok";
  UIMesh mesh = draw();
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
  panel->setActive(true);
  canvas->gameObject()->getComponent<Canvas>()->setEnabled(false);
  EXPECT_EQ(draw().vertices.size(), 0u);
}

TEST_F(CanvasDrawTest, TheGuiDrawListStretchesItsReferenceScreenToTheWindow) {
  DrawList list;
  list.box({1180, 620, 100, 100});
  UIMesh mesh;
  CanvasDraw d(font, [](const std::string&) { return SpriteRef{}; });
  d.addDrawList(list, {640, 360}, mesh);
  ASSERT_EQ(mesh.vertices.size(), 6u);
  EXPECT_FLOAT_EQ(mesh.vertices[0].x, 590);
  EXPECT_FLOAT_EQ(mesh.vertices[0].y, 310);
  EXPECT_FLOAT_EQ(mesh.vertices[2].x, 640);
  EXPECT_FLOAT_EQ(mesh.vertices[2].y, 360);
}

}  // namespace
}  // namespace sx
