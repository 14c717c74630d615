/*
 * Checks that a script of timed input steps, one JSON object per line, is parsed strictly and
 * played back on the right frames. Text goes through parse, or through load for a file, and gives
 * either a script or an error that names the line. The apply tests then feed the script rising
 * times: each call sends the steps that have come due to an Input and, for clicks, taps and quit,
 * to a sink that records them. A frame has to begin on the Input before the script is applied to
 * it.
 */
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace sx {
namespace {

// Records each call as text, so one vector comparison checks the kind, the arguments and the order
// together.
struct RecordingSink : ScriptSink {
  std::vector<std::string> calls;
  void click(std::string_view path) override { calls.push_back("click " + std::string(path)); }
  void tap(Vector2 p) override {
    // Coordinates are cut to whole numbers, so a fractional difference in a tap would not show
    // here.
    calls.push_back("tap " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
  }
  void quit() override { calls.push_back("quit"); }
};

// --- parsing errors ------------------------------------------------------------------------

struct BadScript {
  const char* name;
  const char* text;
  int line;
  const char* fragment;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// BadScript. Without it a failing case would print as raw bytes.
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class InputScriptErrors : public testing::TestWithParam<BadScript> {};

TEST_P(InputScriptErrors, NameTheLineAndTheProblem) {
  const BadScript& c = GetParam();
  std::string error;
  EXPECT_FALSE(InputScript::parse(c.text, error).has_value());
  std::string prefix = "line " + std::to_string(c.line) + ": ";
  EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
  EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptErrors,
    testing::Values(
        BadScript{"BadJson", R"({"at": 1, "click": })", 1, "invalid JSON"},
        BadScript{"NotAnObject", R"([1, 2])", 1, "expected a JSON object"},
        BadScript{"NoAction", R"({"at": 1})", 1, "no action"},
        BadScript{"TwoActions", R"({"at": 1, "click": "A", "quit": true})", 1,
                  R"(more than one action ("click" and "quit"))"},
        BadScript{"UnknownAction", R"({"at": 1, "jump": true})", 1, R"(unknown action "jump")"},
        BadScript{"AtNotANumber", R"({"at": "soon", "quit": true})", 1, R"("at" must be a number)"},
        BadScript{"AtMissing", R"({"quit": true})", 1, R"("at" is missing)"},
        BadScript{"AtNegative", R"({"at": -1, "quit": true})", 1, R"("at" must be zero or more)"},
        BadScript{"AtDecreasing", "{\"at\": 2, \"quit\": true}\n{\"at\": 1.5, \"quit\": true}", 2,
                  "before the previous line"},
        BadScript{"UnknownKeyName", R"({"at": 0, "key": "Hyper", "down": true})", 1,
                  R"(unknown key name "Hyper")"},
        BadScript{"DownMissing", R"({"at": 0, "button": "Fire2"})", 1, R"("down" is missing)"},
        BadScript{"DownNotBool", R"({"at": 0, "key": "X", "down": 1})", 1, R"("down" must be true or false)"},
        BadScript{"DownOnClick", R"({"at": 0, "click": "A", "down": true})", 1, R"("down" only goes with)"},
        BadScript{"EmptyClickPath", R"({"at": 0, "click": ""})", 1, R"("click" must be a non-empty string)"},
        BadScript{"AxisNotNumber", R"({"at": 0, "axis": {"Vertical": "up"}})", 1,
                  R"(axis "Vertical" must be a number)"},
        BadScript{"AxisEmpty", R"({"at": 0, "axis": {}})", 1, R"("axis" must be an object)"},
        BadScript{"TapWrongShape", R"({"at": 0, "tap": [1]})", 1, R"("tap" must be [x, y])"},
        BadScript{"QuitFalse", R"({"at": 0, "quit": false})", 1, R"("quit" must be true)"},
        BadScript{"CountsSkippedLines", "# intro\n\n{\"at\": 0, \"quit\": true}\n   \n{\"at\": 1}", 5,
                  "no action"}),
    [](const testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

class InputScriptFile : public testing::Test {
protected:
  // One file per test: CTest runs the tests of this fixture side by side.
  std::string path = testing::TempDir() + "input_script_" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl";
  // Binary mode keeps "\r\n" and "\n" exactly as given on every platform. The temporary stream
  // closes at the end of the statement, so the text is on disk before load reads it.
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(InputScriptFile, LoadErrorsNameTheFile) {
  write("{\"at\": 0, \"quit\": true}\n# note\n{\"at\": 1, \"jump\": true}\n");
  std::string error;
  EXPECT_FALSE(InputScript::load(path, error).has_value());
  EXPECT_EQ(error, path + ":3: unknown action \"jump\"");
}

TEST_F(InputScriptFile, LoadsAWindowsLineEndedFile) {
  write("{\"at\": 0, \"key\": \"Space\", \"down\": true}\r\n\r\n{\"at\": 0.5, \"quit\": true}\r\n");
  std::string error;
  auto script = InputScript::load(path, error);
  ASSERT_TRUE(script.has_value()) << error;
  EXPECT_TRUE(error.empty());
  ASSERT_EQ(script->steps().size(), 2u);
  EXPECT_EQ(script->steps()[0].key, KeyCode::Space);
  EXPECT_EQ(script->steps()[1].line, 3);
  // The duration is the time of the last step, not a number of steps or lines.
  EXPECT_DOUBLE_EQ(script->duration(), 0.5);
}

TEST(InputScript, MissingFileIsAnError) {
  std::string error;
  std::string path = testing::TempDir() + "no_such_script.jsonl";
  EXPECT_FALSE(InputScript::load(path, error).has_value());
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(InputScript, EmptyScriptIsFinishedAtOnce) {
  std::string error;
  auto script = InputScript::parse("# nothing yet\n\n", error);
  ASSERT_TRUE(script.has_value()) << error;
  // True before any call to apply: with no steps there is nothing to wait for.
  EXPECT_TRUE(script->finished());
}

// --- applying ------------------------------------------------------------------------------

constexpr const char* kScript = R"(# menu then a short fight
{"at": 0, "axis": {"Vertical": 1, "Horizontal": -0.5}}
{"at": 0.5, "button": "Fire2", "down": true}
{"at": 0.5, "click": "Canvas/Menu/Play"}
{"at": 1.0, "button": "Fire2", "down": false}
{"at": 1.0, "key": "x", "down": true}
{"at": 1.25, "tap": [10, 20]}
{"at": 2, "quit": true}
)";

class InputScriptApply : public testing::Test {
protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs on a script that did
  // not parse.
  void SetUp() override {
    std::string error;
    auto parsed = InputScript::parse(kScript, error);
    ASSERT_TRUE(parsed.has_value()) << error;
    script = std::move(*parsed);
  }
  // beginFrame comes first because it drops the edges of the frame before. Called after apply, it
  // would wipe the presses the script had just made.
  void frame(double t) {
    input.beginFrame();
    script.apply(t, input, sink);
  }
  InputScript script;
  Input input;
  RecordingSink sink;
};

TEST_F(InputScriptApply, StepsLandOnTheFrameTheirTimeIsReached) {
  frame(0.0);
  EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1.0f);
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), -0.5f);
  EXPECT_TRUE(sink.calls.empty());

  frame(0.25);
  EXPECT_FALSE(input.getButton("Fire2"));

  frame(0.5);
  EXPECT_TRUE(input.getButtonDown("Fire2"));
  // Two steps share the time 0.5, and both land in this frame: the button press in the Input and
  // the click in the sink.
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"click Canvas/Menu/Play"}));

  frame(0.75);
  EXPECT_TRUE(input.getButton("Fire2"));
  EXPECT_FALSE(input.getButtonDown("Fire2"));

  frame(1.0);
  EXPECT_TRUE(input.getButtonUp("Fire2"));
  // The script spells the key "x" in lower case, and it still resolves to KeyCode::X.
  EXPECT_TRUE(input.getKeyDown(KeyCode::X));

  frame(1.25);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.getTouch(0).position, Vector2(10, 20));
  // A tap goes both ways: it becomes a touch in the Input and a call on the sink.
  EXPECT_EQ(sink.calls.back(), "tap 10,20");

  // No step is due at 1.5. The touch ends because a tap lasts one frame: Began at 1.25, Ended
  // here, gone at 1.75.
  frame(1.5);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
  EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1.0f);  // axes stay set
  EXPECT_TRUE(input.getKey(KeyCode::X));

  frame(1.75);
  EXPECT_EQ(input.touchCount(), 0);
  // The quit step at 2 is still pending, although nothing is held back by the touch any more.
  EXPECT_FALSE(script.finished());

  frame(2.0);
  EXPECT_EQ(sink.calls.back(), "quit");
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(sink.calls.size(), 3u);
}

TEST_F(InputScriptApply, LongFrameAppliesEverythingDueInOrderOnce) {
  frame(5.0);
  // The calls come out in script order even though their times, 0.5, 1.25 and 2, all passed in a
  // single frame.
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"click Canvas/Menu/Play", "tap 10,20", "quit"}));
  // Fire2 went down and up inside this one frame: both edges show.
  EXPECT_TRUE(input.getButtonDown("Fire2"));
  EXPECT_TRUE(input.getButtonUp("Fire2"));
  EXPECT_FALSE(input.getButton("Fire2"));
  EXPECT_TRUE(script.finished());

  frame(6.0);
  // Steps already applied are not replayed when time moves on, so the count stays at 3.
  EXPECT_EQ(sink.calls.size(), 3u);
  EXPECT_FALSE(input.getButtonDown("Fire2"));
}

TEST_F(InputScriptApply, NothingRunsBeforeItsTime) {
  frame(-1.0);
  EXPECT_EQ(input.getAxis("Vertical"), 0.0f);
  // Just short of 0.5: a step waits until its time is reached and is not rounded to the nearest
  // frame.
  frame(0.4999);
  EXPECT_FALSE(input.getButton("Fire2"));
  EXPECT_TRUE(sink.calls.empty());
}

}  // namespace
}  // namespace sx
