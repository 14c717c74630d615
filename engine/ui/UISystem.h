#pragma once
// The UI's part of the frame: which button is under a point, clicks by point and by object
// path, the mouse and touches pressing buttons, and the conversion between window pixels and
// canvas units. Add it once:  engine.addModule<UISystem>(engine);
//
// Canvas units: origin bottom-left, y up, and 720 of them span the window's height whatever
// its size ("match height" scaling). The width follows the window's shape: 1280 on a 16:9
// window (the reference screen, also the size without a window), wider or narrower on
// others, so that anchored UI sticks to the window's edges. Points given to hitTest and
// click, the mouse position and touch positions are all in canvas units.
//
// Hit testing: top-level canvases that are active and enabled, highest sortOrder first (ties:
// the later in the scene first); inside a canvas, what draws later (depth first, later
// siblings after earlier ones, children after their parent) is on top. The answer is the
// top-most button that is active, enabled and interactable whose rectangle holds the point;
// buttons that cannot be used let the pointer through. A raycast-target Image or Text that
// is not part of a button blocks the buttons beneath it (a modal panel over a menu).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/math/Math.h"

namespace sx {

class Button;
class Canvas;

class UISystem final : public EngineModule {
public:
  static constexpr float kReferenceWidth = 1280;
  static constexpr float kReferenceHeight = 720;

  explicit UISystem(Engine& engine);
  // This engine's UI system, added when it has none yet.
  static UISystem& of(Engine& engine);

  // --- window pixels and canvas units ---
  // Window pixels have their origin top-left and y down, as windows report them.
  void setWindowSize(Vector2 pixels);  // ignored unless both sides are positive
  Vector2 windowSize() const { return window_; }
  float scale() const { return window_.y / kReferenceHeight; }  // window pixels per canvas unit
  Vector2 canvasSize() const { return {window_.x / scale(), kReferenceHeight}; }
  Rect canvasRect() const { return {0, 0, canvasSize().x, canvasSize().y}; }
  Vector2 windowToCanvas(Vector2 windowPixel) const;
  Vector2 canvasToWindow(Vector2 canvasPoint) const;

  // --- buttons ---
  // The button a click at `point` (canvas units) would press, or null.
  Button* hitTest(Vector2 point);
  // Whether the point is over a button (usable or not) or a raycast-target graphic of a
  // showing canvas: what touch controls of the game world should leave alone.
  bool pointerOverUI(Vector2 point);
  // Hit test and press; true when a button was pressed.
  bool click(Vector2 point);
  // Presses the Button on the object at `objectPath` ("Canvas/Panel/StartButton") if it can be
  // used; otherwise logs a line naming the path and the reason, and returns false.
  bool clickPath(std::string_view objectPath);
  // A scripted tap: clicks at once. The one-frame touch the script puts on the input at the
  // same point is not pressed a second time by the pointer handling.
  bool tap(Vector2 point);

  // --- focus: menus walked by a pad (its cross or stick) ---
  // Moves the focus to the nearest button that can be pressed in direction `dir` (canvas
  // units, y up) from the focused one; with none focused, to the first in reading order (top
  // left). Only buttons a click at their centre would press take the focus.
  void moveFocus(Vector2 dir);
  // The focused button while it can still be pressed where it is; null otherwise.
  Button* focused();
  // Presses the focused button; false when there is none.
  bool pressFocused();
  // Its rectangle in canvas units, for drawing the focus; empty when none.
  Rect focusRect();
  // Top-level canvases that are showing, in the order to draw them (bottom first).
  const std::vector<Canvas*>& drawOrder();

  // Canvases join while active and enabled.
  void addCanvas(Canvas* c);
  void removeCanvas(Canvas* c);

  // --- rebuild queues ---
  // UI elements whose layout or look changed since the canvases were last drawn: a graphic
  // switched on, a text, fill or sprite set through its setter. Drawing the frame empties both.
  void markLayoutRebuild(Component* element);
  void markGraphicRebuild(Component* element);
  const std::vector<Ref<Component>>& layoutRebuildQueue() const { return layoutQueue_; }
  const std::vector<Ref<Component>>& graphicRebuildQueue() const { return graphicQueue_; }

  // Pointer handling. Runs after the frame's updates, when every input source has written the
  // frame's events: a mouse button 0 press or a touch that began presses the button under
  // it; releasing over that same button clicks it. A press that lands on a canvas that came on
  // screen in the same frame began before the player could see it (an advertisement opening
  // under a finger): it presses nothing, there or beneath.
  void render() override;
  void sceneUnloaded() override;

private:
  struct Pointer {
    int finger = -1;  // -1: free; the mouse has its own slot
    Ref<Button> pressed;
  };
  struct ScriptedTap {
    uint64_t frame = 0;
    Vector2 point;
  };
  enum class Verdict { Nothing, Pressable, Blocked };

  Button* topAt(Vector2 point, bool& over, const Canvas** from = nullptr);
  void probe(const GameObject& go, Rect parentRect, bool isCanvasRoot, Button* owner, Vector2 p, Verdict& verdict,
             Button*& hit, bool& over) const;
  void pointerDown(Pointer& ptr, Vector2 p);
  void pointerUp(Pointer& ptr, Vector2 p);
  Pointer* fingerSlot(int finger, bool create);
  bool consumeScriptedTap(Vector2 p);
  GameObject* findEvenInactive(std::string_view path) const;
  void collectButtons(const GameObject& go, std::vector<Button*>& out) const;
  bool pressableAtCentre(Button* b);

  Engine& engine_;
  Vector2 window_{kReferenceWidth, kReferenceHeight};
  std::vector<Canvas*> canvases_;  // active and enabled, any order
  std::vector<Canvas*> sorted_;    // scratch: top-level ones in draw order
  Pointer mouse_;
  std::array<Pointer, Input::kMaxTouches> touches_{};
  std::array<ScriptedTap, Input::kMaxTouches> scriptedTaps_{};
  int scriptedTapCount_ = 0;
  std::vector<Ref<Component>> layoutQueue_, graphicQueue_;
  Ref<Button> focus_;
  std::vector<Button*> focusScratch_;
};

// Routes scripted input to the UI: click -> clickPath, tap -> tap, quit -> Engine::quit.
class UIScriptSink : public ScriptSink {
public:
  explicit UIScriptSink(Engine& engine) : engine_(engine) {}
  void click(std::string_view path) override { UISystem::of(engine_).clickPath(path); }
  void tap(Vector2 p) override { UISystem::of(engine_).tap(p); }
  void quit() override { engine_.quit(); }

private:
  Engine& engine_;
};

}  // namespace sx
