/*
 * Feeds made-up SDL events to an engine without a window and checks what game code then reads:
 * keys, virtual buttons, axes, the pointer, touches and typed text. A test hands over one frame's
 * events, steps the engine and reads Input before the next step, because presses, releases and
 * mouse deltas last a single frame. Held keys and fingers carry over between frames, so the order
 * of events matters and each test has a rig of its own. Many checks are tables of cases whose
 * first field says in words what the case is about.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ControlsRig.h"
#include "engine/ui/UI.h"

namespace sx {
namespace {

using test::ControlsRig;
using test::fingerEvent;
using test::keyEvent;
using test::mouseButton;
using test::mouseMotion;
using test::windowEvent;

// A key is checked against this whole list, so one that raises a second button by mistake is
// caught too.
const char* const kVirtualButtons[] = {"Jump", "Fire1", "Fire2", "Submit", "Cancel"};

// ---- keys -> keys and virtual buttons -----------------------------------------------------

struct KeyCase {
  const char* why;
  // The scancode is the key's place on the keyboard and the sym is what is printed on it. The two
  // differ on other layouts, and the table has cases where only one of them gives the right key.
  SDL_Scancode scancode;
  SDL_Keycode sym;
  KeyCode key;
  const char* button;  // null: raises none
};
// GoogleTest finds this overload by the argument's type and prints the sentence in place of the
// struct's raw bytes when a case fails.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.why; }

class KeyMapping : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapping, PressHoldReleaseOverThreeFrames) {
  const KeyCase& c = GetParam();
  ControlsRig rig;
  Input& in = rig.input();
  // Takes a function from button name to bool, so one loop serves the press, the hold and the
  // release. The null test comes first because a std::string must not be built from a null
  // pointer.
  auto onlyExpectedButton = [&](auto edge) {
    for (const char* b : kVirtualButtons)
      EXPECT_EQ(edge(b), c.button && std::string(b) == c.button) << b;
  };

  rig.frame({keyEvent(true, c.scancode, c.sym)});
  EXPECT_TRUE(in.getKeyDown(c.key));
  EXPECT_TRUE(in.getKey(c.key));
  onlyExpectedButton([&](const char* b) { return in.getButtonDown(b); });

  // SDL keeps sending key-down events while a key is held. Such a repeat must leave the key held
  // without counting as a new press, or holding X would attack again and again.
  rig.frame({keyEvent(true, c.scancode, c.sym, /*repeat=*/true)});
  EXPECT_FALSE(in.getKeyDown(c.key));
  EXPECT_TRUE(in.getKey(c.key));
  onlyExpectedButton([&](const char* b) { return in.getButton(b); });

  rig.frame({keyEvent(false, c.scancode, c.sym)});
  EXPECT_TRUE(in.getKeyUp(c.key));
  EXPECT_FALSE(in.getKey(c.key));
  onlyExpectedButton([&](const char* b) { return in.getButtonUp(b); });
}

// Several physical keys may share one KeyCode, as Escape and the phone's back key do. In the last
// two rows the sym decides when it is known, so Q's place typing "a" is KeyCode::A; with an
// unknown sym the scancode R decides.
INSTANTIATE_TEST_SUITE_P(Keys, KeyMapping, testing::Values(
    KeyCase{"Space jumps", SDL_SCANCODE_SPACE, SDLK_SPACE, KeyCode::Space, "Jump"},
    KeyCase{"X is the attack key", SDL_SCANCODE_X, SDLK_x, KeyCode::X, "Fire1"},
    KeyCase{"F casts the skill", SDL_SCANCODE_F, SDLK_f, KeyCode::F, "Fire2"},
    KeyCase{"1 selects a skill", SDL_SCANCODE_1, SDLK_1, KeyCode::Alpha1, nullptr},
    KeyCase{"3 selects a skill", SDL_SCANCODE_3, SDLK_3, KeyCode::Alpha3, nullptr},
    KeyCase{"R toggles running", SDL_SCANCODE_R, SDLK_r, KeyCode::R, nullptr},
    KeyCase{"P switches the aim", SDL_SCANCODE_P, SDLK_p, KeyCode::P, nullptr},
    KeyCase{"E eats", SDL_SCANCODE_E, SDLK_e, KeyCode::E, nullptr},
    KeyCase{"M toggles the minimap", SDL_SCANCODE_M, SDLK_m, KeyCode::M, nullptr},
    KeyCase{"Escape is the back key", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KeyCode::Escape, "Cancel"},
    KeyCase{"the phone's back key is Escape", SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, KeyCode::Escape, "Cancel"},
    KeyCase{"keypad Enter is Return", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KeyCode::Return, "Submit"},
    KeyCase{"the letter typed names the key", SDL_SCANCODE_Q, SDLK_a, KeyCode::A, nullptr},
    KeyCase{"no letter known: the position names it", SDL_SCANCODE_R, SDLK_UNKNOWN, KeyCode::R, nullptr}));

TEST(KeyEdges, PressAndReleaseInOneFrameIsAQuickTap) {
  ControlsRig rig;
  // Both edges fall in the same frame. The press and the release must each be reported, though the
  // key is no longer held when the frame is read.
  rig.frame({keyEvent(true, SDL_SCANCODE_X, SDLK_x), keyEvent(false, SDL_SCANCODE_X, SDLK_x)});
  EXPECT_TRUE(rig.input().getKeyDown(KeyCode::X));
  EXPECT_TRUE(rig.input().getButtonUp("Fire1"));
  EXPECT_FALSE(rig.input().getKey(KeyCode::X));
}

// Return and keypad Enter both map to KeyCode::Return. Lifting one while the other is down must
// not report a release; that comes only with the last.
TEST(KeyEdges, TwoKeysOfOneKeyCodeHoldItUntilTheLastIsUp) {
  ControlsRig rig;
  rig.frame({keyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN), keyEvent(true, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)});
  rig.frame({keyEvent(false, SDL_SCANCODE_RETURN, SDLK_RETURN)});
  EXPECT_TRUE(rig.input().getKey(KeyCode::Return));
  EXPECT_FALSE(rig.input().getButtonUp("Submit"));
  rig.frame({keyEvent(false, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)});
  EXPECT_TRUE(rig.input().getKeyUp(KeyCode::Return));
  EXPECT_TRUE(rig.input().getButtonUp("Submit"));
}

// ---- keys -> axes over frames -------------------------------------------------------------

struct AxisStep {
  // These are handled before the frame; the two values below are what the axes must read after it.
  // An empty list is a frame in which nothing changes.
  std::vector<SDL_Event> events;
  float horizontal, vertical;
};
struct AxisCase {
  const char* why;
  std::vector<AxisStep> steps;
};
void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.why; }

SDL_Event down(SDL_Scancode sc, SDL_Keycode sym) { return keyEvent(true, sc, sym); }
SDL_Event up(SDL_Scancode sc, SDL_Keycode sym) { return keyEvent(false, sc, sym); }
// Gives the two arguments of down and up: KEY(D, d) becomes SDL_SCANCODE_D, SDLK_d. SDL names
// letter syms in lower case but keys like UP in capitals, which is why both parts are spelled out.
#define KEY(name, letter) SDL_SCANCODE_##name, SDLK_##letter

class KeyAxes : public testing::TestWithParam<AxisCase> {};

TEST_P(KeyAxes, FollowHeldKeys) {
  ControlsRig rig;
  int n = 0;
  for (const AxisStep& s : GetParam().steps) {
    // Done by hand because rig.frame takes an initializer list and the steps hold their events in
    // a vector. The one rig serves the whole case, so keys held in one step are still held in the
    // next.
    for (const SDL_Event& e : s.events) rig.sdl->handle(e);
    rig.engine.step(ControlsRig::dt);
    // Compared exactly: the axes jump straight to -1, 0 or 1, with no smoothing over frames.
    EXPECT_EQ(rig.input().getAxis("Horizontal"), s.horizontal) << "frame " << n;
    EXPECT_EQ(rig.input().getAxis("Vertical"), s.vertical) << "frame " << n;
    ++n;
  }
}

// In the first case D gives 1, adding A gives 1 - 1 = 0, lifting D leaves -1, and lifting A gives
// 0. In the focus case D is dropped when the window loses focus, so its late key-up must not
// disturb the axis, and A then reads a clean -1.
INSTANTIATE_TEST_SUITE_P(Keys, KeyAxes, testing::Values(
    AxisCase{"opposite keys cancel, the one still held wins",
             {{{down(KEY(D, d))}, 1, 0}, {{down(KEY(A, a))}, 0, 0}, {{up(KEY(D, d))}, -1, 0}, {{up(KEY(A, a))}, 0, 0}}},
    AxisCase{"WASD and the arrows hold the same axis",
             {{{down(KEY(W, w))}, 0, 1}, {{down(KEY(UP, UP))}, 0, 1}, {{up(KEY(W, w))}, 0, 1}, {{up(KEY(UP, UP))}, 0, 0}}},
    AxisCase{"two axes at once", {{{down(KEY(S, s)), down(KEY(LEFT, LEFT))}, -1, -1}, {{}, -1, -1}}},
    AxisCase{"by position: W's place moves on a French keyboard, Z's does not",
             {{{keyEvent(true, SDL_SCANCODE_W, SDLK_z)}, 0, 1}, {{keyEvent(true, SDL_SCANCODE_Z, SDLK_w)}, 0, 1},
              {{keyEvent(false, SDL_SCANCODE_W, SDLK_z)}, 0, 0}}},
    AxisCase{"a tap inside one frame leaves nothing held", {{{down(KEY(D, d)), up(KEY(D, d))}, 0, 0}}},
    AxisCase{"losing focus lets go", {{{down(KEY(D, d))}, 1, 0}, {{windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, 0, 0},
                                      {{up(KEY(D, d))}, 0, 0}, {{down(KEY(A, a))}, -1, 0}}}));

TEST(KeyAxes, AnAxisSetElsewhereStaysWhileNoMoveKeyChanges) {
  ControlsRig rig;
  rig.input().setAxis("Vertical", 0.5f);  // as a script or the autoplayer would
  // X is not a move key, so it must not make the keyboard write its own 0 over the value set
  // above. W does change the move keys, and from then on the keyboard's 1 replaces the 0.5.
  rig.frame({down(KEY(X, x))});
  EXPECT_EQ(rig.input().getAxis("Vertical"), 0.5f);
  rig.frame({down(KEY(W, w))});
  EXPECT_EQ(rig.input().getAxis("Vertical"), 1.0f);
}

// ---- mouse --------------------------------------------------------------------------------

struct WindowCase {
  const char* why;
  Vector2 window;
  bool byEvent;  // told by a resize event rather than at install
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.why; }

// Runs the same checks for a window size known at install and for one that arrives later by event.
// In the second case the rig starts at 1280x720 and is resized in the constructor, before the test
// body runs.
class MouseToCanvas : public testing::TestWithParam<WindowCase> {
protected:
  MouseToCanvas() : rig(GetParam().byEvent ? Vector2{1280, 720} : GetParam().window) {
    if (GetParam().byEvent) rig.frame({windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, int(w().x), int(w().y))});
  }
  Vector2 w() const { return GetParam().window; }
  ControlsRig rig;
};

TEST_P(MouseToCanvas, CornersAndCentreLandOnTheCanvas) {
  // A 1280x720 window gives a canvas 1280 wide, and 2560x1440 gives 1280 again. The wide 2560x1080
  // gives 720 x 2560 / 1080, about 1706.7.
  float width = 720 * w().x / w().y;  // the canvas keeps 720 of height and the window's shape
  // Window pixels count down from the top left and canvas units count up from the bottom left, so
  // pixel (0, 0) is canvas (0, 720).
  struct { Vector2 pixel, canvas; } points[] = {
      {{0, 0}, {0, 720}}, {{w().x, w().y}, {width, 0}}, {{w().x / 2, w().y / 2}, {width / 2, 360}}};
  for (auto& p : points) {
    rig.frame({mouseMotion(int(p.pixel.x), int(p.pixel.y), 0, 0)});
    Vector2 got = rig.input().mousePosition();
    EXPECT_NEAR(got.x, p.canvas.x, 1e-3) << p.pixel.x << "," << p.pixel.y;
    EXPECT_NEAR(got.y, p.canvas.y, 1e-3) << p.pixel.x << "," << p.pixel.y;
    Vector2 ui = rig.ui->windowToCanvas(p.pixel);  // the UI and the pointer agree
    EXPECT_NEAR(got.x, ui.x, 1e-3);
    EXPECT_NEAR(got.y, ui.y, 1e-3);
  }
}

TEST_P(MouseToCanvas, ALeftClickPressesTheCanvasButtonUnderIt) {
  GameObject* canvas = rig.engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  GameObject* go = rig.engine.createObject("Play", canvas->transform());
  auto* rt = go->addComponent<RectTransform>();
  // With anchors and pivot at the bottom left, the button covers x from 100 to 300 and y from 100
  // to 200 in canvas units for any window shape. That puts (150, 150) inside it and (350, 150) 50
  // units to its right.
  rt->setAnchors({0, 0}, {0, 0});
  rt->pivot = {0, 0};
  rt->anchoredPosition = {100, 100};
  rt->sizeDelta = {200, 100};
  int clicks = 0;
  go->addComponent<Button>()->onClick.addListener([&] { ++clicks; });

  float s = w().y / 720;  // window pixels per canvas unit
  // The reverse of the mapping under test: at 2560x1440, s is 2 and canvas (150, 150) is pixel
  // (300, 1140).
  auto pixel = [&](Vector2 c) { return Vector2{c.x * s, w().y - c.y * s}; };
  Vector2 inside = pixel({150, 150}), outside = pixel({350, 150});
  rig.frame({mouseButton(true, SDL_BUTTON_LEFT, int(outside.x), int(outside.y)),
             mouseButton(false, SDL_BUTTON_LEFT, int(outside.x), int(outside.y))});
  EXPECT_EQ(clicks, 0);
  rig.frame({mouseButton(true, SDL_BUTTON_LEFT, int(inside.x), int(inside.y))});
  EXPECT_TRUE(rig.input().getMouseButtonDown(0));
  EXPECT_FALSE(rig.input().getButton("Fire1"));  // a click is the UI's, not an attack
  // The press and the release come in separate frames, so the button has to remember that it was
  // pressed until the pointer is let go over it.
  rig.frame({mouseButton(false, SDL_BUTTON_LEFT, int(inside.x), int(inside.y))});
  EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, MouseToCanvas, testing::Values(
    WindowCase{"reference 1280x720", {1280, 720}, false},
    WindowCase{"2560x1440 from a resize", {2560, 1440}, true},
    WindowCase{"wide 2560x1080", {2560, 1080}, false}));

struct LookCase {
  const char* why;
  Vector2 window;
  // Either one alone turns motion into looking around; with neither, the mouse only points.
  bool rightHeld, locked;
  bool looks;
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.why; }

class MouseLook : public testing::TestWithParam<LookCase> {};

TEST_P(MouseLook, MotionFeedsMouseAxesOnlyWhileLooking) {
  const LookCase& c = GetParam();
  ControlsRig rig(c.window);
  if (c.locked) rig.input().setCursorLock(CursorLockMode::Locked);
  if (c.rightHeld) rig.frame({mouseButton(true, SDL_BUTTON_RIGHT, 10, 10)});
  // Two motions in one frame add up: 30 + 10 = 40 across and -12 + 0 = -12 down. SDL's y grows
  // downwards, so the vertical axis reads +12 before scaling. The positions play no part in the
  // look.
  rig.frame({mouseMotion(20, 20, 30, -12), mouseMotion(25, 20, 10, 0)});
  // Scaling by 720 over the window's height makes the same share of the window turn the view
  // equally far. At 1440 high, each pixel counts half.
  float k = c.looks ? rig.sdl->mouseSensitivity * 720 / c.window.y : 0;
  EXPECT_FLOAT_EQ(rig.input().getAxis("Mouse X"), 40 * k);
  EXPECT_FLOAT_EQ(rig.input().getAxis("Mouse Y"), 12 * k);  // up is positive
  rig.frame();
  EXPECT_EQ(rig.input().getAxis("Mouse X"), 0);  // a delta lasts one frame
}

INSTANTIATE_TEST_SUITE_P(Mouse, MouseLook, testing::Values(
    LookCase{"plain motion only points", {1280, 720}, false, false, false},
    LookCase{"right button held", {1280, 720}, true, false, true},
    LookCase{"cursor locked", {1280, 720}, false, true, true},
    LookCase{"a larger window moves less per pixel", {2560, 1440}, true, false, true}));

TEST(MouseLook, ReleasingTheRightButtonStopsTheLook) {
  ControlsRig rig;
  // Events are handled in the order given, so the button is already up when the motion arrives. A
  // state looked at only once per frame could not tell this from a look.
  rig.frame({mouseButton(true, SDL_BUTTON_RIGHT, 10, 10), mouseButton(false, SDL_BUTTON_RIGHT, 10, 10),
             mouseMotion(30, 10, 20, 0)});
  EXPECT_EQ(rig.input().getAxis("Mouse X"), 0);
}

TEST(Mouse, SdlsCopyOfATouchIsNotASecondPointer) {
  ControlsRig rig;
  // SDL can send a mouse event of its own for a touch and marks it with SDL_TOUCH_MOUSEID. The
  // finger already arrives as a touch, so taking this one as well would count it twice.
  rig.frame({mouseButton(true, SDL_BUTTON_LEFT, 100, 100, SDL_TOUCH_MOUSEID)});
  EXPECT_FALSE(rig.input().getMouseButton(0));
}

// ---- fingers ------------------------------------------------------------------------------

TEST(Fingers, NormalisedPositionsBecomeCanvasUnitsWithYUp) {
  for (Vector2 window : {Vector2{1280, 720}, Vector2{1920, 720}}) {
    ControlsRig rig(window);
    // SDL measures y from the top, so 0.75 is a quarter of the way up: 0.25 x 720 = 180. In the
    // 1920 wide window x becomes 0.25 x 1920 = 480, so a width fixed at 1280 would fail there.
    rig.frame({fingerEvent(SDL_FINGERDOWN, 5, 0.25f, 0.75f)});
    ASSERT_EQ(rig.input().touchCount(), 1);
    Touch t = rig.input().getTouch(0);
    float width = 720 * window.x / window.y;
    EXPECT_FLOAT_EQ(t.position.x, 0.25f * width);
    EXPECT_FLOAT_EQ(t.position.y, 0.25f * 720);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    // The same SDL finger id continues the touch. It moves by 0.25 in x alone, so the delta is a
    // quarter of the canvas width.
    rig.frame({fingerEvent(SDL_FINGERMOTION, 5, 0.5f, 0.75f)});
    EXPECT_EQ(rig.input().getTouch(0).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(rig.input().getTouch(0).deltaPosition.x, 0.25f * width);
  }
}

TEST(Fingers, GetSmallIdsThatNeverShareAFrame) {
  ControlsRig rig;
  // SDL's ids can be any number, so fingers are renumbered in order of arrival: 1001 becomes 0 and
  // 77 becomes 1.
  rig.frame({fingerEvent(SDL_FINGERDOWN, 1001, 0.1f, 0.5f), fingerEvent(SDL_FINGERDOWN, 77, 0.9f, 0.5f)});
  ASSERT_EQ(rig.input().touchCount(), 2);
  EXPECT_EQ(rig.input().getTouch(0).fingerId, 0);
  EXPECT_EQ(rig.input().getTouch(1).fingerId, 1);

  // Id 0 is still listed as ended this frame, so the new finger may not take it.
  rig.frame({fingerEvent(SDL_FINGERUP, 1001, 0.1f, 0.5f), fingerEvent(SDL_FINGERDOWN, 3, 0.5f, 0.5f)});
  // Three entries: the ended finger 0, finger 1 still down, and the new one as 2. Reusing 0 here
  // would put two touches with one id in the same frame.
  ASSERT_EQ(rig.input().touchCount(), 3);
  EXPECT_EQ(rig.input().getTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(rig.input().getTouch(2).fingerId, 2);

  // An empty frame lets the ended touch drop out of the list and frees its id.
  rig.frame();
  rig.frame({fingerEvent(SDL_FINGERDOWN, 4, 0.2f, 0.5f)});
  // The newest finger is last in the list. Ids 1 and 2 are still held, so it takes the lowest free
  // one, 0.
  EXPECT_EQ(rig.input().getTouch(rig.input().touchCount() - 1).fingerId, 0);  // free again
}

// ---- text ---------------------------------------------------------------------------------

TEST(Text, TypingReachesAFieldThroughTheHooks) {
  ControlsRig rig;
  GameObject* canvas = rig.engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  auto* field = rig.engine.createObject("Name", canvas->transform())->addComponent<InputField>();
  int submitted = 0;
  // The input code knows nothing of text fields; it only calls these hooks. The test joins them to
  // a field by hand, and the lambdas refer to locals that outlast the frames below.
  rig.sdl->text.typed = [&](std::string_view s) { field->type(s); };
  rig.sdl->text.backspace = [&] { field->backspace(); };
  rig.sdl->text.submit = [&] { ++submitted; };

  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  // The event's text buffer has a fixed size, and snprintf cuts to it and always ends it with a
  // zero. The two escaped bytes are one accented letter in UTF-8.
  std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "Rex\xC3\xA9!");
  rig.frame({typed});
  EXPECT_EQ(field->text(), "Rex\xC3\xA9!");
  // A held Backspace repeats; each repeat deletes one character, not one byte.
  rig.frame({down(KEY(BACKSPACE, BACKSPACE)), keyEvent(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true)});
  EXPECT_EQ(field->text(), "Rex");
  rig.frame({down(KEY(RETURN, RETURN))});
  EXPECT_EQ(submitted, 1);
}

}  // namespace
}  // namespace sx
