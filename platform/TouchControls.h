#pragma once
// The on-screen touch controls: a virtual stick on the left half of the screen feeding
// "Horizontal" and "Vertical", a drag area on the right half feeding "Mouse X" and "Mouse Y",
// and buttons that hold virtual buttons and keys while a finger is on them.
//
// It reads the frame's touches from Input and writes back into it, so it runs as an input
// source after the one that puts the fingers there (installControls sets that up).
//
// Layout is in canvas units, origin bottom-left, y up, for the 1280x720 reference screen. On
// another window shape the canvas stays 720 tall and grows or shrinks in width; the stick keeps
// its distance from the left edge and buttons with anchorRight keep theirs from the right edge.
//
// A touch belongs to what it began on, until it ends: a canvas button (the UI takes it and the
// controls ignore it), else one of these buttons, else the stick (left half) or the drag area
// (right half) if that one is free. Sliding off a button keeps it held.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"

namespace sx {

class SdlInput;

struct TouchButton {
  std::string label;                // drawn on it
  Rect rect;                        // on the 1280x720 reference, origin bottom-left
  std::string button;               // virtual button held while pressed; empty: none
  KeyCode key = KeyCode::None;      // key held while pressed
  bool anchorRight = true;          // keeps its distance from the right edge
};

// What the renderer draws; all in canvas units, origin bottom-left.
struct TouchStickView {
  Vector2 base;       // centre of the ring
  float radius = 0;   // of the ring: the knob's travel for a full axis
  Vector2 knob;       // centre of the knob
  float knobRadius = 0;
  bool active = false;  // a finger is on it
};

struct TouchButtonView {
  Rect rect;  // placed on the current screen
  const std::string* label = nullptr;
  bool pressed = false;
};

class TouchControls final : public EngineModule {
public:
  // The default layout: the stick at the lower left; Attack (key X and "Fire1") and Jump
  // ("Jump" and Space) at the lower right.
  TouchControls();

  Vector2 stickRest{200, 200};    // where the stick waits; a touch moves it under the finger
  float stickRadius = 110;        // canvas units of knob travel for a full axis
  float knobRadius = 50;
  float deadZone = 0.1f;          // share of stickRadius that still reads 0
  float dragSensitivity = 0.1f;   // "Mouse X"/"Mouse Y" per canvas unit dragged, as for the mouse
  std::vector<TouchButton> buttons;  // change only while nothing is pressed
  bool visible = true;             // for the renderer; the controls work either way
  // The player's settings: every size (and a button's distance from its corner) times this,
  // and for the left hand the stick on the right half and the buttons on the left.
  float controlScale = 1;
  bool mirrored = false;
  // When set, the controls are live (drawn and taking touches) only while it says so: in a
  // level while the player steers, never over menus, panels or advertisements.
  std::function<bool()> live;
  bool isLive() const { return !live || live(); }
  // When set and true at a point, a touch beginning there is the UI's (installControls asks
  // the UI's hit test).
  std::function<bool(Vector2)> blockedAt;

  // Off: everything held is let go and touches are ignored until it is on again.
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

  // Canvas size of the window (SdlInput::canvasSize); ignored unless both sides are positive.
  void setScreenSize(Vector2 canvasUnits);
  Vector2 screenSize() const { return screen_; }

  // Reads this frame's touches and writes the axes, buttons, keys and mouse delta.
  void apply(Input& input);
  // Lets go of everything it holds.
  void release(Input& input);

  // --- state, for the renderer and for game code ---
  TouchStickView stick() const;
  Vector2 stickValue() const { return value_; }  // what it last wrote to the two axes
  bool dragging() const { return dragFinger_ >= 0; }
  int buttonCount() const { return int(buttons.size()); }
  TouchButtonView button(int i) const;
  Rect buttonRect(int i) const;  // placed on the current screen
  bool buttonPressed(int i) const;

private:
  void begin(const Touch& t, Input& input);
  void press(size_t i, bool down, Input& input);
  void updateStick(Vector2 finger);
  float scale() const;        // controlScale, kept to a sane range
  Vector2 restPoint() const;  // where the stick waits on this screen

  bool enabled_ = true;
  Vector2 screen_{1280, 720};
  int stickFinger_ = -1;
  int dragFinger_ = -1;
  std::vector<int> buttonFingers_;  // per button, -1: up
  Vector2 base_;
  Vector2 knobOffset_;
  Vector2 value_;
};

// Keyboard, mouse, fingers and the touch controls for a window. Adds an SdlInput module (the
// window hands it every polled SDL event: engine.module<SdlInput>()->handle(e)), a
// TouchControls module (engine.module<TouchControls>() for drawing), and one input source that
// applies both every frame. `windowSize` is SDL_GetWindowSize's; resize events keep it current,
// and it is passed on to the UI each frame so that its hit tests and the pointer agree.
// Call once, before the first frame.
void installControls(Engine& engine, Vector2 windowSize);

}  // namespace sx
