/*
 * Checks how anchors, pivot, position and size become rectangles, from one rect in a given parent
 * up to nested objects under a canvas, a resized window and scaled transforms. Expected values are
 * worked out by hand in canvas units, with the origin at the bottom left and y pointing up, and
 * compared through expectRect. The parameterised cases call rectIn with an explicit parent, so
 * they need no canvas. The other tests build small object trees and ask for worldRect, which
 * depends on the objects above. Window size matters just in the test that adds a UISystem and
 * feeds it sizes.
 */
#include <gtest/gtest.h>

#include "engine/ui/UI.h"

namespace sx {
namespace {

// Compares field by field, so a failure tells which of the four values is off. The tolerance of
// 1e-3 absorbs float rounding from products such as anchor times parent width.
void expectRect(Rect got, Rect want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.width, want.width, 1e-3f);
  EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// One row of the table below, filled by position. The five vectors share a type, so two swapped
// values still compile and show up just as a wrong rect; keep the order anchorMin, anchorMax,
// pivot, anchoredPosition, sizeDelta.
struct Anchoring {
  const char* name;
  Rect parent;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect want;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of Anchoring. Without it a failing case would be reported as raw bytes.
void PrintTo(const Anchoring& c, std::ostream* os) { *os << c.name; }

class UiAnchoring : public testing::TestWithParam<Anchoring> {};

// The wanted rects follow one rule per axis. Size is the anchor span in the parent plus sizeDelta.
// The pivot point lies at the pivot's fraction of the anchor span, moved by anchoredPosition, and
// the rect starts at that point minus pivot times size. StretchWithMargins: width 1280 - 40 =
// 1240, pivot point 640, so x = 640 - 620 = 20.
TEST_P(UiAnchoring, PlacesTheRectInItsParent) {
  const Anchoring& c = GetParam();
  Engine engine;
  RectTransform* rt = engine.createObject("R")->addComponent<RectTransform>();
  rt->setAnchors(c.anchorMin, c.anchorMax);
  rt->pivot = c.pivot;
  rt->anchoredPosition = c.anchoredPosition;
  rt->sizeDelta = c.sizeDelta;
  expectRect(rt->rectIn(c.parent), c.want);
}

// The same size as the canvas UISystem reports before it knows a window, so these cases and the
// worldRect tests share their numbers.
constexpr Rect kScreen{0, 0, 1280, 720};
// With equal anchors the span is zero and sizeDelta is the whole size. BottomRightPivotCentre: x =
// 1280 - 60 - 50 = 1170 and y = 0 + 40 - 25 = 15. The last case has a parent away from the origin:
// its anchors span x 200 to 400 and meet at y = 150, so a height of 40 starts at 130.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiAnchoring,
    testing::Values(
        Anchoring{"StretchFull", kScreen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1280, 720}},
        Anchoring{"StretchWithMargins", kScreen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1240, 700}},
        Anchoring{"StretchMoved", kScreen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 5}, {-40, -20}, {30, 15, 1240, 700}},
        Anchoring{"StretchMarginsSideOfThePivot", kScreen, {0, 0}, {1, 1}, {0, 1}, {0, 0}, {-40, -20}, {0, 20, 1240, 700}},
        Anchoring{"CentreFixed", kScreen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310, 200, 100}},
        Anchoring{"TopRightPivotTopRight", kScreen, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1170, 660, 100, 50}},
        Anchoring{"BottomLeftPivotBottomLeft", kScreen, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        Anchoring{"BottomRightPivotCentre", kScreen, {1, 0}, {1, 0}, {0.5f, 0.5f}, {-60, 40}, {100, 50}, {1170, 15, 100, 50}},
        Anchoring{"BottomBar", kScreen, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 80}, {0, 0, 1280, 80}},
        Anchoring{"PartialStretchInOffsetParent", {100, 50, 400, 200}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40},
                  {200, 130, 200, 40}}),
    [](const testing::TestParamInfo<Anchoring>& info) { return std::string(info.param.name); });

// Adds a new RectTransform on each call, so use it once per object. Anchors are given first, then
// pivot, position and size, in the order of the Anchoring rows.
RectTransform* rectOn(GameObject* go, Vector2 min, Vector2 max, Vector2 pivot, Vector2 pos, Vector2 size) {
  auto* rt = go->addComponent<RectTransform>();
  rt->setAnchors(min, max);
  rt->pivot = pivot;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

// No window size is given here, so the canvas has its reference size of 1280 by 720.
TEST(UiNestedRects, ChildrenPlaceInsideTheNearestRectAbove) {
  Engine engine;
  GameObject* canvas = engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  // The canvas's own RectTransform does not matter: a canvas covers the screen.
  rectOn(canvas, {0, 0}, {0, 0}, {0, 0}, {300, 300}, {10, 10});
  GameObject* panel = engine.createObject("Panel", canvas->transform());
  // Full stretch with 80 units less on each axis and a centred pivot leaves 40 on every side: 1280
  // - 80 = 1200 wide and 720 - 80 = 640 high.
  rectOn(panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, -80});
  GameObject* group = engine.createObject("Group", panel->transform());  // no RectTransform
  GameObject* close = engine.createObject("Close", group->transform());
  // Hangs from the panel's top right corner at (1240, 680), not the screen's: x = 1240 - 10 - 100
  // = 1130, y = 680 - 10 - 40 = 630.
  RectTransform* closeRect = rectOn(close, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40});
  GameObject* icon = engine.createObject("Icon", close->transform());
  // The anchors span the left half of Close at full height, so with a zero sizeDelta the icon is
  // 50 by 40 and shares its parent's lower left corner.
  RectTransform* iconRect = rectOn(icon, {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0});

  expectRect(canvas->getComponent<RectTransform>()->worldRect(), {0, 0, 1280, 720});
  expectRect(panel->getComponent<RectTransform>()->worldRect(), {40, 40, 1200, 640});
  expectRect(closeRect->parentRect(), {40, 40, 1200, 640});
  expectRect(closeRect->worldRect(), {1130, 630, 100, 40});
  expectRect(iconRect->worldRect(), {1130, 630, 50, 40});
  // An object without a RectTransform answers with the rect of the nearest one above it, which is
  // what lets Close skip over Group.
  expectRect(uiRectOf(*group), {40, 40, 1200, 640});

  // Without a canvas above, the screen is the parent.
  GameObject* loose = engine.createObject("Loose");
  expectRect(rectOn(loose, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 60})->worldRect(), {0, 0, 1280, 60});
}

// The canvas keeps a height of 720 units and the scale is window height over 720. Width is what
// varies with the aspect ratio, so anchored rects move with the side edges but keep their size in
// units.
TEST(UiWindow, CanvasScalesWithTheWindowHeight) {
  Engine engine;
  UISystem& ui = engine.addModule<UISystem>(engine);
  GameObject* canvas = engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  GameObject* corner = engine.createObject("Corner", canvas->transform());
  RectTransform* rt = rectOn(corner, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 50});

  EXPECT_EQ(ui.canvasSize(), Vector2(1280, 720)) << "no window yet: the reference screen";

  ui.setWindowSize({1920, 1080});
  EXPECT_FLOAT_EQ(ui.scale(), 1.5f);
  expectRect(ui.canvasRect(), {0, 0, 1280, 720});
  // Window pixels are top-left, y down; canvas units bottom-left, y up.
  EXPECT_EQ(ui.windowToCanvas({0, 0}), Vector2(0, 720));
  EXPECT_EQ(ui.windowToCanvas({1920, 1080}), Vector2(1280, 0));
  // Divide by the scale, then turn y over: 960 / 1.5 = 640 and 720 - 270 / 1.5 = 540.
  EXPECT_EQ(ui.windowToCanvas({960, 270}), Vector2(640, 540));

  ui.setWindowSize({960, 720});  // 4:3: narrower canvas, the corner follows the edge
  expectRect(ui.canvasRect(), {0, 0, 960, 720});
  // The scale is 1 here, so the canvas is 960 wide and the corner starts at 960 - 100 = 860. The
  // height is unchanged, hence y = 720 - 50 = 670.
  expectRect(rt->worldRect(), {860, 670, 100, 50});

  ui.setWindowSize({2560, 1080});
  // 2560 / 1.5 has no exact float value, so this width and the round trips below are compared with
  // a tolerance.
  EXPECT_NEAR(ui.canvasSize().x, 2560 / 1.5f, 1e-3f);
  for (Vector2 p : {Vector2(0, 0), Vector2(123, 456), Vector2(2560, 1080)}) {
    Vector2 back = ui.canvasToWindow(ui.windowToCanvas(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }

  // One zero side is enough to reject the size. The previous window stays in force, so a scale or
  // a division never has to deal with an empty one.
  ui.setWindowSize({0, 500});
  EXPECT_EQ(ui.windowSize(), Vector2(2560, 1080)) << "a window without area is ignored";
}

}  // namespace
}  // namespace sx

namespace sx {
namespace {

// Button and Icon keep their default anchors and pivot, and the first expected rect shows that
// these are centred: x = 640 + 100 - 100 = 640, y = 360 - 50 = 310.
TEST(UiScale, AScaledRectShrinksAboutItsPivotAndTakesItsChildrenAlong) {
  Engine engine;
  GameObject* canvas = engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  GameObject* button = engine.createObject("Button", canvas->transform());
  auto* b = button->addComponent<RectTransform>();
  b->anchoredPosition = {100, 0};
  b->sizeDelta = {200, 100};
  GameObject* label = engine.createObject("Label", button->transform());
  auto* l = label->addComponent<RectTransform>();
  l->setAnchors({0, 0}, {1, 1});
  l->sizeDelta = {0, 0};
  GameObject* icon = engine.createObject("Icon", button->transform());
  auto* i = icon->addComponent<RectTransform>();
  i->anchoredPosition = {40, 0};
  i->sizeDelta = {40, 40};

  expectRect(b->worldRect(), {640, 310, 200, 100});
  button->transform()->setLocalScale({0.5f, 0.5f, 1});
  // The pivot point stays at (740, 360) while the size halves to 100 by 50, so the corner moves to
  // (690, 335). The stretched label follows its parent exactly.
  expectRect(b->worldRect(), {690, 335, 100, 50});
  expectRect(l->worldRect(), {690, 335, 100, 50});
  // The parent's scale applies to the child's offset as well as its size: the centre is 740 + 40 *
  // 0.5 = 760 and the side is 20, so x = 750.
  expectRect(i->worldRect(), {740 + 20 - 10, 350, 20, 20});
  icon->transform()->setLocalScale({2, 2, 1});
  // The icon's own scale of 2 cancels the button's 0.5 for its size but not for its offset. The
  // centre stays at (760, 360), and a side of 40 starts at (740, 340).
  expectRect(i->worldRect(), {740, 340, 40, 40});
}

}  // namespace
}  // namespace sx
