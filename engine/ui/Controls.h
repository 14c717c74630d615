#pragma once
// Controls the player uses: buttons, sliders and input fields. Each can be made
// non-interactable; it then ignores the pointer and scripted clicks but still shows.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/ui/Binding.h"

namespace sx {

class Selectable : public Behaviour {
public:
  bool interactable = true;

  static void describe(Describe<Selectable>& d) {
    d.SX_FIELD(interactable).op("SetInteractable", &Selectable::setInteractable);
  }

  void setInteractable(bool on) { interactable = on; }
  // Active, enabled, interactable and on a canvas whose every Canvas component is enabled.
  bool canInteract() const { return unusableReason() == nullptr; }
  // Why it cannot be used right now, or null when it can.
  const char* unusableReason() const;
};

class Button final : public Selectable {
public:
  UIEvent<> onClick;

  static void describe(Describe<Button>& d) {
    d.base<Selectable>().SX_FIELD(onClick).op("Press", &Button::press);
  }

  // A click as the player makes it: calls onClick only when the button can be used.
  bool press();
};

class Slider final : public Selectable {
public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  UIEvent<float> onValueChanged;  // gets the new value

  static void describe(Describe<Slider>& d) {
    d.base<Selectable>()
        .SX_FIELD(minValue)
        .SX_FIELD(maxValue)
        .SX_FIELD(wholeNumbers)
        .field("value", &Slider::value_)
        .SX_FIELD(onValueChanged)
        .op("SetValue", &Slider::setValue);
  }

  // Always within [minValue, maxValue], and whole when wholeNumbers is set, whatever a file
  // or a change of the limits left behind.
  float value() const { return constrain(value_); }
  // Calls onValueChanged when the constrained value differs from the current one.
  void setValue(float v);
  void setValueWithoutNotify(float v) { value_ = constrain(v); }
  // 0 at minValue, 1 at maxValue.
  float normalizedValue() const;
  void setNormalizedValue(float t);

private:
  float constrain(float v) const;
  float value_ = 0;
};

class InputField final : public Selectable {
public:
  int characterLimit = 0;  // in characters (UTF-8 code points); 0: no limit
  UIEvent<std::string> onValueChanged;  // gets the new text
  UIEvent<std::string> onEndEdit;       // gets the final text

  static void describe(Describe<InputField>& d) {
    d.base<Selectable>()
        .field("text", &InputField::text_)
        .SX_FIELD(characterLimit)
        .SX_FIELD(onValueChanged)
        .SX_FIELD(onEndEdit)
        .op("SetText", &InputField::setText)
        .op("EndEdit", &InputField::endEdit);
  }

  const std::string& text() const { return text_; }
  // Cut to characterLimit; calls onValueChanged when the text changes.
  void setText(std::string t);
  void setTextWithoutNotify(std::string t);
  // Typing, as the keyboard does: only while the field can be used, and up to the limit.
  // True when something changed.
  bool type(std::string_view chars);
  bool backspace();
  // The player is done: calls onEndEdit with the text.
  void endEdit();

  void Awake() override;

private:
  void notifyChanged();
  std::string text_;
};

}  // namespace sx
