/*
 * Opens scenes in a headless engine at several window sizes and measures the interface for faults
 * a player would see or feel, without drawing it. runLayoutCheck makes one SceneCheck for each
 * scene and size; that steps the game from state to state and has layoutFaults measure each one.
 * layoutFaults gathers the canvases into a Picture and compares the rectangles in it. Those are in
 * canvas units with y up, and are flipped only for the font. Faults are printed as they are found
 * and decide the exit code.
 */
#include "app/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "engine/core/Engine.h"
#include "engine/render/Font.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "platform/AdMediation.h"
#include "platform/TouchControls.h"

namespace sx {

namespace {
constexpr float kThumbMm = 7.0f;
// Taken off the thumb before comparing, so the working limit is 6.5 mm.
constexpr float kThumbSlackMm = 0.5f;
constexpr float kMmPerInch = 25.4f;
constexpr float kPhoneDiagonal = 6.5f, kTabletDiagonal = 10.0f;  // inches
constexpr float kPhoneShape = 1.6f;                               // 16:10 and wider: a phone
constexpr float kTouching = 4;  // canvas units squared that two rectangles may share (rounding)

// The common area, or 0 if the overlap is 1 unit or less in either direction, so a strip of 0.9 by
// 200 counts as nothing. 1.5 by 2 gives 3, which is still under kTouching.
float shared(Rect a, Rect b) {
  float w = std::min(a.xMax(), b.xMax()) - std::max(a.x, b.x);
  float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 1 && h > 1 ? w * h : 0;
}

// Climbs from `child` to the root, and an object counts as inside itself. Null is inside nothing,
// which makes the touch controls, listed without an object, unrelated to everything.
bool inside(const GameObject* child, const GameObject* ancestor) {
  if (!child || !ancestor) return false;
  for (const Transform* t = child->transform(); t; t = t->parent())
    if (t->gameObject() == ancestor) return true;
  return false;
}
bool related(const GameObject* a, const GameObject* b) { return inside(a, b) || inside(b, a); }

// Keeps a fault on one line: line breaks become spaces, and a text over 40 bytes is cut to 37 and
// three dots.
std::string quoted(const std::string& text) {
  std::string s = text.size() > 40 ? text.substr(0, 37) + "..." : text;
  for (char& c : s)
    if (c == '\n') c = ' ';
  return "\"" + s + "\"";
}

struct Seen {
  // A plain pointer, good only while the scene stands still. The Picture lives within one
  // layoutFaults call, which does not step the engine.
  const GameObject* go;
  Rect rect;  // canvas units, origin bottom-left
  int order;  // in drawing order: later is on top
};

struct SeenText : Seen {
  const Text* text;
  // Starts as the whole box; layoutFaults replaces it, and `fits`, once the font has measured the
  // text.
  Rect ink;
  bool fits = true;
};

// The interface as it is drawn: every control, text and graphic that catches the pointer.
struct Picture {
  std::vector<Seen> buttons, catchers;
  std::vector<SeenText> texts;
};

// Goes depth first with one counter running on through all canvases, so numbers follow the drawing
// order. An inactive object ends its whole branch. The root takes the rectangle it is given; an
// object without a RectTransform keeps its parent's.
void walk(const GameObject& go, Rect parent, bool root, int& order, Picture& pic) {
  if (!go.activeSelf() || go.destroyQueued()) return;
  Rect r = parent;
  if (!root) {
    // A disabled nested canvas takes everything below it out of the picture.
    if (const Canvas* inner = go.getComponent<Canvas>(); inner && !inner->enabled()) return;
    if (const auto* rt = go.getComponent<RectTransform>()) r = rt->rectIn(parent);
  }
  // Numbered before its children, so that a child ranks above its parent.
  int at = order++;
  // Only graphics that catch the pointer can cover something later on; one with raycastTarget off
  // hides nothing in these checks.
  if (const Graphic* g = go.getComponent<Graphic>(); g && g->enabled() && g->raycastTarget) pic.catchers.push_back({&go, r, at});
  if (const Button* b = go.getComponent<Button>(); b && b->canInteract()) pic.buttons.push_back({&go, r, at});
  if (const Text* t = go.getComponent<Text>(); t && t->enabled() && !t->text.empty() && t->color.a > 0.05f)
    pic.texts.push_back({{&go, r, at}, t, r, true});
  for (const Transform* child : go.transform()->children()) walk(*child->gameObject(), r, false, order, pic);
}

Font& checkFont() {
  static Font font;
  // One try per process: after a failed load later calls return the same font without reading the
  // file again.
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::string error;
    font.load(Font::kDefaultPath, error);  // without it, sizes are estimated
  }
  return font;
}
}  // namespace

// From d² = w² + h² and shape = w / h follows h = d / sqrt(1 + shape²). 1280x720 has shape 1.78, a
// phone: 6.5 inches are 165.1 mm, divided by 2.04 gives about 81 mm. The height must not be 0.
float LayoutSize::heightMm() const {
  float shape = float(width) / float(height);
  float diagonal = (shape >= kPhoneShape ? kPhoneDiagonal : kTabletDiagonal) * kMmPerInch;
  return diagonal / std::sqrt(1 + shape * shape);
}

// The share of the screen's height a thumb takes, in canvas units. At 1280x720 that is 6.5 of 81
// mm, about 8 % of the reference height; a wider phone is less high, so its thumb takes more.
float LayoutSize::thumbUnits() const { return (kThumbMm - kThumbSlackMm) / heightMm() * UISystem::kReferenceHeight; }

const std::vector<LayoutSize>& layoutSizes() {
  // Shapes 1.78, 2.22 and 1.33: by kPhoneShape two phones and a tablet.
  static const std::vector<LayoutSize> sizes = {{1280, 720}, {2400, 1080}, {2048, 1536}};
  return sizes;
}

// Measures the state the scene is in now, so the caller steps the engine first. The window size it
// sets on the interface stays set afterwards. An empty result means no fault was found.
std::vector<std::string> layoutFaults(Engine& engine, const LayoutSize& size) {
  UISystem& ui = UISystem::of(engine);
  ui.setWindowSize({float(size.width), float(size.height)});
  Picture pic;
  int order = 0;
  for (const Canvas* c : ui.drawOrder()) walk(*c->gameObject(), ui.canvasRect(), true, order, pic);
  const Rect screen = ui.canvasRect();
  const float top = screen.height;
  Font& font = checkFont();
  for (SeenText& t : pic.texts) {
    // The font lays out from the top-left, y down.
    Rect box{t.rect.x, top - (t.rect.y + t.rect.height), t.rect.width, t.rect.height};
    // Shrinking stops at this size whether or not the text fits. A text drawn larger than that
    // counts as fitting; one at the limit is measured once more.
    float least = float(t.text->fontSize) * Font::kLeastShrink;
    float drawn = font.fitSize(t.text->text, box, float(t.text->fontSize));
    t.fits = drawn > least + 1e-3f || font.fits(t.text->text, box, drawn);
    Rect ink = font.inkRect(t.text->text, box, drawn, t.text->alignment);
    // Back to y up, to be compared with the other rectangles.
    t.ink = {ink.x, top - (ink.y + ink.height), ink.width, ink.height};
  }
  // Whether something drawn later catches the pointer at `p`. What lies inside `s` does not count,
  // or a button would be covered by its own label.
  auto covered = [&](const Seen& s, Vector2 p) {
    for (const Seen& c : pic.catchers)
      if (c.order > s.order && c.rect.contains(p) && !inside(c.go, s.go)) return true;
    return false;
  };
  auto live = [&](const Seen& b) {
    Rect r = b.rect;
    float x0 = std::max(r.x, screen.x), x1 = std::min(r.xMax(), screen.xMax());
    float y0 = std::max(r.y, screen.y), y1 = std::min(r.y + r.height, screen.y + screen.height);
    // Wholly off the screen: there is no part left to press.
    if (x1 <= x0 || y1 <= y0) return false;
    // Any part of it a finger can reach: a grid of points over what is on screen.
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) {
        // The points lie at 0.1, 0.3, 0.5, 0.7 and 0.9 of each side, clear of the edges: 10 to 90
        // on a button 100 wide.
        Vector2 p{x0 + (x1 - x0) * (0.1f + 0.2f * float(i)), y0 + (y1 - y0) * (0.1f + 0.2f * float(j))};
        const Button* hit = ui.hitTest(p);
        // One point that reaches this very button is enough; a hit on another button is no help.
        if (hit && hit->gameObject() == b.go) return true;
      }
    return false;
  };

  struct Control {
    const GameObject* go;
    Rect rect;
    std::string name;
  };
  std::vector<std::string> faults;
  std::vector<Control> controls;
  float least = size.thumbUnits();
  auto thumb = [&](const Control& c) {
    // The shorter side decides, so a long but flat button is reported.
    if (std::min(c.rect.width, c.rect.height) >= least) return;
    char dims[96];
    // Rounded up, so that the size asked for is not below the limit.
    std::snprintf(dims, sizeof dims, " (%.0fx%.0f, a thumb needs %.0f)", c.rect.width, c.rect.height, std::ceil(least));
    faults.push_back("smaller than a thumb: " + c.name + dims);
  };
  // Half a unit over the edge is put down to rounding.
  auto offScreen = [&](Rect r) {
    return r.x < screen.x - 0.5f || r.y < screen.y - 0.5f || r.xMax() > screen.xMax() + 0.5f ||
           r.y + r.height > screen.y + screen.height + 0.5f;
  };
  for (const Seen& b : pic.buttons) {
    bool isLive = live(b);
    Rect r = b.rect;
    Vector2 c = r.center();
    // A button that cannot be pressed is reported only if its centre is off the screen too, and
    // none whose centre is covered: what lies behind a panel is not judged in this state.
    if (offScreen(r) && (isLive || !screen.contains(c)) && !covered(b, c)) faults.push_back("off screen: " + b.go->path());
    // Dead buttons stay out of `controls`, and so out of the size and overlap checks.
    if (!isLive) continue;
    controls.push_back({b.go, r, b.go->path()});
    thumb(controls.back());
  }
  // The on-screen stick and its buttons, while they are live.
  if (TouchControls* touch = engine.module<TouchControls>(); touch && touch->enabled() && touch->isLive()) {
    // The controls are placed by the screen size, so it is set before any of them is read.
    touch->setScreenSize(ui.canvasSize());
    TouchStickView stick = touch->stick();
    // The stick takes part in the overlap checks only; its buttons are also tested for size and
    // for the edges.
    controls.push_back({nullptr, {stick.base.x - stick.radius, stick.base.y - stick.radius, 2 * stick.radius, 2 * stick.radius}, "the touch stick"});
    for (int i = 0; i < touch->buttonCount(); ++i) {
      controls.push_back({nullptr, touch->buttonRect(i), "the touch button " + *touch->button(i).label});
      thumb(controls.back());
      if (offScreen(controls.back().rect)) faults.push_back("off screen: " + controls.back().name);
    }
  }
  // Takes each pair once. A control nested in another is not an overlap.
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j)
      if (!related(controls[i].go, controls[j].go) && shared(controls[i].rect, controls[j].rect) > kTouching)
        faults.push_back("controls overlap: " + controls[i].name + " and " + controls[j].name);

  // Pointers into pic.texts, which no longer grows from here on.
  std::vector<const SeenText*> onTop;
  for (const SeenText& t : pic.texts) {
    if (!t.fits) faults.push_back("text leaves its box: " + t.go->path() + " " + quoted(t.text->text));
    // Covered texts leave the comparisons below, but one that leaves its box has been reported
    // already, covered or not.
    if (t.ink.width > 0 && !covered(t, t.ink.center())) onTop.push_back(&t);
  }
  // Compares the ink, not the box, so the empty part of a wide text box may reach under a button.
  // A button's own label is related to it and passes.
  for (const SeenText* t : onTop) {
    for (const Control& b : controls)
      if (!related(t->go, b.go) && shared(t->ink, b.rect) > kTouching)
        faults.push_back("text under a control: " + t->go->path() + " " + quoted(t->text->text) + " under " + b.name);
  }
  for (size_t i = 0; i < onTop.size(); ++i)
    for (size_t j = i + 1; j < onTop.size(); ++j)
      if (!related(onTop[i]->go, onTop[j]->go) && shared(onTop[i]->ink, onTop[j]->ink) > kTouching)
        faults.push_back("texts over each other: " + onTop[i]->go->path() + " " + quoted(onTop[i]->text->text) + " and " +
                         onTop[j]->go->path() + " " + quoted(onTop[j]->text->text));
  // unique drops only neighbours that are equal, so the sort has to come first. It also makes the
  // order independent of the walk.
  std::sort(faults.begin(), faults.end());
  faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
  return faults;
}

// ---- the states of the road -------------------------------------------------------------------

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// The 0.5 rounds to whole frames. As a float kFrame is slightly over 1/60, so half a second comes
// to 29.99 frames and would be cut to 29 instead of 30.
void run(Engine& e, double seconds) {
  for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) e.step(kFrame);
}

// What a player presses to reach the next state of a screen. Presses that open a panel of
// their own (`shows`) come after the screen's other panels, which are then shown over it.
struct Press {
  const char* scene;
  const char* path;
  const char* state;  // the name of the state it leads to
  const char* shows;  // the panel it opens, whose own hidden panels are shown in turn; or null
};
// Order matters within a scene: presses without `shows` are made from top to bottom, each in the
// state the last one left.
const Press kPresses[] = {
    {"Start", "Canvas/Policy/Panel/Agree", "start", nullptr},
    {"MainMenu", "Canvas/Daily/Panel/Close", "menu", nullptr},
    {"MainMenu", "Canvas/Main/Shop", "shop", "Canvas/Shop"},
    {"STOMRAX", "MainCanvas/InstructionPanel/Start", "in play", nullptr},
    {"jungle", "MainCanvas/InstructionPanel/Start", "in play", nullptr},
};

// What the game shows and hides along with a panel: the native advertisement comes with the
// result and pause panels, and the level's buttons go while a panel or the super attack's
// picking is up. Panels that only come with another are not shown alone.
struct Along {
  // Compared with the object's whole path; a panel that is not in the table is shown with nothing
  // else changed.
  const char* panel;
  std::vector<const char*> show, hide;
};
const Along kAlong[] = {
    {"MainCanvas/InstructionPanel", {}, {"MainCanvas/GameBtns", "MiniMap"}},
    {"MainCanvas/SuccessPanel", {"MainCanvas/NativePanel"}, {"MainCanvas/GameBtns", "MiniMap"}},
    {"MainCanvas/PausePanel", {"MainCanvas/NativePanel"}, {"MainCanvas/GameBtns", "MiniMap"}},
    {"MainCanvas/FailurePanel", {"MainCanvas/NativePanel"}, {"MainCanvas/GameBtns", "MiniMap"}},
    {"MainCanvas/RevivePanel", {}, {"MainCanvas/GameBtns", "MiniMap"}},
    {"MainCanvas/QuestEndPanel", {}, {"MainCanvas/GameBtns", "MiniMap"}},
    {"MainCanvas/SuperPick", {}, {"MainCanvas/GameBtns"}},
    {"MainCanvas/SuperAttack", {"MainCanvas/SuperPick"}, {"MainCanvas/GameBtns"}},
    {"MainCanvas/SuperRefill", {}, {"MainCanvas/GameBtns"}},
    {"IAPCanvas", {}, {"MainCanvas/GameBtns", "MiniMap"}},
};
const char* const kOnlyAlong[] = {"MainCanvas/NativePanel"};

// An object by its path, shown or hidden.
GameObject* findAny(Engine& e, std::string_view path) {
  // "MainCanvas/GameBtns" gives the root "MainCanvas" and the rest "GameBtns". If the rest is not
  // under one root, the search goes on to the next root of that name.
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (GameObject* root : e.rootObjects())
    if (root->name == head) {
      if (rest.empty()) return root;
      if (Transform* t = root->transform()->find(rest)) return t->gameObject();
    }
  return nullptr;
}

// Tests the object itself, then its children, shown or hidden, and stops at the first match.
// `want` is a plain function pointer, so a lambda passed here cannot capture.
bool holds(const GameObject& go, bool (*want)(const GameObject&)) {
  if (want(go)) return true;
  for (const Transform* c : go.transform()->children())
    if (holds(*c->gameObject(), want)) return true;
  return false;
}

// Panels and dialogs the screen can show: hidden objects of a canvas, near its top, that hold
// something to read or press.
std::vector<GameObject*> hiddenPanels(Engine& e, const std::string& under, const std::vector<std::string>& skip) {
  std::vector<GameObject*> out;
  auto worth = [&](const GameObject& go) {
    std::string path = go.path();
    for (const std::string& s : skip)
      if (path == s) return false;
    return holds(go, [](const GameObject& g) { return g.getComponent<Button>() != nullptr || g.getComponent<Text>() != nullptr; });
  };
  // A hidden object is taken whole and not searched, so panels hidden inside it are no states of
  // their own. Started at depth 1 from a canvas, it reaches the children and, through shown ones,
  // the grandchildren. It is a std::function because it calls itself.
  std::function<void(GameObject*, int)> look = [&](GameObject* go, int depth) {
    for (Transform* c : go->transform()->children()) {
      GameObject* child = c->gameObject();
      if (!child->activeSelf()) {
        if (worth(*child)) out.push_back(child);
      } else if (depth < 2) {
        look(child, depth + 1);
      }
    }
  };
  if (!under.empty()) {
    // With `under` given only that panel is searched, and if it is not found the list is empty.
    if (GameObject* panel = e.find(under)) look(panel, 1);
    return out;
  }
  for (GameObject* root : e.rootObjects()) {
    if (!root->getComponent<Canvas>()) continue;
    // A hidden root canvas is a panel itself.
    if (!root->activeSelf()) {
      if (worth(*root)) out.push_back(root);
      continue;
    }
    look(root, 1);
  }
  return out;
}

// runLayoutCheck fills the first three members by position, so their order must stay.
struct SceneCheck {
  std::string content;
  std::string scene;
  LayoutSize size;
  int faults = 0;
  int states = 0;

  void report(Engine& e, const std::string& state) {
    // Counted even when the state has no faults, for the closing line.
    ++states;
    for (const std::string& f : layoutFaults(e, size)) {
      std::printf("layout: %s, %s, at %s: %s\n", scene.c_str(), state.c_str(), size.name().c_str(), f.c_str());
      ++faults;
    }
  }

  // Shows the panels one at a time and puts the screen back after each, so that the next is
  // measured over the same state. `skip` is a copy, as it is added to.
  void showPanels(Engine& e, const std::string& under, std::vector<std::string> skip) {
    for (const char* p : kOnlyAlong) skip.push_back(p);
    for (GameObject* panel : hiddenPanels(e, under, skip)) {
      // The step below runs the game, which may destroy objects, so they are held by Ref and
      // tested before they are touched again. The path is copied beforehand for the same reason.
      Ref<GameObject> keep = panel;
      std::string path = panel->path();
      std::vector<Ref<GameObject>> shown{keep}, hidden;
      for (const Along& a : kAlong) {
        if (path != a.panel) continue;
        // Only what really changes is noted; otherwise putting things back would hide an object
        // that was shown before.
        for (const char* s : a.show)
          if (GameObject* go = findAny(e, s); go && !go->activeSelf()) shown.emplace_back(go);
        for (const char* h : a.hide)
          if (GameObject* go = findAny(e, h); go && go->activeSelf()) hidden.emplace_back(go);
      }
      for (auto& h : hidden) h->setActive(false);
      for (auto& s : shown) s->setActive(true);
      e.step(kFrame);
      if (!keep) continue;
      report(e, path);
      for (auto& s : shown)
        if (s) s->setActive(false);
      for (auto& h : hidden)
        if (h) h->setActive(true);
      e.step(kFrame);
    }
  }

  // False means the content or the scene did not load; faults are counted and still return true.
  // This name hides the free run, hence the sx:: in the calls below.
  bool run() {
    EngineConfig cfg;
    cfg.content = content;
    cfg.seed = 1;
    cfg.headless = true;
    Engine e(cfg);  // no data folder: nothing saved is read or written
    if (!e.contentError().empty()) {
      std::printf("layout: %s\n", e.contentError().c_str());
      return false;
    }
    UISystem& ui = e.addModule<UISystem>(e);
    ui.setWindowSize({float(size.width), float(size.height)});
    TouchControls& touch = e.addModule<TouchControls>();
    touch.setScreenSize(ui.canvasSize());
    // The same rule as in runGame, so that the stick and buttons are judged only where a player
    // would have them.
    touch.live = [&e] { return touchControlsLive(e); };
    std::string err;
    if (!e.loadSceneNow(scene, &err)) {
      std::printf("layout: %s\n", err.c_str());
      return false;
    }
    AdOverlay::of(e).enabled = false;  // the screens first; the advertisements have states of their own
    // Long enough for typed-out texts and the first timed changes; a screen that moves on by
    // itself (the loading screen) is looked at before it goes.
    sx::run(e, 0.5);
    // Held back until it is clear whether the scene stays. If another one is active after the six
    // seconds, these faults stand for its only state; otherwise they are dropped and it is
    // measured anew.
    std::vector<std::string> early = layoutFaults(e, size);
    sx::run(e, 5.5);
    if (e.activeSceneName() != scene) {
      ++states;
      for (const std::string& f : early) {
        std::printf("layout: %s, as it opens, at %s: %s\n", scene.c_str(), size.name().c_str(), f.c_str());
        ++faults;
      }
      return true;
    }
    report(e, "as it opens");
    // Panels with a press of their own, such as the shop of MainMenu, are left out of the first
    // showPanels and opened by that press afterwards.
    std::vector<std::string> later;
    for (const Press& p : kPresses)
      if (scene == p.scene && p.shows) later.push_back(p.shows);
    auto press = [&](const Press& p) {
      // A press that does not land adds no state, and the loop further down then leaves out the
      // panel's inner panels too.
      if (!UISystem::of(e).clickPath(p.path)) return false;
      sx::run(e, 2.0);
      report(e, p.state);
      return true;
    };
    for (const Press& p : kPresses)
      if (scene == p.scene && !p.shows) press(p);
    showPanels(e, "", later);
    for (const Press& p : kPresses)
      if (scene == p.scene && p.shows && press(p)) showPanels(e, p.shows, {});
    AdOverlay& ads = AdOverlay::of(e);
    ads.enabled = true;
    if (ads.showInterstitial("layout check")) {
      sx::run(e, ads.closeAfter + 0.1);  // its Close is up
      report(e, "interstitial");
      // Closed before the video is asked for, so that the two are not measured on top of each
      // other.
      ads.close();
      e.step(kFrame);
    }
    if (ads.showVideo("layout check", 30, [] {})) {
      e.step(kFrame);
      report(e, "rewarded video");
      ads.close();
      e.step(kFrame);
    }
    return true;
  }
};
}  // namespace

int runLayoutCheck(const Options& o) {
  std::string content = o.content.empty() ? Engine::defaultContentDir().string() : o.content;
  std::vector<std::string> scenes;
  if (!o.scene.empty()) scenes.push_back(o.scene);
  else {
    // This engine serves only to read the list of scenes and is gone before the first check starts
    // its own.
    EngineConfig cfg;
    cfg.content = content;
    Engine e(cfg);
    if (!e.contentError().empty()) {
      std::printf("layout: %s\n", e.contentError().c_str());
      return 1;
    }
    scenes = e.buildList();
  }
  std::vector<LayoutSize> sizes = layoutSizes();
  // A size from the command line replaces the whole list instead of joining it.
  if (o.sizeGiven) sizes = {{o.width, o.height}};
  int faults = 0, checked = 0;
  bool ok = true;
  for (const std::string& scene : scenes)
    for (const LayoutSize& size : sizes) {
      SceneCheck check{content, scene, size};
      // run() stands left of the &&, so a scene that failed to load does not keep the remaining
      // ones from being checked.
      ok = check.run() && ok;
      faults += check.faults;
      checked += check.states;
    }
  std::printf("layout: %d screen states of %d scene%s at %zu size%s checked, %d fault%s\n", checked, int(scenes.size()),
              scenes.size() == 1 ? "" : "s", sizes.size(), sizes.size() == 1 ? "" : "s", faults, faults == 1 ? "" : "s");
  return ok && faults == 0 ? 0 : 1;
}

}  // namespace sx
