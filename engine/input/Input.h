#pragma once
// Per-frame input state the game reads: named axes and buttons, keys, mouse, touches and cursor
// lock. Sources (the SDL window, InputScript) write into it; game code only reads.
//
// Frame order: the engine calls beginFrame(), then every source applies this frame's events,
// then game code runs. beginFrame() clears last frame's Down/Up edges, drops touches that were
// reported Ended/Canceled, turns the rest Stationary and zeroes the mouse deltas.
//
// Edges: a press and release that both land in one frame report Down AND Up on that frame
// (and not held), so a quick tap is never lost. A release followed by a press in one frame
// reports both edges and stays held. Repeated presses while held add no new Down.
//
// All storage is fixed-size; after a name has been seen once, nothing allocates.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Math.h"

namespace sx {

enum class KeyCode : uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Escape, Return, Tab, Backspace,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, F11, F5, F3,
  Mouse0, Mouse1, Mouse2,
  Count  // not a key
};
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// "A", "Alpha1", "Space", "Mouse0"... Matching ignores case; unknown names give KeyCode::None.
KeyCode keyFromName(std::string_view name);
// Canonical name; "None" for None or out-of-range values.
std::string_view keyName(KeyCode key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;
  Vector2 position;       // reference-screen pixels, origin bottom-left
  Vector2 deltaPosition;  // movement since last frame
  TouchPhase phase = TouchPhase::Canceled;
};

enum class CursorLockMode { None, Locked, Confined };

class Input {
public:
  static constexpr int kMaxAxes = 16;
  static constexpr int kMaxButtons = 32;
  static constexpr int kMaxTouches = 10;
  static constexpr int kMouseButtons = 3;

  Input();

  void beginFrame();
  // Frames started so far (beginFrame calls).
  uint64_t frameCount() const { return frame_; }

  // --- axes ---
  // "Mouse X"/"Mouse Y" add this frame's mouse delta to any value set on them. There is no
  // smoothing, so getAxis and getAxisRaw read the same value.
  float getAxis(std::string_view name) const;
  float getAxisRaw(std::string_view name) const { return getAxis(name); }
  // Stays until set again. Clamped to [-1, 1] except axes named "Mouse ..."; NaN reads as 0.
  // False when the axis table is full.
  bool setAxis(std::string_view name, float value);

  // --- virtual buttons ---
  bool getButton(std::string_view name) const;
  bool getButtonDown(std::string_view name) const;
  bool getButtonUp(std::string_view name) const;
  // False when the button table is full.
  bool setButton(std::string_view name, bool down);

  // --- keys (Mouse0..Mouse2 are the mouse buttons) ---
  bool getKey(KeyCode k) const;
  bool getKeyDown(KeyCode k) const;
  bool getKeyUp(KeyCode k) const;
  void setKey(KeyCode k, bool down);
  // Any key, mouse button or virtual button held / pressed this frame.
  bool anyKey() const;
  bool anyKeyDown() const;

  // --- mouse ---
  Vector2 mousePosition() const { return mousePosition_; }
  void setMousePosition(Vector2 p) { mousePosition_ = p; }
  // Accumulates into this frame's "Mouse X"/"Mouse Y".
  void addMouseDelta(Vector2 d);
  bool getMouseButton(int i) const;
  bool getMouseButtonDown(int i) const;
  bool getMouseButtonUp(int i) const;
  void setMouseButton(int i, bool down);

  // --- touches ---
  int touchCount() const { return touchCount_; }
  // Touches in the order they began; out of range gives fingerId -1.
  Touch getTouch(int i) const;
  // A down on a finger already touching counts as a move. False when all slots are in use.
  bool touchDown(int fingerId, Vector2 pos);
  bool touchMove(int fingerId, Vector2 pos);
  // A touch that began this frame is still reported Began now and Ended next frame.
  bool touchUp(int fingerId, Vector2 pos);
  bool touchCancel(int fingerId);
  // One-frame touch at `pos`: Began now, Ended next frame. Returns its finger id (the lowest
  // free one), or -1 when all slots are in use.
  int tap(Vector2 pos);

  // --- cursor ---
  void setCursorLock(CursorLockMode mode) { cursorLock_ = mode; }
  CursorLockMode cursorLock() const { return cursorLock_; }
  bool cursorVisible = true;

  // Releases every key and button (Up edges this frame), ends every touch and zeroes axes;
  // used when the window loses focus.
  void releaseAll();

private:
  struct Edge {
    bool held = false, down = false, up = false;
    void set(bool pressed) {
      if (pressed && !held) { held = true; down = true; }
      if (!pressed && held) { held = false; up = true; }
    }
  };
  template <int N>
  struct Names {
    std::array<std::string, N> names;
    int count = 0;
    int find(std::string_view n) const {
      for (int i = 0; i < count; ++i)
        if (names[i] == n) return i;
      return -1;
    }
    int intern(std::string_view n) {
      int i = find(n);
      if (i >= 0 || count == N) return i;
      names[count] = std::string(n);
      return count++;
    }
  };
  struct TouchSlot {
    Touch touch;
    bool endPending = false;
    TouchPhase pendingPhase = TouchPhase::Ended;
  };

  const Edge* button(std::string_view name) const;
  TouchSlot* liveTouch(int fingerId);
  bool endTouch(int fingerId, TouchPhase phase);

  uint64_t frame_ = 0;
  Names<kMaxAxes> axisNames_;
  std::array<float, kMaxAxes> axes_{};
  Vector2 mouseDelta_;
  Names<kMaxButtons> buttonNames_;
  std::array<Edge, kMaxButtons> buttons_{};
  std::array<Edge, kKeyCodeCount> keys_{};
  Vector2 mousePosition_;
  std::array<TouchSlot, kMaxTouches> touches_{};
  int touchCount_ = 0;
  CursorLockMode cursorLock_ = CursorLockMode::None;
};

}  // namespace sx
