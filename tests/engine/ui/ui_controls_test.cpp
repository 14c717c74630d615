/*
 * Sets values on sliders, input fields, images and texts, from code and from JSON, and reads back
 * what the control made of them. Values outside the limits are corrected rather than refused, and
 * change listeners hear the corrected value, once per real change. An unknown enum name, by
 * contrast, fails the load with the JSON path of the mistake.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/SceneLoader.h"
#include "engine/ui/UI.h"

namespace sx {
namespace {

struct SliderCase {
  const char* name;
  float minValue, maxValue;
  bool wholeNumbers;
  float set, want;
};
void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

class UiSliderClamp : public testing::TestWithParam<SliderCase> {};

TEST_P(UiSliderClamp, KeepsTheValueInRange) {
  const SliderCase& c = GetParam();
  Engine engine;
  auto* s = engine.createObject("S")->addComponent<Slider>();
  s->minValue = c.minValue;
  s->maxValue = c.maxValue;
  s->wholeNumbers = c.wholeNumbers;
  s->setValue(c.set);
  EXPECT_FLOAT_EQ(s->value(), c.want);
}

// Swapped limits act as if in order, so 12 in 10 to 0 gives 10. A half goes to the even neighbour,
// 2.5 to 2. NaN compares false with every number, so plain comparisons could let it through; it
// has to become the minimum, here 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiSliderClamp,
    testing::Values(SliderCase{"Inside", 0, 10, false, 3.25f, 3.25f}, SliderCase{"AboveMax", 0, 10, false, 15, 10},
                    SliderCase{"BelowMin", -5, 5, false, -8, -5}, SliderCase{"WholeRoundsDown", 0, 10, true, 3.4f, 3},
                    SliderCase{"WholeRoundsUp", 0, 10, true, 3.6f, 4}, SliderCase{"WholeHalfToEven", 0, 10, true, 2.5f, 2},
                    SliderCase{"WholeClampedFirst", 0, 10, true, 12.7f, 10},
                    SliderCase{"LimitsGivenBackwards", 10, 0, false, 12, 10},
                    SliderCase{"NotANumberGoesToTheMinimum", 1, 2, false, NAN, 1}),
    [](const testing::TestParamInfo<SliderCase>& info) { return std::string(info.param.name); });

TEST(UiSlider, CallsBackOnlyWhenTheValueChanges) {
  Engine engine;
  auto* s = engine.createObject("S")->addComponent<Slider>();
  s->maxValue = 10;
  std::vector<float> heard;
  s->onValueChanged.addListener([&](float v) { heard.push_back(v); });
  s->setValue(4);
  s->setValue(4);
  s->setValue(25);  // clamped to 10
  s->setValue(11);  // still 10
  s->setValueWithoutNotify(2);
  EXPECT_FLOAT_EQ(s->value(), 2);
  s->setNormalizedValue(0.5f);
  // 4 is heard once though set twice; 25 and 11 both become 10, so the second is silent; 2 is set
  // without notice; half of 0 to 10 is 5.
  EXPECT_EQ(heard, (std::vector<float>{4, 10, 5}));
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.5f);

  s->maxValue = 3;  // narrowing the range re-clamps what is read
  EXPECT_FLOAT_EQ(s->value(), 3);
}

TEST(UiSlider, ValueFromAFileIsReadClamped) {
  Engine engine;
  // 7.6 comes before its limits in the file and still ends as 5, the maximum.
  engine.loadObjects(SceneLoader::parse(R"({"objects": [{"name": "S", "components": [
    {"type": "Slider", "value": 7.6, "minValue": 1, "maxValue": 5, "wholeNumbers": true, "interactable": false}]}]})",
                                        "s.json"),
                     "s.json");
  auto* s = engine.find("S")->getComponent<Slider>();
  EXPECT_FLOAT_EQ(s->value(), 5);
  EXPECT_FALSE(s->interactable);
}

TEST(UiInputField, TextIsCutToTheLimitInCharacters) {
  Engine engine;
  GameObject* canvas = engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  auto* f = engine.createObject("Name", canvas->transform())->addComponent<InputField>();
  f->characterLimit = 4;
  std::vector<std::string> heard;
  f->onValueChanged.addListener([&](const std::string& t) { heard.push_back(t); });

  f->setText("h\xC3\xA9llo");  // "héllo": the cut must not split the two-byte é
  // Five characters in six bytes become four characters in five bytes.
  EXPECT_EQ(f->text(), "h\xC3\xA9ll");
  EXPECT_FALSE(f->type("!")) << "at the limit";
  EXPECT_TRUE(f->backspace());
  EXPECT_TRUE(f->backspace());
  EXPECT_EQ(f->text(), "h\xC3\xA9");
  // Removes both bytes of é at once; leaving one behind would be broken UTF-8.
  EXPECT_TRUE(f->backspace());
  EXPECT_EQ(f->text(), "h");
  f->interactable = false;
  EXPECT_FALSE(f->type("ey")) << "typing needs an interactable field";
  f->interactable = true;
  EXPECT_TRUE(f->type("ey"));
  // The two refused calls to type leave no entry, and typing two letters at once makes one.
  EXPECT_EQ(heard, (std::vector<std::string>{"h\xC3\xA9ll", "h\xC3\xA9l", "h\xC3\xA9", "h", "hey"}));
}

TEST(UiInputField, LoadedTextLongerThanTheLimitIsCut) {
  Engine engine;
  // The limit is written after the text and still applies to it.
  engine.loadObjects(SceneLoader::parse(R"({"objects": [{"name": "F", "components": [
    {"type": "InputField", "text": "abcdef", "characterLimit": 3}]}]})", "f.json"), "f.json");
  EXPECT_EQ(engine.find("F")->getComponent<InputField>()->text(), "abc");
}

TEST(UiGraphics, ReadEnumsByNameAndClampFill) {
  Engine engine;
  engine.loadObjects(SceneLoader::parse(R"({"objects": [{"name": "G", "components": [
    {"type": "Image", "sprite": "heart", "fillMethod": "Radial360", "fillAmount": 1.5, "color": "#FF000080"},
    {"type": "Text", "text": "Score", "fontSize": 28, "alignment": "LowerRight"}]}]})", "g.json"), "g.json");
  GameObject* g = engine.find("G");
  auto* img = g->getComponent<Image>();
  auto* txt = g->getComponent<Text>();
  EXPECT_EQ(img->fillMethod, FillMethod::Radial360);
  EXPECT_FLOAT_EQ(img->fillAmount(), 1);
  EXPECT_TRUE(img->raycastTarget);
  EXPECT_EQ(img->sprite, "heart");
  EXPECT_EQ(txt->alignment, TextAnchor::LowerRight);
  EXPECT_EQ(txt->fontSize, 28);
  EXPECT_FALSE(txt->raycastTarget);
  // The amount is held to 0 to 1 at both ends: 1.5 from the file read as 1, and -2 becomes 0.
  img->setFillAmount(-2);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0);

  try {
    engine.loadObjects(SceneLoader::parse(R"({"objects": [{"name": "H", "components": [
      {"type": "Text", "alignment": "Middle"}]}]})", "h.json"), "h.json");
    FAIL() << "loaded";
  } catch (const LoadError& e) {
    // Looks for the message as a part of the whole, so further text after the unknown name does
    // not matter.
    EXPECT_NE(std::string(e.what()).find("h.json: objects[0].components[0].alignment: unknown name \"Middle\""), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace sx
