/*
 * Gathers the player's actions as they are decided and hands them to the engine in one apply() a
 * frame. The stick keeps its value between frames, while look, taps, clicks and text are spent
 * once applied. Keys and buttons pass through two lists: those to press now and those to let go at
 * the next apply().
 */
#include "app/autoplay/Hands.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/WidgetInput.h"
#include "engine/ui/UISystem.h"

namespace sx {

void Hands::stick(float horizontal, float vertical) {
  horizontal_ = std::clamp(horizontal, -1.0f, 1.0f);
  vertical_ = std::clamp(vertical, -1.0f, 1.0f);
}

void Hands::look(float dx, float dy) {
  lookX_ = dx;
  lookY_ = dy;
}

void Hands::tapKey(KeyCode key) { keysDown_.push_back(key); }
void Hands::tapButton(const std::string& name) { buttonsDown_.push_back(name); }
void Hands::click(const std::string& path) { clicks_.push_back(path); }
void Hands::tap(Vector2 point) { taps_.push_back(point); }
void Hands::type(const std::string& text) { typed_ += text; }

void Hands::apply(Engine& engine) {
  Input& in = engine.input();
  // Last frame's presses come up first, so a press held one frame reads as one press.
  for (KeyCode k : keysToRelease_) in.setKey(k, false);
  for (const std::string& b : buttonsToRelease_) in.setButton(b, false);
  keysToRelease_.clear();
  buttonsToRelease_.clear();
  for (KeyCode k : keysDown_) in.setKey(k, true);
  for (const std::string& b : buttonsDown_) in.setButton(b, true);
  // The release lists were just emptied, so the swap also leaves the press lists empty for the
  // next frame.
  keysToRelease_.swap(keysDown_);
  buttonsToRelease_.swap(buttonsDown_);

  in.setAxis("Horizontal", horizontal_);
  in.setAxis("Vertical", vertical_);
  in.setAxis("Mouse X", lookX_);
  in.setAxis("Mouse Y", lookY_);
  // Look is a movement for one frame; left standing, it would be applied again on the next.
  lookX_ = lookY_ = 0;

  for (const std::string& path : clicks_) UISystem::of(engine).clickPath(path);
  clicks_.clear();
  for (Vector2 p : taps_) {
    in.tap(p);
    UISystem::of(engine).tap(p);
  }
  taps_.clear();
  // Typing follows the taps, so text can reach a field tapped in this same frame. Without a
  // keyboard module it is dropped.
  if (!typed_.empty())
    if (WidgetInput* keyboard = engine.module<WidgetInput>()) keyboard->type(typed_);
  typed_.clear();
}

}  // namespace sx
