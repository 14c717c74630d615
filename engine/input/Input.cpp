/*
 * Holds the input state that game code polls during a frame. The set, add and touch calls write it
 * and the get calls read it, while beginFrame() ends the previous frame's one-frame facts, so it
 * must run before the new frame's events are fed in. Axis and button names resolve to slot numbers
 * that index the value arrays, and mouse buttons are stored as keys. A touch moves through its
 * phases across frames, with a quick release held back so that its start is seen.
 */
#include "engine/input/Input.h"

#include <cmath>

namespace sx {

namespace {

// Indexed by the KeyCode value, so the order must match the enum.
constexpr std::array<std::string_view, kKeyCodeCount> kKeyNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
    "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Escape", "Return", "Tab", "Backspace",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "LeftShift", "F11", "F5", "F3",
    "Mouse0", "Mouse1", "Mouse2",
};
// A missing name leaves an empty last entry and fails here. It looks at the last entry alone, so
// the order in between must be kept by hand.
static_assert(kKeyNames.back() == "Mouse2", "key name table out of step with KeyCode");

// Fixed slots so the mouse delta can be added without a name compare.
constexpr int kMouseXAxis = 0;
constexpr int kMouseYAxis = 1;

// Folds ASCII letters only, so the result does not depend on the locale.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// None and values out of range give -1, which the key getters read as not pressed and setKey()
// ignores.
int keyIndex(KeyCode k) {
  int i = static_cast<int>(k);
  return i > 0 && i < kKeyCodeCount ? i : -1;
}

// Relies on the mouse buttons being consecutive in KeyCode. Any other index becomes None and so
// reads as not pressed.
KeyCode mouseKey(int i) {
  return i >= 0 && i < Input::kMouseButtons
             ? static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + i)
             : KeyCode::None;
}

bool isEnded(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

}  // namespace

KeyCode keyFromName(std::string_view name) {
  for (int i = 1; i < kKeyCodeCount; ++i)
    if (equalsIgnoreCase(kKeyNames[i], name)) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

std::string_view keyName(KeyCode key) {
  int i = static_cast<int>(key);
  return i >= 0 && i < kKeyCodeCount ? kKeyNames[i] : kKeyNames[0];
}

Input::Input() {
  // The two mouse axes must be interned first, as getAxis() adds the mouse delta to slots 0 and 1
  // by number.
  axisNames_.intern("Mouse X");
  axisNames_.intern("Mouse Y");
  axisNames_.intern("Horizontal");
  axisNames_.intern("Vertical");
  for (std::string_view b : {"Jump", "Fire1", "Fire2", "Fire3", "Submit", "Cancel"})
    buttonNames_.intern(b);
}

void Input::beginFrame() {
  ++frame_;
  // Held states and axis values are left alone; they last until something sets them again.
  for (Edge& e : buttons_) e.down = e.up = false;
  for (Edge& e : keys_) e.down = e.up = false;
  mouseDelta_ = {};

  // Compacts in place: kept never passes i, so no slot is overwritten before it is read.
  int kept = 0;
  for (int i = 0; i < touchCount_; ++i) {
    TouchSlot s = touches_[i];
    // An ended touch has been visible for its frame and now gives up its slot.
    if (isEnded(s.touch.phase)) continue;
    if (s.endPending) {
      // The end held back by endTouch() shows now. A finger pressed and lifted in frame 5 reads
      // Began in 5, Ended in 6 and is gone in 7.
      s.touch.phase = s.pendingPhase;
      s.endPending = false;
    } else {
      s.touch.phase = TouchPhase::Stationary;
    }
    s.touch.deltaPosition = {};
    touches_[kept++] = s;
  }
  touchCount_ = kept;
}

float Input::getAxis(std::string_view name) const {
  int i = axisNames_.find(name);
  if (i < 0) return 0.0f;
  float v = axes_[i];
  if (i == kMouseXAxis) v += mouseDelta_.x;
  if (i == kMouseYAxis) v += mouseDelta_.y;
  return v;
}

bool Input::setAxis(std::string_view name, float value) {
  // Setting an unknown name registers it, whereas reading one gives 0 and adds nothing.
  int i = axisNames_.intern(name);
  if (i < 0) return false;
  if (!std::isfinite(value)) value = 0.0f;
  // Mouse axes are deltas in pixels, everything else is a stick or key pair.
  if (!name.starts_with("Mouse ")) value = Mathf::Clamp(value, -1.0f, 1.0f);
  // A value of 2.5 is stored as 1 for "Horizontal" but stays 2.5 for "Mouse X".
  axes_[i] = value;
  return true;
}

void Input::addMouseDelta(Vector2 d) {
  // One bad component drops the whole delta, since a NaN added here would last for the rest of the
  // frame.
  if (std::isfinite(d.x) && std::isfinite(d.y)) mouseDelta_ += d;
}

const Input::Edge* Input::button(std::string_view name) const {
  int i = buttonNames_.find(name);
  return i < 0 ? nullptr : &buttons_[i];
}

bool Input::getButton(std::string_view name) const {
  const Edge* e = button(name);
  return e && e->held;
}

bool Input::getButtonDown(std::string_view name) const {
  const Edge* e = button(name);
  return e && e->down;
}

bool Input::getButtonUp(std::string_view name) const {
  const Edge* e = button(name);
  return e && e->up;
}

bool Input::setButton(std::string_view name, bool down) {
  int i = buttonNames_.intern(name);
  if (i < 0) return false;
  buttons_[i].set(down);
  return true;
}

bool Input::getKey(KeyCode k) const {
  int i = keyIndex(k);
  return i >= 0 && keys_[i].held;
}

bool Input::getKeyDown(KeyCode k) const {
  int i = keyIndex(k);
  return i >= 0 && keys_[i].down;
}

bool Input::getKeyUp(KeyCode k) const {
  int i = keyIndex(k);
  return i >= 0 && keys_[i].up;
}

void Input::setKey(KeyCode k, bool down) {
  int i = keyIndex(k);
  if (i >= 0) keys_[i].set(down);
}

bool Input::anyKey() const {
  for (const Edge& e : keys_)
    if (e.held) return true;
  // Covers just the named slots in use. Mouse buttons were already seen among the keys.
  for (int i = 0; i < buttonNames_.count; ++i)
    if (buttons_[i].held) return true;
  return false;
}

bool Input::anyKeyDown() const {
  for (const Edge& e : keys_)
    if (e.down) return true;
  for (int i = 0; i < buttonNames_.count; ++i)
    if (buttons_[i].down) return true;
  return false;
}

bool Input::getMouseButton(int i) const { return getKey(mouseKey(i)); }
bool Input::getMouseButtonDown(int i) const { return getKeyDown(mouseKey(i)); }
bool Input::getMouseButtonUp(int i) const { return getKeyUp(mouseKey(i)); }
void Input::setMouseButton(int i, bool down) { setKey(mouseKey(i), down); }

Touch Input::getTouch(int i) const {
  return i >= 0 && i < touchCount_ ? touches_[i].touch : Touch{};
}

// Finds the slot where this finger is still down. A finger lifted and pressed again within a frame
// has two slots, and the ending one must not take the new touch's events.
Input::TouchSlot* Input::liveTouch(int fingerId) {
  for (int i = 0; i < touchCount_; ++i) {
    TouchSlot& s = touches_[i];
    if (s.touch.fingerId == fingerId && !isEnded(s.touch.phase) && !s.endPending) return &s;
  }
  return nullptr;
}

bool Input::touchDown(int fingerId, Vector2 pos) {
  // A repeated press of a finger already down counts as a move, which keeps one live slot per
  // finger.
  if (liveTouch(fingerId)) return touchMove(fingerId, pos);
  if (touchCount_ == kMaxTouches) return false;
  touches_[touchCount_++] = TouchSlot{Touch{fingerId, pos, {}, TouchPhase::Began}};
  return true;
}

bool Input::touchMove(int fingerId, Vector2 pos) {
  TouchSlot* s = liveTouch(fingerId);
  if (!s) return false;
  Touch& t = s->touch;
  // Without movement the phase is left as it is, so a resting finger stays Stationary.
  if (pos == t.position) return true;
  // Adds up over the frame: moves from x = 0 to 3 and then to 5 report 5, not 2.
  t.deltaPosition += pos - t.position;
  t.position = pos;
  if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
  return true;
}

bool Input::endTouch(int fingerId, TouchPhase phase) {
  TouchSlot* s = liveTouch(fingerId);
  if (!s) return false;
  // Keep Began visible for one frame; the end shows on the next.
  if (s->touch.phase == TouchPhase::Began) {
    s->endPending = true;
    s->pendingPhase = phase;
  } else {
    s->touch.phase = phase;
  }
  return true;
}

bool Input::touchUp(int fingerId, Vector2 pos) {
  // The move comes first because endTouch() may change the phase, after which liveTouch() no
  // longer finds the slot.
  if (!touchMove(fingerId, pos)) return false;
  return endTouch(fingerId, TouchPhase::Ended);
}

bool Input::touchCancel(int fingerId) { return endTouch(fingerId, TouchPhase::Canceled); }

int Input::tap(Vector2 pos) {
  if (touchCount_ == kMaxTouches) return -1;
  int id = 0;
  // Slots are in no order of id, so the scan restarts after each clash: with ids 1 and 0 in use it
  // tries 0, then 1, and settles on 2. Ending touches still block their ids.
  for (bool taken = true; taken; ) {
    taken = false;
    for (int i = 0; i < touchCount_; ++i)
      if (touches_[i].touch.fingerId == id) { taken = true; ++id; break; }
  }
  touchDown(id, pos);
  // Lifted in the same frame, so the tap reads Began now and Ended after the next beginFrame().
  touchUp(id, pos);
  return id;
}

void Input::releaseAll() {
  for (Edge& e : keys_) e.set(false);
  for (Edge& e : buttons_) e.set(false);
  axes_.fill(0.0f);
  mouseDelta_ = {};
  for (int i = 0; i < touchCount_; ++i) {
    TouchSlot& s = touches_[i];
    // Touches already ending keep their own phase. Slots are not freed here; beginFrame() does
    // that once the cancel has been visible.
    if (!isEnded(s.touch.phase) && !s.endPending) endTouch(s.touch.fingerId, TouchPhase::Canceled);
  }
}

}  // namespace sx
