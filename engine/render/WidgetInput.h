#pragma once
// Keyboard focus for input fields and dragging of sliders, from the engine's pointer input
// (mouse button 0 or a finger, in canvas units). A press on an input field focuses it; a
// press anywhere else ends its edit. Typed text arrives through type(), backspace() and
// submit(), which the window's text events call.
//
//   engine.addModule<WidgetInput>(engine);   // before the Renderer, which draws the caret
#include <functional>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/math/Math.h"
#include "engine/ui/Controls.h"

namespace sx {

class WidgetInput final : public EngineModule {
public:
  explicit WidgetInput(Engine& engine) : engine_(engine) {}

  InputField* focused() const { return focused_.get(); }
  // Blinks: half of every second since the field was focused.
  bool caretVisible() const;
  void focus(InputField* field);
  // Ends the focused field's edit (onEndEdit) and lets go of it.
  void unfocus();

  void type(std::string_view utf8);
  void backspace();
  void submit() { unfocus(); }

  // Told when a field gains (true) or loses (false) focus: the app shows the on-screen
  // keyboard or starts the platform's text input.
  std::function<void(bool)> onFocusChanged;

  // The input field or slider a press at `point` (canvas units) would take, or null.
  Selectable* controlAt(Vector2 point) const;

  void render() override;
  void sceneUnloaded() override;

private:
  void press(Vector2 p);
  void drag(Vector2 p);

  Engine& engine_;
  Ref<InputField> focused_;
  Ref<Slider> dragging_;
  int dragFinger_ = -2;  // -1: the mouse
  double focusTime_ = 0;
};

}  // namespace sx
