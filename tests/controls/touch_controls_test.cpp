/*
 * Feeds made-up finger events through a ControlsRig and checks what the touch controls write into
 * Input: a stick drives Horizontal and Vertical, a drag area drives the mouse axes, and buttons
 * raise named buttons and keys. The rig hands events to SdlInput and then steps the engine, so
 * results are read after frame() returns. Points are in canvas units with y pointing up. A finger
 * is followed by its id from down to up, and the place where it lands decides which control owns
 * it. Later tests cover several fingers at once, sharing axes with keys, giving way to the UI and
 * switching off.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ControlsRig.h"
#include "engine/ui/UI.h"

namespace sx {
namespace {

using test::ControlsRig;

constexpr Vector2 kStickStart{300, 300};  // left half, clear of the buttons
constexpr Vector2 kDragStart{900, 550};   // right half, clear of the buttons

// Positions go through SDL's normalised finger coordinates, so they come back rounded.
testing::AssertionResult near(Vector2 got, Vector2 want) {
  // The two components are compared separately. A NaN fails here, since comparisons with NaN are
  // false.
  if (std::fabs(got.x - want.x) < 1e-3f && std::fabs(got.y - want.y) < 1e-3f) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y << ")";
}

// Gives the index of the first button with this label, or -1. The same index serves buttons[],
// button() and buttonRect(), so callers can move between the definition, the live state and the
// placed rectangle.
int buttonLabelled(const TouchControls& t, const char* label) {
  for (int i = 0; i < t.buttonCount(); ++i)
    if (*t.button(i).label == label) return i;
  return -1;
}

// ---- the stick ----------------------------------------------------------------------------

struct StickCase {
  const char* why;
  Vector2 offset;  // from where the finger went down, in stick radii
  Vector2 axes;    // Horizontal, Vertical
};
// GoogleTest finds PrintTo through the type's namespace and uses it to name the parameter in
// failure messages; without it the struct would be shown as raw bytes.
void PrintTo(const StickCase& c, std::ostream* os) { *os << c.why; }

class Stick : public testing::TestWithParam<StickCase> {};

// Follows one finger through down, move, rest and up. The id stays 9 throughout, because a
// different id would be a different finger and could not move or release this stick.
TEST_P(Stick, DragFromTheTouchPointSetsTheAxes) {
  const StickCase& c = GetParam();
  ControlsRig rig;
  // Offsets are scaled by the control's own radius, so the cases stay valid if the stick is
  // resized.
  float r = rig.touch->stickRadius;
  Vector2 to = kStickStart + c.offset * r;

  rig.frame({rig.finger(SDL_FINGERDOWN, 9, kStickStart)});
  EXPECT_TRUE(rig.touch->stick().active);
  EXPECT_TRUE(near(rig.touch->stick().base, kStickStart));  // the stick comes to the thumb
  rig.frame({rig.finger(SDL_FINGERMOTION, 9, to)});
  EXPECT_NEAR(rig.input().getAxis("Horizontal"), c.axes.x, 1e-3);
  EXPECT_NEAR(rig.input().getAxis("Vertical"), c.axes.y, 1e-3);
  // The knob shows the clamped value.
  TouchStickView v = rig.touch->stick();
  Vector2 knob = v.knob - v.base;
  // Matters for the case three radii out: the finger is at 3r but the knob must stop at r.
  EXPECT_LE(knob.magnitude(), r + 1e-3);
  // For the dead zone case the axes read 0 although the finger has moved by 0.05 radii on both
  // axes, so the knob's exact place is left open there.
  if (c.axes.x != 0 || c.axes.y != 0) {
    EXPECT_NEAR(knob.x / r, c.axes.x, 1e-3);
    EXPECT_NEAR(knob.y / r, c.axes.y, 1e-3);
  }

  rig.frame();  // a resting finger keeps its value
  EXPECT_NEAR(rig.input().getAxis("Horizontal"), c.axes.x, 1e-3);

  // The finger lifts where it was dragged to, so the zero axes come from the release and not from
  // a return to the centre.
  rig.frame({rig.finger(SDL_FINGERUP, 9, to)});
  EXPECT_EQ(rig.input().getAxis("Horizontal"), 0);
  EXPECT_EQ(rig.input().getAxis("Vertical"), 0);
  EXPECT_FALSE(rig.touch->stick().active);
  // With no finger down the base goes back to its resting place, ready to be drawn there.
  EXPECT_TRUE(near(rig.touch->stick().base, rig.touch->stickRest));
}

// An offset of (1, 1) has length 1.414, and dividing by it gives 0.707 on both axes. Clamping the
// axes separately would give (1, 1) and make diagonal movement faster.
const float kDiagonal = std::sqrt(0.5f);
// Half right must read exactly half: the dead zone blanks small offsets but takes nothing off
// larger ones.
INSTANTIATE_TEST_SUITE_P(Touch, Stick, testing::Values(
    StickCase{"half right", {0.5f, 0}, {0.5f, 0}},
    StickCase{"full down", {0, -1}, {0, -1}},
    StickCase{"far past the ring is clamped", {3, 0}, {1, 0}},
    StickCase{"the diagonal is clamped by length", {1, 1}, {kDiagonal, kDiagonal}},
    StickCase{"inside the dead zone reads nothing", {0.05f, 0.05f}, {0, 0}}));

// ---- the drag area ------------------------------------------------------------------------

TEST(DragArea, FingerMotionFeedsMouseAxesForOneFrame) {
  ControlsRig rig;
  float k = rig.touch->dragSensitivity;
  rig.frame({rig.finger(SDL_FINGERDOWN, 4, kDragStart)});
  EXPECT_TRUE(rig.touch->dragging());
  EXPECT_EQ(rig.input().getAxis("Mouse X"), 0);  // putting a finger down is not a drag

  // Both events fall in one frame and their movements add up: 30 then 10 more gives 40 across, and
  // -10 then -10 more gives -20. Keeping just the last event would read 10 and -10.
  rig.frame({rig.finger(SDL_FINGERMOTION, 4, kDragStart + Vector2{30, -10}),
             rig.finger(SDL_FINGERMOTION, 4, kDragStart + Vector2{40, -20})});
  EXPECT_NEAR(rig.input().getAxis("Mouse X"), 40 * k, 1e-3);
  EXPECT_NEAR(rig.input().getAxis("Mouse Y"), -20 * k, 1e-3);
  EXPECT_EQ(rig.input().getAxis("Horizontal"), 0);  // the right half is not the stick

  // A frame without events must read zero even though the finger is still down, because the mouse
  // axes carry movement and not position.
  rig.frame();
  EXPECT_EQ(rig.input().getAxis("Mouse X"), 0);
  rig.frame({rig.finger(SDL_FINGERUP, 4, kDragStart + Vector2{40, -20})});
  EXPECT_FALSE(rig.touch->dragging());
}

// ---- buttons ------------------------------------------------------------------------------

struct ButtonCase {
  const char* label;
  Vector2 window;
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.label << " at " << c.window.x << "x" << c.window.y; }

class OnScreenButton : public testing::TestWithParam<ButtonCase> {};

// The button is pressed at its centre as placed for the window under test, so the wide windows
// also check that the hit area follows the placement.
TEST_P(OnScreenButton, RaisesItsButtonAndKeyWithDownAndUpEdges) {
  ControlsRig rig(GetParam().window);
  int i = buttonLabelled(*rig.touch, GetParam().label);
  ASSERT_GE(i, 0);
  const TouchButton& b = rig.touch->buttons[size_t(i)];
  Input& in = rig.input();
  // Takes pointers to the Input queries so that one check serves the down, held and up states. A
  // button may have a name, a key or both; whichever is set must be raised, and a part left empty
  // is skipped.
  auto raised = [&](bool (Input::*button)(std::string_view) const, bool (Input::*key)(KeyCode) const) {
    if (!b.button.empty() && !(in.*button)(b.button)) return false;
    if (b.key != KeyCode::None && !(in.*key)(b.key)) return false;
    return true;
  };
  Vector2 centre = rig.touch->buttonRect(i).center();

  rig.frame({rig.finger(SDL_FINGERDOWN, 1, centre)});
  EXPECT_TRUE(raised(&Input::getButtonDown, &Input::getKeyDown));
  EXPECT_TRUE(rig.touch->button(i).pressed);
  EXPECT_FALSE(rig.touch->dragging());  // the button took the finger

  // The button keeps the finger that pressed it. 400 units to the left is well outside the button,
  // yet it stays held, and the down edge is gone because it lasts one frame.
  rig.frame({rig.finger(SDL_FINGERMOTION, 1, centre - Vector2{400, 0})});  // sliding off keeps it
  EXPECT_TRUE(raised(&Input::getButton, &Input::getKey));
  EXPECT_FALSE(raised(&Input::getButtonDown, &Input::getKeyDown));

  rig.frame({rig.finger(SDL_FINGERUP, 1, centre)});
  EXPECT_TRUE(raised(&Input::getButtonUp, &Input::getKeyUp));
  EXPECT_FALSE(rig.touch->button(i).pressed);
  // The finger travelled 400 units and back, and none of that may leak into the camera drag.
  EXPECT_EQ(in.getAxis("Mouse X"), 0);
}

INSTANTIATE_TEST_SUITE_P(Touch, OnScreenButton, testing::Values(
    ButtonCase{"Attack", {1280, 720}}, ButtonCase{"Jump", {1280, 720}},
    ButtonCase{"Attack", {2560, 1080}}, ButtonCase{"Jump", {1920, 1080}}));

// Reads the controls without an engine or window, so this pins the built-in button list and its
// reference layout. 640 is the middle of the 1280-wide reference canvas.
TEST(OnScreenButton, TheDefaultsRaiseWhatTheGameReads) {
  TouchControls t;
  struct { const char* label; const char* button; KeyCode key; } want[] = {
      {"Attack", "Fire1", KeyCode::X}, {"Jump", "Jump", KeyCode::Space}};
  // The skills have the level's own buttons: no second copy here.
  EXPECT_EQ(t.buttonCount(), 2);
  for (auto& w : want) {
    int i = buttonLabelled(t, w.label);
    ASSERT_GE(i, 0) << w.label;
    EXPECT_EQ(t.buttons[size_t(i)].button, w.button);
    EXPECT_EQ(t.buttons[size_t(i)].key, w.key);
    EXPECT_GE(t.buttonRect(i).x, 640) << "on the right half";
  }
}

// A button's rect is laid out for a canvas 1280 wide, and buttonRect() moves it to the current
// width. If the reference rect ended at 1240, it would have to end 40 units from the right edge of
// a wider canvas too.
TEST(OnScreenButton, KeepsItsDistanceFromTheRightEdgeOnAWideWindow) {
  ControlsRig wide({2560, 1080});
  int i = buttonLabelled(*wide.touch, "Attack");
  Rect reference = wide.touch->buttons[size_t(i)].rect;
  float canvasWidth = wide.sdl->canvasSize().x;
  EXPECT_FLOAT_EQ(canvasWidth - wide.touch->buttonRect(i).xMax(), 1280 - reference.xMax());
  // Where it would be on a 16:9 screen is now drag area.
  wide.frame({wide.finger(SDL_FINGERDOWN, 1, reference.center())});
  EXPECT_FALSE(wide.input().getButton("Fire1"));
  EXPECT_TRUE(wide.touch->dragging());
}

// Off screen and dead while the game says the player is not steering (menus, panels, ads).
TEST(OnScreenButton, NothingIsLiveWhileTheGameSaysSo) {
  ControlsRig rig;
  bool live = true;
  // The callback captures the local flag by reference, so changing the flag below changes the
  // answer without installing a new callback.
  rig.touch->live = [&] { return live; };
  Vector2 attack = rig.touch->buttonRect(buttonLabelled(*rig.touch, "Attack")).center();
  rig.frame({rig.finger(SDL_FINGERDOWN, 1, attack), rig.finger(SDL_FINGERDOWN, 2, kStickStart)});
  rig.frame({rig.finger(SDL_FINGERMOTION, 2, kStickStart + Vector2{0, rig.touch->stickRadius})});
  EXPECT_TRUE(rig.input().getButton("Fire1"));
  EXPECT_FLOAT_EQ(rig.input().getAxis("Vertical"), 1);
  live = false;  // a panel came up
  // Neither finger has moved or lifted; stepping a frame is enough for the controls to see the
  // flag and release what they hold.
  rig.frame();
  EXPECT_FALSE(rig.input().getButton("Fire1")) << "what was held is let go";
  EXPECT_FLOAT_EQ(rig.input().getAxis("Vertical"), 0);
  EXPECT_FALSE(rig.touch->isLive());
  // The old fingers are lifted first, so the next press is a new touch and not a leftover of the
  // first ones.
  rig.frame({rig.finger(SDL_FINGERUP, 1, attack), rig.finger(SDL_FINGERUP, 2, kStickStart)});
  rig.frame({rig.finger(SDL_FINGERDOWN, 3, attack)});
  EXPECT_FALSE(rig.input().getButton("Fire1")) << "and new touches are ignored";
}

// ---- several fingers ----------------------------------------------------------------------

TEST(MultiTouch, StickAndJumpTogether) {
  ControlsRig rig;
  Vector2 jump = rig.touch->buttonRect(buttonLabelled(*rig.touch, "Jump")).center();
  float r = rig.touch->stickRadius;

  rig.frame({rig.finger(SDL_FINGERDOWN, 10, kStickStart)});
  rig.frame({rig.finger(SDL_FINGERMOTION, 10, kStickStart + Vector2{0, r}), rig.finger(SDL_FINGERDOWN, 11, jump)});
  EXPECT_FLOAT_EQ(rig.input().getAxis("Vertical"), 1);
  EXPECT_TRUE(rig.input().getButtonDown("Jump"));

  // The stick finger is now at (r/2, r), of length 1.118r, so clamping gives 0.5 / 1.118 = 0.447
  // across and 0.894 up. Releasing Jump in the same frame must not disturb it.
  rig.frame({rig.finger(SDL_FINGERUP, 11, jump), rig.finger(SDL_FINGERMOTION, 10, kStickStart + Vector2{r / 2, r})});
  EXPECT_TRUE(rig.input().getButtonUp("Jump"));
  EXPECT_NEAR(rig.input().getAxis("Horizontal"), 0.5f / std::sqrt(1.25f), 1e-3);  // clamped by length
  EXPECT_TRUE(rig.touch->stick().active);

  // A second finger on the left half while the stick is held moves nothing.
  rig.frame({rig.finger(SDL_FINGERDOWN, 12, {100, 600}), rig.finger(SDL_FINGERMOTION, 12, {400, 600})});
  EXPECT_TRUE(near(rig.touch->stick().base, kStickStart));

  // A finger on the drag area while steering: both at once.
  rig.frame({rig.finger(SDL_FINGERDOWN, 13, kDragStart)});
  rig.frame({rig.finger(SDL_FINGERMOTION, 13, kDragStart + Vector2{10, 0})});
  EXPECT_GT(rig.input().getAxis("Mouse X"), 0);
  EXPECT_GT(rig.input().getAxis("Vertical"), 0);

  rig.frame({rig.finger(SDL_FINGERUP, 10, kStickStart)});
  // Finger 12 is still down on the left half, but it does not take over the stick when finger 10
  // lifts.
  EXPECT_EQ(rig.input().getAxis("Vertical"), 0);
  EXPECT_TRUE(rig.touch->dragging());
}

// D is held to the end. Landing on the stick leaves its value alone, and the later move to full
// left then replaces 1 with -1 instead of adding to it.
TEST(MultiTouch, KeysAndStickShareTheAxesByLastChange) {
  ControlsRig rig;
  rig.frame({test::keyEvent(true, SDL_SCANCODE_D, SDLK_d)});
  EXPECT_EQ(rig.input().getAxis("Horizontal"), 1);
  rig.frame({rig.finger(SDL_FINGERDOWN, 1, kStickStart)});  // the resting stick writes nothing
  EXPECT_EQ(rig.input().getAxis("Horizontal"), 1);
  rig.frame({rig.finger(SDL_FINGERMOTION, 1, kStickStart - Vector2{rig.touch->stickRadius, 0})});
  EXPECT_EQ(rig.input().getAxis("Horizontal"), -1);
}

// ---- the UI and switching off -------------------------------------------------------------

TEST(TouchAndUi, ATouchOnACanvasButtonIsTheUisOnly) {
  ControlsRig rig;
  GameObject* canvas = rig.engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  GameObject* go = rig.engine.createObject("Pause", canvas->transform());
  auto* rt = go->addComponent<RectTransform>();
  // Anchors and pivot at the bottom left make the button span 250 to 350 on both axes, which puts
  // the stick's starting point at its centre. The touch would start the stick if the UI did not
  // claim it.
  rt->setAnchors({0, 0}, {0, 0});
  rt->pivot = {0, 0};
  rt->anchoredPosition = {250, 250};
  rt->sizeDelta = {100, 100};
  int clicks = 0;
  go->addComponent<Button>()->onClick.addListener([&] { ++clicks; });

  rig.frame({rig.finger(SDL_FINGERDOWN, 1, kStickStart)});
  rig.frame({rig.finger(SDL_FINGERMOTION, 1, kStickStart + Vector2{rig.touch->stickRadius, 0})});
  EXPECT_FALSE(rig.touch->stick().active);
  EXPECT_EQ(rig.input().getAxis("Horizontal"), 0);
  // Lifting back over the button completes the click, even though the finger moved in between.
  rig.frame({rig.finger(SDL_FINGERUP, 1, kStickStart)});
  EXPECT_EQ(clicks, 1);
}

TEST(TouchAndUi, SwitchedOffItLetsGoAndIgnoresTouches) {
  ControlsRig rig;
  Vector2 attack = rig.touch->buttonRect(buttonLabelled(*rig.touch, "Attack")).center();
  rig.frame({rig.finger(SDL_FINGERDOWN, 1, attack), rig.finger(SDL_FINGERDOWN, 2, kStickStart)});
  rig.frame({rig.finger(SDL_FINGERMOTION, 2, kStickStart + Vector2{rig.touch->stickRadius, 0})});
  // The key has to be held first, or the up edges checked below could not occur.
  ASSERT_TRUE(rig.input().getKey(KeyCode::X));

  rig.touch->setEnabled(false);
  // Switching off takes effect through a frame, which is where the release edges for the key and
  // the named button appear.
  rig.frame();
  EXPECT_TRUE(rig.input().getKeyUp(KeyCode::X));
  EXPECT_TRUE(rig.input().getButtonUp("Fire1"));
  EXPECT_EQ(rig.input().getAxis("Horizontal"), 0);
  rig.frame({rig.finger(SDL_FINGERDOWN, 3, attack)});
  EXPECT_FALSE(rig.input().getKey(KeyCode::X));
}

}  // namespace
}  // namespace sx
