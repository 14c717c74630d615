/*
 * Turns mouse, touch, scripted and focus input into button presses on the canvases that are
 * showing. Canvases register themselves, drawOrder sorts the top-level ones, and topAt probes them
 * from the front until one either yields a button or blocks the point. Pointer input is handled
 * once per frame in render: a press remembers the button under it, and the release presses that
 * button only if it is still the one on top. Focus relies on the same hit test, so a covered
 * button can be neither focused nor pressed that way. Points are in canvas units throughout,
 * except in the two window conversions.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace sx {

UISystem::UISystem(Engine& engine) : engine_(engine) {
  canvases_.reserve(16);
  sorted_.reserve(16);
  // Canvases that were showing before the system existed.
  for (Canvas* c : engine.findObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled()) addCanvas(c);
}

// Creates the system on first use. Canvases enabled before that are picked up by the constructor,
// later ones by their own OnEnable.
UISystem& UISystem::of(Engine& engine) {
  if (UISystem* ui = engine.module<UISystem>()) return *ui;
  return engine.addModule<UISystem>(engine);
}

// ---- window -------------------------------------------------------------------------------

void UISystem::setWindowSize(Vector2 pixels) {
  // A size with a zero or negative side is ignored and the previous size stays.
  if (pixels.x > 0 && pixels.y > 0) window_ = pixels;
}

// Window y grows downwards and canvas y upwards, hence the flip: at scale 1 and a window height of
// 720, window (100, 700) is canvas (100, 20).
Vector2 UISystem::windowToCanvas(Vector2 w) const {
  float s = scale();
  return {w.x / s, (window_.y - w.y) / s};
}

Vector2 UISystem::canvasToWindow(Vector2 c) const {
  float s = scale();
  return {c.x * s, window_.y - c.y * s};
}

// ---- canvases -----------------------------------------------------------------------------

void UISystem::addCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UISystem::removeCanvas(Canvas* c) { std::erase(canvases_, c); }

// Returns the shared sorted_ vector, which the next call refills. Do not run a hit test while
// iterating over it; moveFocus gathers its buttons first for that reason.
const std::vector<Canvas*>& UISystem::drawOrder() {
  sorted_.clear();
  for (Canvas* c : canvases_)
    if (c->isRootCanvas()) sorted_.push_back(c);
  std::sort(sorted_.begin(), sorted_.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->sceneOrder() < b->sceneOrder();
  });
  return sorted_;
}

// ---- hit testing --------------------------------------------------------------------------

// Walks one object and its children in draw order, so that what is on top at `p` decides
// last. `owner` is the nearest enabled button at or above the object: graphics under it are
// part of that button.
void UISystem::probe(const GameObject& go, Rect parentRect, bool isCanvasRoot, Button* owner, Vector2 p,
                     Verdict& verdict, Button*& hit, bool& over) const {
  // Returning here skips the whole subtree, so children of a hidden object are not tested either.
  if (!go.activeSelf() || go.destroyQueued()) return;
  Rect r = parentRect;
  if (!isCanvasRoot) {
    if (const Canvas* inner = go.getComponent<Canvas>(); inner && !inner->enabled()) return;
    // An object without a RectTransform hands its parent's rectangle on to its children.
    if (const auto* rt = go.getComponent<RectTransform>()) r = rt->rectIn(parentRect);
  }
  Button* own = go.getComponent<Button>();
  // With a disabled button the owner from above stays in force, so its graphics belong to an outer
  // button or, without one, block.
  if (own && !own->enabled()) own = nullptr;
  if (own) owner = own;
  if (r.contains(p)) {
    const Graphic* g = go.getComponent<Graphic>();
    bool catches = g && g->enabled() && g->raycastTarget;
    // Set even for a button that is not interactable, so pointerOverUI can be true where hitTest
    // returns null.
    over |= own || catches;
    // Later objects overwrite the verdict of earlier ones. An unusable button leaves it as it was:
    // above a blocking panel the point stays blocked, above a usable button that one is still hit.
    if (own || (catches && owner)) {
      // A button that cannot be used lets the pointer through to what is beneath.
      if (owner->interactable) {
        verdict = Verdict::Pressable;
        hit = owner;
      }
    } else if (catches) {
      verdict = Verdict::Blocked;
      hit = nullptr;
    }
  }
  // Children are visited even when p lies outside this object, since they may stick out of its
  // rectangle.
  for (const Transform* child : go.transform()->children())
    probe(*child->gameObject(), r, false, owner, p, verdict, hit, over);
}

Button* UISystem::hitTest(Vector2 point) {
  bool over = false;
  return topAt(point, over);
}

bool UISystem::pointerOverUI(Vector2 point) {
  bool over = false;
  topAt(point, over);
  return over;
}

Button* UISystem::topAt(Vector2 point, bool& over, const Canvas** from) {
  const std::vector<Canvas*>& order = drawOrder();
  // Canvases are tried front to back, whereas probe works back to front within each one. The first
  // with a verdict ends the search, and only then is from written.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Canvas* c = *it;
    Verdict verdict = Verdict::Nothing;
    Button* hit = nullptr;
    probe(*c->gameObject(), canvasRect(), true, nullptr, point, verdict, hit, over);
    if (verdict != Verdict::Nothing) {  // a button, or null when blocked
      if (from) *from = c;
      return hit;
    }
  }
  return nullptr;
}

bool UISystem::click(Vector2 point) {
  Button* b = hitTest(point);
  return b && b->press();
}

bool UISystem::tap(Vector2 point) {
  uint64_t frame = engine_.input().frameCount();
  // Taps of an earlier frame are dropped before this one is stored. The record lets render
  // recognise a touch at the same point and not press twice; when the array is full, the tap still
  // clicks but is not recorded.
  if (scriptedTapCount_ > 0 && scriptedTaps_[0].frame != frame) scriptedTapCount_ = 0;
  if (scriptedTapCount_ < int(scriptedTaps_.size())) scriptedTaps_[size_t(scriptedTapCount_++)] = {frame, point};
  if (click(point)) return true;
  // A script that taps beside its target is easier to fix with a line saying so.
  char where[64];
  std::snprintf(where, sizeof where, "(%g, %g)", point.x, point.y);
  engine_.log().info(std::string("tap at ") + where + ": no button to press there");
  return false;
}

GameObject* UISystem::findEvenInactive(std::string_view path) const {
  if (GameObject* go = engine_.find(path)) return go;
  if (!path.empty() && path[0] == '/') path.remove_prefix(1);
  // "Canvas/Panel/Button" is split into the root name "Canvas" and the rest "Panel/Button". If one
  // root of that name lacks the rest, the next root of the same name is tried.
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (GameObject* root : engine_.rootObjects())
    if (root->name == head)
      if (Transform* t = root->transform()->find(rest)) return t->gameObject();
  return nullptr;
}

// Goes by path and not by position, so a button covered by something else is still pressed. Each
// refusal logs its reason and returns false.
bool UISystem::clickPath(std::string_view objectPath) {
  auto refuse = [&](std::string_view why) {
    engine_.log().warning("cannot click \"" + std::string(objectPath) + "\": " + std::string(why), objectPath);
    return false;
  };
  GameObject* go = findEvenInactive(objectPath);
  if (!go) return refuse("there is no such object");
  Button* b = go->getComponent<Button>();
  if (!b) return refuse("the object has no Button");
  if (const char* why = b->unusableReason()) return refuse(why);
  return b->press();
}

// ---- pointers -----------------------------------------------------------------------------

void UISystem::pointerDown(Pointer& ptr, Vector2 p) {
  bool over = false;
  const Canvas* on = nullptr;
  Button* b = topAt(p, over, &on);
  // Pointer presses are read after the frame's updates; one that began while a canvas was
  // being put up went down on what was there before.
  if (on && on->shownFrame() == engine_.input().frameCount()) b = nullptr;
  ptr.pressed = b;
}

void UISystem::pointerUp(Pointer& ptr, Vector2 p) {
  Button* pressed = ptr.pressed.get();
  // Cleared before press() runs, so the pointer no longer holds the button while onClick is being
  // handled, and a release elsewhere forgets it as well.
  ptr.pressed.reset();
  if (pressed && hitTest(p) == pressed) pressed->press();
}

UISystem::Pointer* UISystem::fingerSlot(int finger, bool create) {
  Pointer* free = nullptr;
  for (Pointer& t : touches_) {
    // The scan goes on past a free slot because the finger may already hold a later one. With
    // every slot taken a new finger gets null and is ignored.
    if (t.finger == finger) return &t;
    if (t.finger < 0 && !free) free = &t;
  }
  if (!create || !free) return nullptr;
  free->finger = finger;
  free->pressed.reset();
  return free;
}

bool UISystem::consumeScriptedTap(Vector2 p) {
  uint64_t frame = engine_.input().frameCount();
  for (int i = 0; i < scriptedTapCount_; ++i)
    if (scriptedTaps_[size_t(i)].frame == frame && scriptedTaps_[size_t(i)].point == p) {
      // The last entry fills the gap, as order does not matter: with three taps and a match at
      // index 0, entry 2 moves to 0 and two remain. Each tap cancels one touch only.
      scriptedTaps_[size_t(i)] = scriptedTaps_[size_t(--scriptedTapCount_)];
      return true;
    }
  return false;
}

void UISystem::render() {
  const Input& in = engine_.input();

  bool down = in.getMouseButtonDown(0), up = in.getMouseButtonUp(0);
  if (down || up) {
    Vector2 p = in.mousePosition();
    // Both edges in one frame: released then pressed again if still held, else a quick click.
    if (down && up && in.getMouseButton(0)) {
      pointerUp(mouse_, p);
      pointerDown(mouse_, p);
    } else {
      // Down must come before up here, or a click that starts and ends within one frame would find
      // no pressed button on release.
      if (down) pointerDown(mouse_, p);
      if (up) pointerUp(mouse_, p);
    }
  }

  for (int i = 0; i < in.touchCount(); ++i) {
    Touch t = in.getTouch(i);
    switch (t.phase) {
      case TouchPhase::Began:
        if (consumeScriptedTap(t.position)) {
          // Already clicked by the script; only remember the finger so its end is ignored.
          if (Pointer* s = fingerSlot(t.fingerId, true)) s->pressed.reset();
          break;
        }
        if (Pointer* s = fingerSlot(t.fingerId, true)) pointerDown(*s, t.position);
        break;
      case TouchPhase::Ended:
        if (Pointer* s = fingerSlot(t.fingerId, false)) {
          pointerUp(*s, t.position);
          s->finger = -1;
        }
        break;
      case TouchPhase::Canceled:
        if (Pointer* s = fingerSlot(t.fingerId, false)) {
          // A cancelled touch frees its slot without pressing anything.
          s->pressed.reset();
          s->finger = -1;
        }
        break;
      default: break;
    }
  }
  // Taps count only for the frame they were made in, and emptying the queues lets the same element
  // be queued again in the next one.
  scriptedTapCount_ = 0;
  layoutQueue_.clear();
  graphicQueue_.clear();
}

namespace {
void enqueue(std::vector<Ref<Component>>& queue, Component* element) {
  if (!element) return;
  for (const Ref<Component>& e : queue)
    if (e.get() == element) return;  // once per frame, however often it changed
  queue.emplace_back(element);
}
}  // namespace

void UISystem::markLayoutRebuild(Component* element) { enqueue(layoutQueue_, element); }
void UISystem::markGraphicRebuild(Component* element) { enqueue(graphicQueue_, element); }

// ---- focus ----------------------------------------------------------------------------------

void UISystem::collectButtons(const GameObject& go, std::vector<Button*>& out) const {
  if (!go.activeSelf() || go.destroyQueued()) return;
  // Disabled inner canvases and missing RectTransforms are not checked here; moveFocus filters
  // those out through pressableAtCentre.
  if (Button* b = go.getComponent<Button>(); b && b->enabled() && b->interactable) out.push_back(b);
  for (const Transform* child : go.transform()->children()) collectButtons(*child->gameObject(), out);
}

bool UISystem::pressableAtCentre(Button* b) {
  if (!b || !b->canInteract()) return false;
  const auto* rt = b->gameObject()->getComponent<RectTransform>();
  // focusRect and moveFocus use the RectTransform without a null check, relying on this test
  // having passed.
  if (!rt) return false;
  Rect r = rt->worldRect();
  return hitTest({r.x + r.width / 2, r.y + r.height / 2}) == b;
}

Button* UISystem::focused() {
  Button* b = focus_.get();
  // focus_ itself is kept, so a button that was only covered for a while has the focus again
  // afterwards.
  return pressableAtCentre(b) ? b : nullptr;
}

bool UISystem::pressFocused() {
  Button* b = focused();
  return b && b->press();
}

Rect UISystem::focusRect() {
  Button* b = focused();
  if (!b) return {};
  return b->gameObject()->getComponent<RectTransform>()->worldRect();
}

void UISystem::moveFocus(Vector2 dir) {
  focusScratch_.clear();
  for (Canvas* c : drawOrder()) collectButtons(*c->gameObject(), focusScratch_);
  auto centre = [](Button* b) {
    Rect r = b->gameObject()->getComponent<RectTransform>()->worldRect();
    return Vector2{r.x + r.width / 2, r.y + r.height / 2};
  };
  Button* from = focused();
  Button* best = nullptr;
  float bestScore = 0;
  for (Button* b : focusScratch_) {
    if (b == from || !pressableAtCentre(b)) continue;
    Vector2 c = centre(b);
    float score = 0;
    if (from) {
      // Along the direction it must lie ahead; sideways distance counts double, so that the
      // next button in a row beats a nearer one in the row below.
      Vector2 d = c - centre(from);
      float ahead = d.x * dir.x + d.y * dir.y;
      // Skips buttons behind, level with or barely ahead of the focused one.
      if (ahead <= 1) continue;
      float aside = std::fabs(d.x * dir.y - d.y * dir.x);
      // The lowest score wins. Moving right with dir (1, 0), a button at offset (100, 0) scores
      // 100 and beats one at (60, -40), which scores 60 + 2 * 40 = 140.
      score = ahead + 2 * aside;
    } else {
      // Canvas y points up, so higher buttons score lower: (100, 600) gives -1100 and wins over
      // (50, 400) with -750.
      score = c.x - 2 * c.y;  // reading order: top first, then left
    }
    // On a tie the button earlier in draw order stays. If none qualifies, the focus does not move.
    if (!best || score < bestScore) {
      best = b;
      bestScore = score;
    }
  }
  if (best) focus_ = Ref<Button>(best);
}

// Drops presses in progress, so a release in the next scene cannot complete them. canvases_ is not
// touched, since canvases leave it through OnDisable.
void UISystem::sceneUnloaded() {
  focus_.reset();
  layoutQueue_.clear();
  graphicQueue_.clear();
  mouse_.pressed.reset();
  for (Pointer& t : touches_) {
    t.pressed.reset();
    t.finger = -1;
  }
}

}  // namespace sx
