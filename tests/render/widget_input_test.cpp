// Pointer and keyboard on the controls the renderer draws: sliders follow a drag, input
// fields take focus on a press and the keyboard's text while focused.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/Input.h"
#include "engine/render/WidgetInput.h"
#include "engine/ui/UI.h"

namespace sx {
namespace {

class WidgetInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine.addModule<UISystem>(engine);
    widgets = &engine.addModule<WidgetInput>(engine);
    widgets->onFocusChanged = [this](bool on) { focusChanges.push_back(on); };
    engine.addInputSource([this](Engine& e) {
      if (pointer) pointer(e.input());
    });
    GameObject* c = engine.createObject("Canvas");
    c->addComponent<Canvas>();
    slider = place("Volume", {100, 100, 400, 40})->addComponent<Slider>();
    field = place("Name", {100, 300, 400, 60})->addComponent<InputField>();
    field->onEndEdit.addListener([this](const std::string& t) { ended.push_back(t); });
  }
  GameObject* place(const std::string& name, Rect r) {
    GameObject* go = engine.createObject(name, engine.find("Canvas")->transform());
    auto* rt = go->addComponent<RectTransform>();
    rt->setAnchors({0, 0}, {0, 0});
    rt->pivot = {0, 0};
    rt->anchoredPosition = {r.x, r.y};
    rt->sizeDelta = {r.width, r.height};
    return go;
  }
  // One frame with the mouse at `p`, button 0 held or not.
  void mouse(Vector2 p, bool held) {
    pointer = [p, held](Input& in) {
      in.setMousePosition(p);
      in.setMouseButton(0, held);
    };
    engine.step(1.0f / 60);
  }

  Engine engine;
  WidgetInput* widgets = nullptr;
  Slider* slider = nullptr;
  InputField* field = nullptr;
  std::function<void(Input&)> pointer;
  std::vector<bool> focusChanges;
  std::vector<std::string> ended;
};

TEST_F(WidgetInputTest, ASliderFollowsTheDragThatBeganOnIt) {
  mouse({200, 120}, true);  // a quarter along
  EXPECT_NEAR(slider->value(), 0.25f, 1e-3f);
  mouse({400, 700}, true);  // dragged far off it: still the slider's
  EXPECT_NEAR(slider->value(), 0.75f, 1e-3f);
  mouse({400, 700}, false);
  mouse({300, 700}, true);  // a new press elsewhere does not move it
  EXPECT_NEAR(slider->value(), 0.75f, 1e-3f);
  slider->interactable = false;
  mouse({300, 700}, false);
  mouse({150, 120}, true);
  EXPECT_NEAR(slider->value(), 0.75f, 1e-3f);
}

TEST_F(WidgetInputTest, AnInputFieldTypesWhileFocusedAndEndsItsEditOnSubmitOrAPressElsewhere) {
  widgets->type("ignored");  // nothing is focused yet
  mouse({150, 320}, true);
  EXPECT_EQ(widgets->focused(), field);
  widgets->type("Rex");
  widgets->type("ö");
  widgets->backspace();
  EXPECT_EQ(field->text(), "Rex");
  widgets->submit();
  EXPECT_EQ(widgets->focused(), nullptr);
  EXPECT_EQ(ended, std::vector<std::string>{"Rex"});

  mouse({150, 320}, false);
  mouse({150, 320}, true);
  widgets->type("!");
  mouse({150, 320}, false);
  mouse({900, 600}, true);  // a press on nothing
  EXPECT_EQ(widgets->focused(), nullptr);
  EXPECT_EQ(field->text(), "Rex!");
  EXPECT_EQ(ended, (std::vector<std::string>{"Rex", "Rex!"}));
  EXPECT_EQ(focusChanges, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace sx
