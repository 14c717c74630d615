/*
 * Finds out which button a screen point belongs to and which presses count as clicks, using
 * interfaces built in code. Points are answered from the top down: canvases by sortOrder, ties by
 * creation, then later siblings above earlier ones and children above parents. Buttons that cannot
 * be used are passed over, while an image above a button stops the search. The pointer tests feed
 * mouse and touch input through an input source while a frame is stepped, then look at the list of
 * clicks.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/UI.h"
#include "support/Probe.h"

namespace sx {
namespace {

// Builds UI in code: rectangles are given in their parent's rectangle, from its lower-left.
class UiScene {
public:
  Engine engine;
  UISystem& ui = engine.addModule<UISystem>(engine);

  GameObject* canvas(const char* name, int sortOrder) {
    GameObject* go = engine.createObject(name);
    go->addComponent<Canvas>()->sortOrder = sortOrder;
    return go;
  }
  // With both anchors and the pivot at the parent's lower-left corner, position and size are plain
  // rectangle values: {100, 100, 200, 100} covers x 100 to 300 and y 100 to 200.
  GameObject* box(GameObject* parent, const char* name, Rect r) {
    GameObject* go = engine.createObject(name, parent->transform());
    auto* rt = go->addComponent<RectTransform>();
    rt->setAnchors({0, 0}, {0, 0});
    rt->pivot = {0, 0};
    rt->anchoredPosition = {r.x, r.y};
    rt->sizeDelta = {r.width, r.height};
    return go;
  }
  Button* button(GameObject* parent, const char* name, Rect r) { return box(parent, name, r)->addComponent<Button>(); }
  std::string hitName(Vector2 p) {
    Button* b = ui.hitTest(p);
    return b ? b->gameObject()->name : "";
  }
};

// Popup is made before Menu: its higher sortOrder, not scene order, puts it on top.
class UiHitTest : public testing::Test, protected UiScene {
protected:
  UiHitTest() {
    GameObject* popup = canvas("Popup", 5);
    button(popup, "Ok", {100, 500, 100, 100});

    GameObject* menu = canvas("Menu", 0);
    button(menu, "A", {100, 100, 200, 100});
    button(menu, "B", {200, 100, 200, 100});
    // Covers exactly the strip x 200 to 300 where A and B overlap, on top of both.
    button(menu, "Locked", {200, 100, 100, 100})->interactable = false;
    button(menu, "Off", {500, 100, 100, 100})->setEnabled(false);
    button(menu, "Greyed", {100, 300, 100, 100})->interactable = false;
    button(menu, "Hidden", {700, 100, 100, 100})->gameObject()->setActive(false);
    Button* parent = button(menu, "Parent", {900, 100, 200, 200});
    // Relative to Parent: on the screen it spans x 950 to 1050 and y 150 to 250.
    button(parent->gameObject(), "Child", {50, 50, 100, 100});
    button(menu, "Under", {100, 500, 100, 100});
    button(menu, "Beneath", {500, 500, 100, 100});
    button(menu, "Covered", {700, 500, 100, 100});
    button(menu, "Labelled", {900, 600, 100, 100});
    Button* icon = button(menu, "Icon", {1000, 500, 100, 100});
    // Begins at x 1100 on the screen, where Icon ends, so the point (1150, 550) meets the image
    // alone.
    box(icon->gameObject(), "Glyph", {100, 0, 100, 100})->addComponent<Image>();  // sticks out to the right

    GameObject* hudA = canvas("HudA", 0);
    button(hudA, "TieA", {300, 500, 100, 100});
    GameObject* hudB = canvas("HudB", 0);
    button(hudB, "TieB", {300, 500, 100, 100});

    // The highest sortOrder of all, but disabled: Ghost must not hide Beneath.
    GameObject* off = canvas("OffCanvas", 10);
    button(off, "Ghost", {500, 500, 100, 100});
    off->getComponent<Canvas>()->setEnabled(false);

    // Above Menu's 0 and below Popup's 5. Dim covers Covered and Caption covers Labelled, to
    // compare an image with a text.
    GameObject* modal = canvas("Modal", 3);
    box(modal, "Dim", {700, 500, 100, 100})->addComponent<Image>();
    box(modal, "Caption", {900, 600, 100, 100})->addComponent<Text>();
  }
};

struct HitCase {
  // Shown in failure output; the suite names its cases by index, so spaces are allowed here.
  const char* why;
  Vector2 point;
  const char* want;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.why; }

class UiHitTable : public UiHitTest, public testing::WithParamInterface<HitCase> {};

TEST_P(UiHitTable, PicksTheTopMostUsableButton) {
  EXPECT_EQ(hitName(GetParam().point), GetParam().want) << GetParam().why;
}

// At (250, 150) the search passes over Locked and ends at B, not at A below it. Left edges count
// and right edges do not, so neighbours cannot both claim a point: B ends at 400 and (400, 150) is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiHitTable,
    testing::Values(HitCase{"only A there", {150, 150}, "A"},
                    HitCase{"a non-interactable button on top lets the pointer through", {250, 150}, "B"},
                    HitCase{"later sibling on top of earlier", {350, 150}, "B"},
                    HitCase{"disabled button component", {550, 150}, ""},
                    HitCase{"non-interactable button alone", {150, 350}, ""},
                    HitCase{"inactive button object", {750, 150}, ""},
                    HitCase{"parent outside its child", {920, 120}, "Parent"},
                    HitCase{"child on top of its parent", {1000, 200}, "Child"},
                    HitCase{"higher sortOrder made earlier still on top", {150, 550}, "Ok"},
                    HitCase{"same sortOrder: later canvas on top", {350, 550}, "TieB"},
                    HitCase{"a disabled canvas hides its buttons", {550, 550}, "Beneath"},
                    HitCase{"an image of a higher canvas blocks", {750, 550}, ""},
                    HitCase{"a text is no raycast target by default", {950, 650}, "Labelled"},
                    HitCase{"a button's own image counts as the button", {1150, 550}, "Icon"},
                    HitCase{"left edge is inside", {100, 150}, "A"},
                    HitCase{"right edge is outside", {400, 150}, ""},
                    HitCase{"nothing there", {5, 5}, ""}));

// Asks a wider question than hitTest: at (150, 350) no button can be pressed, yet the pointer is
// over the interface.
TEST_F(UiHitTest, PointerOverUiCountsEverythingThatCatchesThePointer) {
  EXPECT_TRUE(ui.pointerOverUI({150, 150}));
  EXPECT_TRUE(ui.pointerOverUI({150, 350})) << "a greyed-out button still covers the world";
  EXPECT_TRUE(ui.pointerOverUI({750, 550})) << "a blocking image";
  EXPECT_FALSE(ui.pointerOverUI({550, 150})) << "a disabled button component";
  EXPECT_FALSE(ui.pointerOverUI({5, 5}));
}

TEST_F(UiHitTest, FollowsChangesOfActiveEnabledAndInteractable) {
  GameObject* popup = engine.find("Popup");
  EXPECT_EQ(hitName({150, 550}), "Ok");
  popup->setActive(false);
  EXPECT_EQ(hitName({150, 550}), "Under");
  popup->setActive(true);
  EXPECT_EQ(hitName({150, 550}), "Ok");

  engine.find("Menu")->getComponent<Canvas>()->setEnabled(false);
  EXPECT_EQ(hitName({150, 150}), "");
  engine.find("Menu")->getComponent<Canvas>()->setEnabled(true);
  EXPECT_EQ(hitName({150, 150}), "A");

  // With Locked and B both unusable, the search at x 250 reaches A.
  engine.find("Menu/B")->getComponent<Button>()->interactable = false;
  EXPECT_EQ(hitName({250, 150}), "A");

  // -1 puts HudB below HudA's 0, which outweighs its later creation.
  engine.find("HudB")->getComponent<Canvas>()->sortOrder = -1;
  EXPECT_EQ(hitName({350, 550}), "TieA");

  engine.destroy(engine.find("Modal"));
  engine.step(test::frame);
  EXPECT_EQ(hitName({750, 550}), "Covered");
}

TEST(UiHitTestSetup, FindsCanvasesMadeBeforeTheSystem) {
  Engine engine;
  GameObject* canvas = engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  GameObject* go = engine.createObject("Play", canvas->transform());
  go->addComponent<RectTransform>();
  Button* play = go->addComponent<Button>();
  // Added after the canvas, so the system cannot rely on hearing of new canvases alone.
  UISystem& ui = engine.addModule<UISystem>(engine);
  EXPECT_EQ(ui.hitTest({640, 360}), play);
  ASSERT_EQ(ui.drawOrder().size(), 1u);
}

TEST(UiHitTestSetup, NestedCanvasIsPartOfItsParent) {
  UiScene s;
  GameObject* outer = s.canvas("Outer", 0);
  GameObject* inner = s.box(outer, "Inner", {0, 0, 640, 720});
  // 100 has no effect: a canvas inside another one is ordered as a part of it, so After wins as
  // the later sibling.
  inner->addComponent<Canvas>()->sortOrder = 100;
  s.button(inner, "InInner", {100, 100, 100, 100});
  s.button(outer, "After", {100, 100, 100, 100});  // later in the outer canvas: on top
  EXPECT_EQ(s.ui.drawOrder().size(), 1u);
  EXPECT_EQ(s.hitName({150, 150}), "After");
  s.engine.find("Outer/After")->setActive(false);
  EXPECT_EQ(s.hitName({150, 150}), "InInner");
  // Although it adds no entry to the draw order, a nested canvas can still switch off the buttons
  // inside it.
  inner->getComponent<Canvas>()->setEnabled(false);
  EXPECT_EQ(s.hitName({150, 150}), "");
  EXPECT_STREQ(s.engine.find("Outer/Inner/InInner")->getComponent<Button>()->unusableReason(), "its canvas is disabled");
}

// ---- pointer input -------------------------------------------------------------------------

class UiPointer : public testing::Test, protected UiScene {
protected:
  UiPointer() {
    GameObject* menu = canvas("Menu", 0);
    a = button(menu, "A", {100, 100, 200, 100});
    b = button(menu, "B", {400, 100, 200, 100});
    a->onClick.addListener([this] { clicks.push_back("A"); });
    b->onClick.addListener([this] { clicks.push_back("B"); });
    // Runs within step and hands the pending input over once. Without the reset, the same press
    // would be sent again in each later frame.
    engine.addInputSource([this](Engine& e) {
      if (events) events(e.input());
      events = nullptr;
    });
  }
  void frameWith(std::function<void(Input&)> f) {
    events = std::move(f);
    engine.step(test::frame);
  }
  // Captures by copy, because the returned function runs after this call has ended.
  static std::function<void(Input&)> mouse(Vector2 p, bool down) {
    return [=](Input& in) {
      in.setMousePosition(p);
      in.setMouseButton(0, down);
    };
  }
  Button* a = nullptr;
  Button* b = nullptr;
  std::vector<std::string> clicks;
  std::function<void(Input&)> events;
};

TEST_F(UiPointer, MousePressAndReleaseOverTheSameButtonClicks) {
  frameWith(mouse({150, 150}, true));
  EXPECT_TRUE(clicks.empty()) << "a press alone is no click";
  frameWith(nullptr);
  frameWith(mouse({160, 140}, false));
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});

  // A press on A let go over B clicks neither, and one on B let go outside is dropped as well, so
  // the list stays as it was.
  frameWith(mouse({150, 150}, true));
  frameWith(mouse({450, 150}, false));  // released over another button
  frameWith(mouse({450, 150}, true));
  frameWith(mouse({50, 50}, false));  // released over nothing
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});

  frameWith([](Input& in) {  // press and release inside one frame
    in.setMousePosition({450, 150});
    in.setMouseButton(0, true);
    in.setMouseButton(0, false);
  });
  EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B"}));
}

TEST_F(UiPointer, ReleaseOnAButtonThatCannotBeUsedAnyMoreDoesNotClick) {
  frameWith(mouse({150, 150}, true));
  // Usability is judged at the release too, not just at the press.
  a->interactable = false;
  frameWith(mouse({150, 150}, false));
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiPointer, TouchesPressButtonsPerFinger) {
  // Two fingers hold A and B at once; lifting 7 clicks B while 3 is still down on A.
  frameWith([](Input& in) {
    in.touchDown(3, {150, 150});
    in.touchDown(7, {450, 150});
  });
  frameWith([](Input& in) { in.touchUp(7, {450, 150}); });
  EXPECT_EQ(clicks, std::vector<std::string>{"B"});
  frameWith([](Input& in) { in.touchCancel(3); });
  frameWith(nullptr);
  EXPECT_EQ(clicks, std::vector<std::string>{"B"}) << "a cancelled touch does not click";

  frameWith([](Input& in) { in.tap({150, 150}); });
  // A spare frame, so the check holds whether the tap ends in the frame it began or in the next.
  frameWith(nullptr);
  EXPECT_EQ(clicks, (std::vector<std::string>{"B", "A"}));
}

}  // namespace
}  // namespace sx
