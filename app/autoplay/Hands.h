#pragma once
// The controls a person has, and nothing more: the stick ("Horizontal", "Vertical"), the look
// axes ("Mouse X", "Mouse Y"), keys, the virtual buttons, and clicks on buttons of the interface.
// The automatic player decides what to do during a frame's input; apply() then hands it to the
// game through the same Input and UI calls that a --script makes.
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/math/Math.h"

namespace sx {

class Engine;

class Hands {
public:
  // Held until changed; -1..1.
  void stick(float horizontal, float vertical);
  // This frame's look movement.
  void look(float dx, float dy);
  // A quick press: down this frame, up the next.
  void tapKey(KeyCode key);
  void tapButton(const std::string& name);
  // A click on the interface button at this object path.
  void click(const std::string& path);
  // A finger's tap at this point of the screen (canvas units), as a --script taps.
  void tap(Vector2 point);
  // Typing on the keyboard: goes into the text field a tap has focused, if any.
  void type(const std::string& text);
  // Lets go of the stick and everything held.
  void relax() { stick(0, 0); }

  // Writes this frame's actions into the engine's input and interface.
  void apply(Engine& engine);

  float horizontal() const { return horizontal_; }
  float vertical() const { return vertical_; }

private:
  float horizontal_ = 0, vertical_ = 0;
  float lookX_ = 0, lookY_ = 0;
  std::vector<KeyCode> keysDown_, keysToRelease_;
  std::vector<std::string> buttonsDown_, buttonsToRelease_;
  std::vector<std::string> clicks_;
  std::vector<Vector2> taps_;
  std::string typed_;
};

}  // namespace sx
