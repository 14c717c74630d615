/*
 * Drives buttons from scripted input and from object paths, and checks both the clicks that land
 * and the reasons logged for those that don't. The fixture loads a small menu into an engine with
 * a UISystem and counts clicks through listeners. Scripts are parsed, then applied by an input
 * source while the engine is stepped, and UIScriptSink turns their click, tap and quit entries
 * into UI actions. Path tests skip the script and call clickPath directly.
 */
#include <gtest/gtest.h>

#include "engine/input/InputScript.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UI.h"
#include "support/Probe.h"

namespace sx {
namespace {

// The menu fixture: Play at the centre, just above it Locked (not interactable until Play is
// clicked), an inactive Hud canvas and a button on no canvas.
class UiScript : public testing::Test {
protected:
  // Must be declared before the sink, which is built from it; members are initialised in
  // declaration order and destroyed in reverse.
  Engine engine;
  UIScriptSink sink{engine};

  // The system is added before the menu is loaded. The log is cleared after loading because later
  // tests count its lines or expect it to be empty.
  UiScript() {
    installed = &engine.addModule<UISystem>(engine);
    auto file = test::fixtures("ui") / "menu.json";
    engine.loadObjects(SceneLoader::parseFile(file, "menu.json"), "menu.json");
    engine.log().clear();
    count("Canvas/Panel/Play", plays);
    count("Canvas/Panel/Locked", unlocked);
  }
  // The listener keeps a reference to n, so pass a counter that lives as long as the button, as
  // the fixture's members do. The path must name an object with a Button.
  void count(const char* path, int& n) {
    engine.find(path)->getComponent<Button>()->onClick.addListener([&n] { ++n; });
  }
  // ASSERT_TRUE needs a void function, and on a parse error it leaves just this helper, not the
  // calling test. Call it once per test: a further call would add a second input source playing
  // the same script member.
  void run(const char* text, double seconds) {
    std::string error;
    auto parsed = InputScript::parse(text, error);
    ASSERT_TRUE(parsed.has_value()) << error;
    // Kept in the fixture because the input source reads it on later frames, after the local
    // result has gone.
    script = std::move(*parsed);
    // Unscaled time keeps the script's schedule independent of the engine's time scale.
    engine.addInputSource([this](Engine& e) { script.apply(e.time().unscaledTime(), e.input(), sink); });
    test::simulate(engine, seconds);
  }
  UISystem* installed = nullptr;
  InputScript script;
  int plays = 0, unlocked = 0;
};

// The first click on Locked is refused, and the click on Play unlocks it, so the second one
// counts. The tap at (640, 420) lands on Play and brings plays to 2; the one at (10, 10) hits
// nothing and is logged.
TEST_F(UiScript, ClicksTapsAndQuitReachTheUi) {
  run(R"({"at": 0, "click": "Canvas/Panel/Locked"}
{"at": 0.1, "click": "Canvas/Panel/Play"}
{"at": 0.2, "click": "Canvas/Panel/Locked"}
{"at": 0.3, "tap": [640, 420]}
{"at": 0.3, "tap": [10, 10]}
{"at": 0.5, "quit": true})",
      1.0);
  EXPECT_TRUE(engine.log().contains("cannot click \"Canvas/Panel/Locked\": it is not interactable"));
  EXPECT_EQ(plays, 2) << "one click and one tap; the tap's touch must not click again";
  EXPECT_EQ(unlocked, 1);
  EXPECT_TRUE(engine.log().contains("tap at (10, 10): no button to press there"));
  EXPECT_EQ(engine.find("Canvas/Panel/Play/Label")->getComponent<Text>()->text, "Loading");
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(engine.module<UISystem>(), installed) << "the sink uses the engine's system";
}

// The name is more than a label: the test picks its preparation by it. The reason is the exact end
// of the expected log line.
struct Refusal {
  const char* name;
  const char* path;
  const char* reason;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base next to the one from UiScript.
class UiClickPathRefusals : public UiScript, public testing::WithParamInterface<Refusal> {};

TEST_P(UiClickPathRefusals, LogThePathAndTheReason) {
  // Three cases use the same usable button and differ just in what is switched off here. Renaming
  // one in the table without changing these strings would leave Play clickable. The other cases
  // need nothing, since the loaded menu already has them in the wanted state.
  if (std::string(GetParam().name) == "DisabledButton")
    engine.find("Canvas/Panel/Play")->getComponent<Button>()->setEnabled(false);
  if (std::string(GetParam().name) == "DisabledCanvas") engine.find("Canvas")->getComponent<Canvas>()->setEnabled(false);
  if (std::string(GetParam().name) == "InactiveParent") engine.find("Canvas/Panel")->setActive(false);

  EXPECT_FALSE(installed->clickPath(GetParam().path));
  EXPECT_EQ(plays, 0);
  // Exactly one line, so a refusal is neither silent nor reported twice. It is fatal because the
  // next line reads element 0.
  ASSERT_EQ(engine.log().lines().size(), 1u);
  EXPECT_EQ(engine.log().lines()[0].text, "cannot click \"" + std::string(GetParam().path) + "\": " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiClickPathRefusals,
    testing::Values(Refusal{"NoObject", "Canvas/Panel/Quit", "there is no such object"},
                    Refusal{"NoButton", "Canvas/Panel", "the object has no Button"},
                    Refusal{"NotInteractable", "Canvas/Panel/Locked", "it is not interactable"},
                    Refusal{"InactiveCanvasObject", "Hud/Pause", "the object is inactive"},
                    Refusal{"InactiveParent", "Canvas/Panel/Play", "the object is inactive"},
                    Refusal{"DisabledButton", "Canvas/Panel/Play", "the component is disabled"},
                    Refusal{"DisabledCanvas", "Canvas/Panel/Play", "its canvas is disabled"},
                    Refusal{"NotOnACanvas", "Loose", "it is not on a canvas"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A leading slash is accepted and reaches the same button, hence two clicks. A successful press
// logs nothing.
TEST_F(UiScript, ClickPathPressesAnUsableButton) {
  EXPECT_TRUE(installed->clickPath("Canvas/Panel/Play"));
  EXPECT_TRUE(installed->clickPath("/Canvas/Panel/Play"));
  EXPECT_EQ(plays, 2);
  EXPECT_TRUE(engine.log().lines().empty());
}

// No UISystem is added by the test, so one that exists after the tap was put there by the sink.
TEST(UiScriptSinkSetup, AddsTheSystemWhenMissing) {
  Engine engine;
  UIScriptSink sink(engine);
  sink.tap({1, 1});
  EXPECT_NE(engine.module<UISystem>(), nullptr);
}

}  // namespace
}  // namespace sx
