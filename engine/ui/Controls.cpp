/*
 * Decides whether a control can be used, and changes slider values and input text, firing the
 * matching event. Acting as the player (press, type, backspace) requires canInteract, while the
 * setters work on an unusable control too. The new value or text is stored before its event fires,
 * so listeners that read the control see the new state.
 */
#include "engine/ui/Controls.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace sx {

SX_COMPONENT(Button);
SX_COMPONENT(Slider);
SX_COMPONENT(InputField);

const char* Selectable::unusableReason() const {
  if (!gameObject()->activeInHierarchy()) return "the object is inactive";
  if (!enabled()) return "the component is disabled";
  if (!interactable) return "it is not interactable";
  bool onCanvas = false;
  // Starts at the control's own object and goes on past the first canvas, since a disabled outer
  // canvas also makes it unusable.
  for (const Transform* t = transform(); t; t = t->parent())
    if (const Canvas* c = t->gameObject()->getComponent<Canvas>()) {
      if (!c->enabled()) return "its canvas is disabled";
      onCanvas = true;
    }
  if (!onCanvas) return "it is not on a canvas";
  return nullptr;
}

bool Button::press() {
  if (!canInteract()) return false;
  onClick.invoke(*this, "onClick");
  return true;
}

// ---- Slider ---------------------------------------------------------------------------------

float Slider::constrain(float v) const {
  // The limits may be reversed: minValue 10 and maxValue 0 give lo 0 and hi 10. NaN and infinities
  // become lo before the clamp, as NaN fails every comparison.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (!std::isfinite(v)) v = lo;
  v = Mathf::Clamp(v, lo, hi);
  // Halves go to the even neighbour, as the engine we model rounds.
  if (wholeNumbers) v = std::nearbyint(v);
  return v;
}

void Slider::setValue(float v) {
  float next = constrain(v);
  // Taken from value() before value_ is overwritten, so the comparison is between constrained
  // values: with wholeNumbers, going from 2 to 2.3 fires nothing.
  float before = value();
  value_ = next;
  if (next != before) onValueChanged.invoke(*this, "onValueChanged", next);
}

float Slider::normalizedValue() const {
  // Equal limits leave no range to divide by.
  if (minValue == maxValue) return 0;
  return Mathf::InverseLerp(minValue, maxValue, value());
}

void Slider::setNormalizedValue(float t) { setValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(t))); }

// ---- InputField -----------------------------------------------------------------------------

namespace {
// Byte length of the first `limit` UTF-8 characters of s.
size_t bytesForChars(std::string_view s, size_t limit) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // continuation byte
    // Tested at the first byte of the next character, so a cut never splits one: "éa" with limit 1
    // returns 2, both bytes of "é".
    if (chars == limit) return i;
    ++chars;
  }
  return s.size();
}
}  // namespace

void InputField::setTextWithoutNotify(std::string t) {
  if (characterLimit > 0) t.resize(bytesForChars(t, size_t(characterLimit)));
  text_ = std::move(t);
}

void InputField::setText(std::string t) {
  std::string before = text_;
  setTextWithoutNotify(std::move(t));
  if (text_ != before) notifyChanged();
}

bool InputField::type(std::string_view chars) {
  if (!canInteract() || chars.empty()) return false;
  std::string before = text_;
  setTextWithoutNotify(text_ + std::string(chars));
  // In a full field the added characters are cut off again, which counts as no change.
  if (text_ == before) return false;
  notifyChanged();
  return true;
}

bool InputField::backspace() {
  if (!canInteract() || text_.empty()) return false;
  // Steps back over continuation bytes to the character's first byte, so "é" goes as a whole.
  size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
  text_.resize(end);
  notifyChanged();
  return true;
}

// Listeners get a copy: one of them may change the text while the others run.
void InputField::notifyChanged() {
  std::string now = text_;
  onValueChanged.invoke(*this, "onValueChanged", now);
}

void InputField::endEdit() {
  std::string now = text_;
  onEndEdit.invoke(*this, "onEndEdit", now);
}

// A file may hold a text longer than the limit.
void InputField::Awake() { setTextWithoutNotify(text_); }

}  // namespace sx
