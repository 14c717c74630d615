/*
 * Checks that calls written in a scene file, as a target path, a "Type.Operation" name and an
 * optional argument, reach the right component when a button, slider or input field fires. Tests
 * load JSON into an engine, fire the control and read what a small recording component has noted.
 * Mistakes visible in the file stop the load with a LoadError, while those found when the event
 * fires go to the log and let the remaining calls run.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneLoader.h"
#include "engine/ui/UI.h"
#include "support/Probe.h"

namespace sx {
namespace {

class UiQuest : public Behaviour {
public:
  int started = 0, healed = 0;
  std::string said;
  float level = -1;
  // Optional list shared with a test's listeners; while it is null, heal just counts.
  std::vector<std::string>* order = nullptr;

  // The names given here are what a file writes after the dot. Between them the four operations
  // take no argument, an integer, a string and a float.
  static void describe(Describe<UiQuest>& d) {
    d.op("StartGame", &UiQuest::startGame).op("Heal", &UiQuest::heal).op("Say", &UiQuest::say).op("SetLevel", &UiQuest::setLevel);
  }
  void startGame() { ++started; }
  void heal(int n) {
    healed += n;
    if (order) order->push_back("heal");
  }
  void say(std::string s) { said = std::move(s); }
  void setLevel(float f) { level = f; }
};
SX_COMPONENT(UiQuest);

// Bindings naming UiQuest reach this one too.
class UiBoss : public UiQuest {
public:
  // Taking over the base's operations makes both UiQuest.Heal and UiBoss.Say valid for an object
  // that has just a UiBoss.
  static void describe(Describe<UiBoss>& d) { d.base<UiQuest>(); }
};
SX_COMPONENT(UiBoss);

class UiBindings : public testing::Test {
protected:
  Engine engine;
  // Must stay below engine, which its initializer uses: members are built in the order they are
  // declared.
  UISystem& ui = engine.addModule<UISystem>(engine);

  // A LoadError passes through to the caller. Clearing the log afterwards leaves a test just the
  // lines its own actions cause.
  void load(const std::string& text) {
    engine.loadObjects(SceneLoader::parse(text, "ui.json"), "ui.json");
    engine.log().clear();
  }
  template <class T>
  T* get(const char* path) {
    GameObject* go = engine.find(path);
    return go ? go->getComponent<T>() : nullptr;
  }
};

TEST_F(UiBindings, ClickCallsEveryBoundOperationWithItsArgument) {
  load(R"({"objects": [
    {"name": "Player", "components": [{"type": "UiBoss"}]},
    {"name": "Menu", "children": [{"name": "Panel"}, {"name": "Help", "active": false}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Go", "components": [{"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Button", "onClick": [
        {"target": "Player", "call": "UiQuest.StartGame"},
        {"target": "Player", "call": "UiQuest.Heal", "arg": 3},
        {"target": "Player", "call": "UiBoss.Say", "arg": "hello"},
        {"target": "Menu/Panel", "call": "GameObject.SetActive", "arg": false},
        {"target": "Menu/Help", "call": "GameObject.SetActive", "arg": true}]}]}]}]})");
  auto* quest = get<UiBoss>("Player");
  ASSERT_NE(quest, nullptr);
  GameObject* panel = engine.find("Menu/Panel");

  // The points fit a button centred on (640, 360): 200 by 80 covers x 540 to 740 and y 320 to 400,
  // so 700 hits and 800 misses.
  EXPECT_TRUE(ui.click({700, 390}));
  EXPECT_EQ(quest->started, 1);
  EXPECT_EQ(quest->healed, 3);
  EXPECT_EQ(quest->said, "hello");
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_NE(engine.find("Menu/Help"), nullptr) << "an inactive target is still reached";

  EXPECT_FALSE(ui.click({800, 390})) << "outside the button";
  EXPECT_TRUE(ui.click({640, 360}));
  EXPECT_EQ(quest->healed, 6);
  // The message is built just when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(engine.log().lines().empty()) << engine.log().lines().front().text;
}

TEST_F(UiBindings, FileBindingsRunBeforeCodeListeners) {
  load(R"({"objects": [
    {"name": "Player", "components": [{"type": "UiQuest"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Go", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [
        {"target": "Player", "call": "UiQuest.Heal", "arg": 1}]}]}]}]})");
  std::vector<std::string> order;
  // heal writes into the same list as the listeners, which makes the order across both kinds
  // visible.
  get<UiQuest>("Player")->order = &order;
  Button* go = get<Button>("Canvas/Go");
  int first = go->onClick.addListener([&] { order.push_back("first"); });
  go->onClick.addListener([&] { order.push_back("second"); });
  EXPECT_TRUE(go->press());
  EXPECT_EQ(order, (std::vector<std::string>{"heal", "first", "second"}));

  go->onClick.removeListener(first);
  order.clear();
  go->press();
  EXPECT_EQ(order, (std::vector<std::string>{"heal", "second"}));

  go->onClick.removeAllListeners();
  order.clear();
  go->press();
  EXPECT_EQ(order, std::vector<std::string>{"heal"}) << "the file's bindings stay";
}

TEST_F(UiBindings, CopiesKeepBindingsIntoTheCopyButNotListeners) {
  // The target is an ancestor of the button and lies inside the tree that gets copied, so the
  // copied binding has a counterpart to point at.
  load(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Dialog", "children": [
        {"name": "Close", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [
          {"target": "Canvas/Dialog", "call": "GameObject.SetActive", "arg": false}]}]}]}]}]})");
  GameObject* dialog = engine.find("Canvas/Dialog");
  int heard = 0;
  dialog->transform()->find("Close")->gameObject()->getComponent<Button>()->onClick.addListener([&] { ++heard; });

  GameObject* copy = engine.instantiate(*dialog, dialog->transform()->parent());
  Button* copyClose = copy->transform()->find("Close")->gameObject()->getComponent<Button>();
  // File calls are not counted as listeners: the count is 0 and the press below still works.
  EXPECT_EQ(copyClose->onClick.listenerCount(), 0u);
  ASSERT_TRUE(copyClose->press());
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_TRUE(dialog->activeSelf()) << "the copy's binding points at the copy";
  EXPECT_EQ(heard, 0);

  // Saving writes the path of the object the binding now points at, including the (Clone) suffix.
  // The J delimiter is needed because the text holds a closing parenthesis followed by a quote,
  // which would end a plain raw string.
  Json saved = Codec<UIEvent<>>::save(copyClose->onClick, SaveContext{});
  EXPECT_EQ(saved.dump(), R"J([{"target":"Canvas/Dialog(Clone)","call":"GameObject.SetActive","arg":false}])J");
}

TEST_F(UiBindings, RuntimeFailuresAreLoggedAndTheRestStillRuns) {
  // The argument "lots" gets through the load because a string is an allowed kind there; that heal
  // wants an integer is found out when the button is pressed.
  load(R"({"objects": [
    {"name": "Player", "components": [{"type": "UiQuest"}]},
    {"name": "Rock"},
    {"name": "Gone", "components": [{"type": "UiQuest"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Go", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [
        {"target": "Gone", "call": "UiQuest.Heal", "arg": 1},
        {"target": "Rock", "call": "UiQuest.Heal", "arg": 1},
        {"target": "Player", "call": "UiQuest.Heal", "arg": "lots"},
        {"target": "Player", "call": "UiQuest.Heal", "arg": 2}]}]}]}]})");
  // Gone has to exist during the load, which rejects unknown targets, and is removed afterwards.
  engine.destroy(engine.find("Gone"));
  engine.step(test::frame);
  EXPECT_TRUE(get<Button>("Canvas/Go")->press());
  EXPECT_EQ(get<UiQuest>("Player")->healed, 2);
  const Log& log = engine.log();
  EXPECT_TRUE(log.contains("Canvas/Go onClick: the target of UiQuest.Heal is missing"));
  EXPECT_TRUE(log.contains("Canvas/Go onClick: Rock has no UiQuest for UiQuest.Heal"));
  EXPECT_TRUE(log.contains("Canvas/Go onClick: UiQuest.Heal does not take \"lots\""));
  EXPECT_EQ(log.lines().size(), 3u);
}

struct BadBinding {
  // Becomes part of the test's name, so it has to be unique and without spaces.
  const char* name;
  const char* binding;
  const char* error;  // the whole message after the file name
};
// GoogleTest finds this by argument type and prints the name in place of the raw bytes.
void PrintTo(const BadBinding& c, std::ostream* os) { *os << c.name; }

class UiBadBindings : public UiBindings, public testing::WithParamInterface<BadBinding> {};

TEST_P(UiBadBindings, FailTheLoadNamingTheJsonPath) {
  // A valid binding comes first, so the faulty one has index 1 and a path that stopped at the
  // first binding would be noticed.
  std::string text = R"({"objects": [{"name": "Player", "components": [{"type": "UiQuest"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "Button", "onClick": [
      {"target": "Player", "call": "UiQuest.StartGame"}, )" + std::string(GetParam().binding) + "]}]}]}";
  try {
    load(text);
    FAIL() << "loaded";
  } catch (const LoadError& e) {
    EXPECT_EQ(std::string(e.what()), std::string("ui.json: objects[1].components[1].onClick[1]") + GetParam().error);
  }
  EXPECT_EQ(engine.find("Canvas"), nullptr) << "nothing of a failed file joins the scene";
}

// An error that begins with a dot and a name blames that member of the binding; one that begins
// with a colon blames the binding as a whole, as when a needed argument is absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiBadBindings,
    testing::Values(
        BadBinding{"UnknownType", R"({"target": "Player", "call": "Quest.Heal", "arg": 1})", R"(.call: no component type "Quest")"},
        BadBinding{"UnknownOperation", R"({"target": "Player", "call": "UiQuest.Fly"})", R"(.call: UiQuest has no operation "Fly")"},
        BadBinding{"NotTypeDotOperation", R"({"target": "Player", "call": "StartGame"})",
                   R"(.call: expected "Type.Operation", got "StartGame")"},
        BadBinding{"GameObjectOtherThanSetActive", R"({"target": "Player", "call": "GameObject.Destroy"})",
                   R"(.call: GameObject has no operation "Destroy" (it has SetActive))"},
        BadBinding{"SetActiveWithoutArg", R"({"target": "Player", "call": "GameObject.SetActive"})",
                   R"(: GameObject.SetActive needs "arg": true or false)"},
        BadBinding{"SetActiveWithInt", R"({"target": "Player", "call": "GameObject.SetActive", "arg": 1})",
                   R"(.arg: GameObject.SetActive takes true or false)"},
        BadBinding{"ArgForNoArgument", R"({"target": "Player", "call": "UiQuest.StartGame", "arg": 1})",
                   R"(.arg: UiQuest.StartGame takes no argument)"},
        BadBinding{"MissingArgument", R"({"target": "Player", "call": "UiQuest.Heal"})",
                   R"(: UiQuest.Heal takes an argument: give it an "arg")"},
        BadBinding{"ArgOfWrongKind", R"({"target": "Player", "call": "UiQuest.Heal", "arg": [1]})",
                   R"(.arg: expected an integer, a number, a boolean or a string, got an array)"},
        BadBinding{"MissingTarget", R"({"call": "UiQuest.StartGame"})", R"(: missing "target")"},
        BadBinding{"NoSuchTarget", R"({"target": "Nobody", "call": "UiQuest.StartGame"})", R"(.target: no object "Nobody")"},
        BadBinding{"UnknownMember", R"({"target": "Player", "call": "UiQuest.Heal", "args": 1})",
                   R"(.args: unknown member of a binding, expected "target", "call" or "arg")"}),
    [](const testing::TestParamInfo<BadBinding>& info) { return std::string(info.param.name); });

// SetLevel has no arg and receives the slider's 7.5, whereas Heal gets its fixed 1. Leaving the
// argument out works because this event carries a value; for a click, which has none, it fails the
// load.
TEST_F(UiBindings, ValueEventsPassTheirValueUnlessTheBindingFixesOne) {
  load(R"({"objects": [
    {"name": "Player", "components": [{"type": "UiQuest"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Volume", "components": [{"type": "Slider", "maxValue": 10, "onValueChanged": [
        {"target": "Player", "call": "UiQuest.SetLevel"},
        {"target": "Player", "call": "UiQuest.Heal", "arg": 1}]}]},
      {"name": "Name", "components": [{"type": "InputField", "characterLimit": 5,
        "onValueChanged": [{"target": "Player", "call": "UiQuest.Say"}],
        "onEndEdit": [{"target": "Player", "call": "UiQuest.Heal", "arg": 10}]}]}]}]})");
  auto* quest = get<UiQuest>("Player");
  get<Slider>("Canvas/Volume")->setValue(7.5f);
  EXPECT_FLOAT_EQ(quest->level, 7.5f);
  EXPECT_EQ(quest->healed, 1);

  auto* name = get<InputField>("Canvas/Name");
  name->setText("Stomrax");
  // The limit of 5 is applied before the event goes out: of seven letters Say is left with the
  // first five.
  EXPECT_EQ(quest->said, "Stomr");
  name->endEdit();
  // 1 from the slider plus the fixed 10 from onEndEdit.
  EXPECT_EQ(quest->healed, 11);
}

}  // namespace
}  // namespace sx
