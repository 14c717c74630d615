/*
 * Checks the input state that game code reads each frame: held, pressed and released flags, axes,
 * and touches with their phases. Events are fed in through setters, and beginFrame marks the
 * boundary at which one-frame facts such as edges, mouse deltas and finished touches expire while
 * held state carries over. The edge rules are written once as a table and run against several
 * kinds of control, so that they cannot drift apart. Limits, unknown names and values that are not
 * finite are covered as well.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sx {
namespace {

// --- edges -------------------------------------------------------------------------------

// One frame's events as 'd' (press) / 'u' (release), and what the frame must report as
// "hdu" with '-' for false.
struct EdgeCase {
  const char* name;
  // One string per frame, applied from left to right. An empty string is a frame without events,
  // and `expect` needs an entry for each frame.
  std::vector<std::string> events;
  std::vector<std::string> expect;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// Every way of pressing something must follow the same edge rules.
struct Channel {
  const char* name;
  // The pair hides which setter and getters a control uses, so a new kind of control gets the
  // whole edge table by adding one entry to channels().
  std::function<void(Input&, bool)> set;
  std::function<std::string(const Input&)> read;
};

std::string flags(bool held, bool down, bool up) {
  // The braces pick the constructor that takes a list of characters, giving a three-letter string
  // such as "hd-".
  return {held ? 'h' : '-', down ? 'd' : '-', up ? 'u' : '-'};
}

const std::vector<Channel>& channels() {
  static const std::vector<Channel> all = {
      {"built-in button", [](Input& in, bool d) { in.setButton("Jump", d); },
       [](const Input& in) { return flags(in.getButton("Jump"), in.getButtonDown("Jump"), in.getButtonUp("Jump")); }},
      {"new button", [](Input& in, bool d) { in.setButton("Dash", d); },
       [](const Input& in) { return flags(in.getButton("Dash"), in.getButtonDown("Dash"), in.getButtonUp("Dash")); }},
      {"key", [](Input& in, bool d) { in.setKey(KeyCode::Space, d); },
       [](const Input& in) {
         return flags(in.getKey(KeyCode::Space), in.getKeyDown(KeyCode::Space), in.getKeyUp(KeyCode::Space));
       }},
      {"mouse button", [](Input& in, bool d) { in.setMouseButton(1, d); },
       [](const Input& in) { return flags(in.getMouseButton(1), in.getMouseButtonDown(1), in.getMouseButtonUp(1)); }},
  };
  return all;
}

class InputEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(InputEdges, ReportsHeldDownUpPerFrame) {
  const EdgeCase& c = GetParam();
  // Fatal on purpose of safety: the loop below indexes `expect` by the frame number of `events`.
  ASSERT_EQ(c.events.size(), c.expect.size());
  for (const Channel& ch : channels()) {
    SCOPED_TRACE(ch.name);
    // A fresh Input for each channel, so a control left held by one cannot leak into the next.
    Input input;
    for (size_t f = 0; f < c.events.size(); ++f) {
      input.beginFrame();
      for (char e : c.events[f]) ch.set(input, e == 'd');
      EXPECT_EQ(ch.read(input), c.expect[f]) << "frame " << f;
    }
  }
}

// Edges add up within a frame instead of cancelling. With "d" and then "ud", the second frame
// starts held, is released and pressed again, and reports "hdu". Events that change nothing leave
// no edge: a second "d" while held reads "h--", and a "u" when not held reads "---".
INSTANTIATE_TEST_SUITE_P(
    Cases, InputEdges,
    testing::Values(
        EdgeCase{"PressHoldRelease", {"d", "", "u", ""}, {"hd-", "h--", "--u", "---"}},
        EdgeCase{"PressAndReleaseSameFrame", {"du", ""}, {"-du", "---"}},
        EdgeCase{"ReleaseAndPressSameFrame", {"d", "ud", ""}, {"hd-", "hdu", "h--"}},
        EdgeCase{"RepeatedPressWhileHeld", {"d", "d", "d"}, {"hd-", "h--", "h--"}},
        EdgeCase{"ReleaseWhenNotHeld", {"u", "du", "u"}, {"---", "-du", "---"}},
        EdgeCase{"PressReleasePressSameFrame", {"dud", "u"}, {"hdu", "--u"}}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST(Input, UnknownNamesAndOutOfRangeReadAsNothing) {
  Input input;
  input.setButton("Jump", true);
  input.setKey(KeyCode::A, true);
  EXPECT_EQ(input.getAxis("NoSuchAxis"), 0.0f);
  EXPECT_FALSE(input.getButton("NoSuchButton"));
  EXPECT_FALSE(input.getKey(KeyCode::None));
  EXPECT_FALSE(input.getKey(KeyCode::Count));
  EXPECT_FALSE(input.getMouseButton(-1));
  // Valid mouse buttons run from 0 to kMouseButtons - 1, so this is the first index past the end.
  EXPECT_FALSE(input.getMouseButton(Input::kMouseButtons));
  // Asking for a touch that is not there gives a placeholder with finger id -1, so callers need
  // not check the count first.
  EXPECT_EQ(input.getTouch(0).fingerId, -1);
}

TEST(Input, AnyKeyCoversKeysMouseAndButtons) {
  Input input;
  EXPECT_FALSE(input.anyKey());
  EXPECT_FALSE(input.anyKeyDown());
  // One Input serves all the channels here, so each must be released at the end of its turn or the
  // next would find anyKey already true.
  for (const Channel& ch : channels()) {
    SCOPED_TRACE(ch.name);
    input.beginFrame();
    ch.set(input, true);
    EXPECT_TRUE(input.anyKey());
    EXPECT_TRUE(input.anyKeyDown());
    input.beginFrame();
    EXPECT_TRUE(input.anyKey());
    EXPECT_FALSE(input.anyKeyDown());
    ch.set(input, false);
    EXPECT_FALSE(input.anyKey());
  }
}

TEST(Input, ButtonTableFullRejectsNewNamesOnly) {
  Input input;
  int accepted = 0;
  // Tries five more names than the limit, so some must be refused. The test does not fix how many,
  // only that not all are accepted.
  for (int i = 0; i < Input::kMaxButtons + 5; ++i)
    accepted += input.setButton("B" + std::to_string(i), true) ? 1 : 0;
  EXPECT_LT(accepted, Input::kMaxButtons + 5);
  // A name the table already knows is still accepted when there is no room for new ones.
  EXPECT_TRUE(input.setButton("Jump", true));
  EXPECT_TRUE(input.getButton("Jump"));
  EXPECT_TRUE(input.getButton("B0"));
}

TEST(Input, ReleaseAllGivesUpEdgesAndClearsState) {
  Input input;
  input.setKey(KeyCode::W, true);
  input.setButton("Fire1", true);
  input.setAxis("Vertical", 1);
  input.touchDown(3, {5, 5});
  // Starts a new frame so that the presses above are old news, and what is read next comes from
  // releaseAll.
  input.beginFrame();
  input.releaseAll();
  EXPECT_TRUE(input.getKeyUp(KeyCode::W));
  EXPECT_TRUE(input.getButtonUp("Fire1"));
  EXPECT_FALSE(input.anyKey());
  EXPECT_EQ(input.getAxis("Vertical"), 0.0f);
  ASSERT_EQ(input.touchCount(), 1);
  // A cancelled touch stays listed for the rest of this frame, so game code can see that it ended,
  // and goes at the next beginFrame.
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Canceled);
  input.beginFrame();
  EXPECT_EQ(input.touchCount(), 0);
}

// --- keys --------------------------------------------------------------------------------

TEST(KeyNames, EveryKeyRoundTripsThroughItsName) {
  // Casts each integer below the count, so key codes must run without gaps. Each needs a name of
  // its own, even when case is ignored, or the lookup would return another key.
  for (int i = 1; i < kKeyCodeCount; ++i) {
    KeyCode k = static_cast<KeyCode>(i);
    std::string_view name = keyName(k);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(keyFromName(name), k) << name;
  }
}

TEST(KeyNames, LookupIgnoresCaseAndRejectsUnknown) {
  struct Case { const char* name; KeyCode key; };
  const Case cases[] = {
      {"X", KeyCode::X},           {"x", KeyCode::X},           {"Alpha1", KeyCode::Alpha1},
      {"space", KeyCode::Space},   {"Escape", KeyCode::Escape}, {"Mouse0", KeyCode::Mouse0},
      {"UpArrow", KeyCode::UpArrow}, {"F11", KeyCode::F11},     {"Hyper", KeyCode::None},
      {"", KeyCode::None},         {"Alpha", KeyCode::None},    {"XX", KeyCode::None},
  };
  // "Alpha" and "XX" show that the whole name has to match: neither a prefix of a name nor a name
  // with extra letters counts.
  for (const Case& c : cases) EXPECT_EQ(keyFromName(c.name), c.key) << '"' << c.name << '"';
}

TEST(Input, MouseButtonsAreTheMouseKeys) {
  Input input;
  // Mouse buttons and the Mouse keys share one state, so setting either side shows on the other,
  // edges included.
  input.setKey(KeyCode::Mouse2, true);
  EXPECT_TRUE(input.getMouseButtonDown(2));
  input.setMouseButton(0, true);
  EXPECT_TRUE(input.getKeyDown(KeyCode::Mouse0));
}

// --- axes --------------------------------------------------------------------------------

TEST(InputAxes, ClampsStickAxesButNotMouseDeltas) {
  struct Case { const char* axis; float set; float expect; };
  const Case cases[] = {
      {"Horizontal", 2.0f, 1.0f},   {"Horizontal", -0.25f, -0.25f}, {"Vertical", -3.0f, -1.0f},
      {"Vertical", 1.0f, 1.0f},     {"Throttle", 5.0f, 1.0f},       {"Mouse X", 7.5f, 7.5f},
      {"Mouse Y", -40.0f, -40.0f},  {"Horizontal", NAN, 0.0f},      {"Mouse X", INFINITY, 0.0f},
  };
  // Values that are not finite read as 0, even on the mouse axes, where there is no clamp to catch
  // infinity. Setting them still succeeds, and a new name such as "Throttle" is clamped like a
  // stick.
  for (const Case& c : cases) {
    Input input;
    ASSERT_TRUE(input.setAxis(c.axis, c.set));
    EXPECT_EQ(input.getAxis(c.axis), c.expect) << c.axis << " set to " << c.set;
    EXPECT_EQ(input.getAxisRaw(c.axis), c.expect) << c.axis << " set to " << c.set;
  }
}

TEST(InputAxes, SetAxesStayWhileMouseDeltaLastsOneFrame) {
  Input input;
  input.setAxis("Horizontal", 0.5f);
  input.setAxis("Mouse X", 2.0f);
  input.addMouseDelta({3, -4});
  input.addMouseDelta({1, 1});
  // The set value and the deltas add up: 2 + 3 + 1 = 6 for X, and 0 - 4 + 1 = -3 for Y. After
  // beginFrame only the set 2 is left.
  EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 6.0f);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), -3.0f);
  input.beginFrame();
  EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 2.0f);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), 0.0f);
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.5f);
}

// --- touches -----------------------------------------------------------------------------

class InputTouches : public testing::Test {
protected:
  Input input;
  Touch only() {
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. With
    // a wrong count the test is marked failed and goes on.
    EXPECT_EQ(input.touchCount(), 1);
    return input.getTouch(0);
  }
};

TEST_F(InputTouches, PhasesFollowTheFingerAcrossFrames) {
  input.beginFrame();
  input.touchDown(4, {10, 10});
  EXPECT_EQ(only().phase, TouchPhase::Began);
  EXPECT_EQ(only().fingerId, 4);

  input.beginFrame();
  EXPECT_EQ(only().phase, TouchPhase::Stationary);

  input.beginFrame();
  input.touchMove(4, {13, 14});
  input.touchMove(4, {15, 20});
  EXPECT_EQ(only().phase, TouchPhase::Moved);
  EXPECT_EQ(only().position, Vector2(15, 20));
  // Measured from where the finger was when the frame began, across both moves: (15,20) - (10,10)
  // = (5,10).
  EXPECT_EQ(only().deltaPosition, Vector2(5, 10));

  input.beginFrame();
  input.touchMove(4, {15, 20});  // same place: not a move
  EXPECT_EQ(only().phase, TouchPhase::Stationary);
  EXPECT_EQ(only().deltaPosition, Vector2(0, 0));

  input.beginFrame();
  input.touchUp(4, {16, 20});
  EXPECT_EQ(only().phase, TouchPhase::Ended);
  // Lifting carries a position of its own, so the last place is where the finger left, not where
  // it last moved.
  EXPECT_EQ(only().position, Vector2(16, 20));

  input.beginFrame();
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTouches, DownAndUpInOneFrameShowsBeganThenEnded) {
  input.beginFrame();
  input.touchDown(0, {1, 2});
  input.touchUp(0, {1, 2});
  // The lift is held back for a frame. Otherwise a quick touch would show as Ended alone, and code
  // waiting for Began would miss it.
  EXPECT_EQ(only().phase, TouchPhase::Began);
  EXPECT_FALSE(input.touchMove(0, {9, 9}));  // already lifted
  input.beginFrame();
  EXPECT_EQ(only().phase, TouchPhase::Ended);
  EXPECT_EQ(only().position, Vector2(1, 2));
  input.beginFrame();
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTouches, TapIsOneFrameTouchWithAFreeFingerId) {
  input.touchDown(0, {0, 0});
  int a = input.tap({50, 60});
  int b = input.tap({70, 80});
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  // Each tap takes an id that no current touch uses, so it cannot be confused with the real finger
  // 0 or with the other tap.
  EXPECT_NE(a, b);
  ASSERT_EQ(input.touchCount(), 3);
  EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(input.getTouch(1).position, Vector2(50, 60));
  input.beginFrame();
  ASSERT_EQ(input.touchCount(), 3);
  EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Ended);
  EXPECT_EQ(input.getTouch(2).phase, TouchPhase::Ended);
  input.beginFrame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).fingerId, 0);
}

TEST_F(InputTouches, FingerIdReusedWhileOldTouchShowsEnded) {
  input.touchDown(1, {0, 0});
  input.beginFrame();
  input.touchUp(1, {0, 0});
  input.touchDown(1, {30, 30});
  // Two touches with finger id 1 exist in this frame, so an id alone does not identify a touch
  // while an old one is still showing Ended.
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Began);
  input.beginFrame();
  // Dropping the ended touch moves the new one from index 1 to 0: an index is good for one frame
  // only.
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).position, Vector2(30, 30));
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputTouches, ExtraFingersBeyondTheLimitAreRefused) {
  for (int i = 0; i < Input::kMaxTouches; ++i) EXPECT_TRUE(input.touchDown(i, {float(i), 0}));
  EXPECT_FALSE(input.touchDown(99, {0, 0}));
  // With the table full, a tap has no id to give and returns -1.
  EXPECT_EQ(input.tap({0, 0}), -1);
  EXPECT_EQ(input.touchCount(), Input::kMaxTouches);
  EXPECT_FALSE(input.touchUp(99, {0, 0}));
}

}  // namespace
}  // namespace sx
