#pragma once
// Keyboard, mouse, fingers and typed text from SDL, written into the engine's Input. Needs no
// window: the window code hands over the events it polls, and tests make events up.
//
// handle() only queues; the queue is applied by apply(), which the engine runs as an input
// source right after Input::beginFrame(). Events polled before a frame therefore land on that
// frame's edges, never on the one that is being cleared.
//
// What maps to what:
//   W A S D (by key position, so ZQSD on a French keyboard) and the arrows
//                      -> "Horizontal" and "Vertical": -1, 0 or 1; opposite keys cancel
//   Space -> "Jump"    X -> "Fire1" (the attack key)    F -> "Fire2" (the skill)
//   Return -> "Submit" Escape -> "Cancel"
//   every key that has a KeyCode also reports as that key (by the letter it types): the skill
//   keys 1-3, R, P, E, M, Escape (also the Android back key), Space, X...
//   mouse buttons      -> Mouse0 (left), Mouse1 (right), Mouse2 (middle). The left button raises
//                         no virtual button: it is the UI's click, and a click on a menu must not
//                         swing the creature.
//   mouse motion       -> mousePosition in canvas units; "Mouse X"/"Mouse Y" (y up) while the right
//                         button is held or the cursor is locked
//   fingers            -> touches in canvas units, finger ids 0, 1, 2... (lowest free)
//   text               -> TextHooks (the UI keeps no keyboard focus yet)
//   focus lost         -> Input::releaseAll()
//   game controllers (SDL's game controller events, any number of pads at once):
//     left stick and cross -> "Horizontal"/"Vertical" while no movement key is down
//     right stick          -> "Mouse X"/"Mouse Y", padLookSpeed per second at full tilt
//     X (west)  -> key X and "Fire1" (bite)    A (south) -> Space and "Jump"
//     Y (north) -> key F and "Fire2" (cast)    B (east)  -> Escape and "Cancel" (back)
//     left and right shoulder -> keys 1 and 2, right trigger -> key 3 (the skills)
//     Start -> "Pause"
//     The cross and a push of the left stick also raise one-frame focus moves (padMoves) for
//     the menus; a pad pulled out lets go of what it held and nothing else.
//   focus lost, gained, minimised, restored and the app's background and foreground events
//                      -> onForeground(false / true)
//
// Canvas units are the UI's: origin bottom-left, y up, 720 of them span the window's height and
// the width follows the window's shape (1280 on 16:9). Window coordinates are SDL's (origin
// top-left, in the units of SDL_GetWindowSize and of mouse events).
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <SDL_events.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"

namespace sx {

// Where typed text goes; unset hooks drop it.
struct TextHooks {
  std::function<void(std::string_view utf8)> typed;
  std::function<void()> backspace;  // also on key repeat, so a held key keeps deleting
  std::function<void()> submit;     // Return
};

class SdlInput final : public EngineModule {
public:
  static constexpr float kReferenceHeight = 720;

  explicit SdlInput(Vector2 windowSize = {1280, 720});

  // "Mouse X"/"Mouse Y" per canvas unit the mouse moves. 0.1 gives the values the engine we
  // model reports for a mouse; raise it for a faster look.
  float mouseSensitivity = 0.1f;
  TextHooks text;
  // The window that CursorLockMode::Confined keeps the cursor in; set by the window code.
  SDL_Window* window = nullptr;

  // "Mouse X"/"Mouse Y" per second with the right stick pushed all the way.
  float padLookSpeed = 12;
  // Share of a stick's travel that still reads 0.
  float padDeadZone = 0.25f;
  // Told when the player leaves the game (focus lost, minimised, sent to the background) and
  // comes back; called from apply(), in event order.
  std::function<void(bool foreground)> onForeground;

  // Whether handle() keeps an event of this kind.
  static bool reads(const SDL_Event& e);
  // Queues one event for the next apply(). Events of kinds it does not read are dropped.
  void handle(const SDL_Event& e);
  // Applies the queued events in order, then the key and pad axes. `dt` is the frame's
  // unscaled time, for the right stick's look.
  void apply(Input& input, float dt = 0);
  // A menu focus move asked for this frame by a pad's cross or left stick: (-1|0|1, -1|0|1),
  // y up; zero when none.
  Vector2 padMove() const { return padMove_; }
  // Whether a pad's A (south) went down this frame: the menus' press.
  bool padPressed() const { return padPressed_; }
  // Pads that have sent anything and are not pulled out.
  int padCount() const { return int(pads_.size()); }
  size_t pending() const { return queue_.size(); }

  // Ignored unless both sides are positive. SDL_WINDOWEVENT_SIZE_CHANGED events set it too.
  void setWindowSize(Vector2 windowSize);
  Vector2 windowSize() const { return window_; }
  Vector2 canvasSize() const { return {window_.x / scale(), kReferenceHeight}; }
  float scale() const { return window_.y / kReferenceHeight; }  // window units per canvas unit
  Vector2 windowToCanvas(Vector2 windowPoint) const;
  // A finger's normalised position (0..1 across the window, origin top-left) in canvas units.
  Vector2 fingerToCanvas(float x, float y) const;

private:
  struct Finger {
    SDL_TouchID device = 0;
    SDL_FingerID finger = 0;
    int id = -1;  // -1: slot free
  };

  struct Pad {
    int32_t id = -1;  // SDL's joystick instance id
    std::array<bool, 32> held{};
    std::array<float, 6> axes{};  // -1..1, y down as SDL reports
  };

  void applyEvent(const SDL_Event& e, Input& input);
  void holdKey(KeyCode kc, bool down, Input& input);
  Pad& pad(int32_t id);
  void padButton(int32_t id, int button, bool down, Input& input);
  void padAxis(int32_t id, int axis, float value, Input& input);
  void padGone(int32_t id, Input& input);
  Vector2 padStick(int firstAxis) const;
  void key(const SDL_KeyboardEvent& k, bool down, Input& input);
  void fingerDown(const SDL_TouchFingerEvent& f, Input& input);
  Finger* finger(const SDL_TouchFingerEvent& f);
  void releaseAll(Input& input);
  void syncCursor(const Input& input);

  Vector2 window_;
  std::vector<SDL_Event> queue_;
  std::array<KeyCode, SDL_NUM_SCANCODES> keyOfScancode_{};  // what a held key reported when it went down
  std::array<uint8_t, kKeyCodeCount> heldCount_{};          // physical keys holding each KeyCode
  std::array<bool, 8> moveHeld_{};                          // left, right, down, up: by position, then arrows
  Vector2 axesWritten_;
  bool rightHeld_ = false;
  std::array<Finger, Input::kMaxTouches> fingers_{};
  std::vector<Pad> pads_;
  Vector2 padMove_;
  Vector2 padMoveHeld_;  // the stick's direction last frame, so a held push moves once
  bool padPressed_ = false;
  bool foreground_ = true;
  CursorLockMode cursorSynced_ = CursorLockMode::None;
  bool cursorShown_ = true;
};

}  // namespace sx
