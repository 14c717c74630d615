// Rendering on this machine's software renderer, offscreen at 1280 x 720: the sandbox with a
// thousand props in view, and a canvas of fifty buttons with their labels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/GL.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"

namespace sx {
namespace {

struct Offscreen {
  std::unique_ptr<Engine> engine;
  Renderer* renderer = nullptr;

  explicit Offscreen(const char* scene) {
    engine = std::make_unique<Engine>();
    engine->addModule<UISystem>(*engine);
    WindowOptions o;
    o.hidden = o.offscreen = true;
    o.resizable = o.vsync = false;
    std::string error;
    auto window = Window::open(o, error);
    if (!window) return;
    renderer = &engine->addModule<Renderer>(*engine, std::move(window));
    if (scene && !engine->loadSceneNow(scene, &error)) renderer = nullptr;
  }
  // One frame drawn and finished by the GPU.
  void frame() {
    renderer->render();
    glFinish();
  }
};

void report(benchmark::State& state, const Renderer& r) {
  const RenderStats& s = r.stats();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["shadowCalls"] = s.shadowDrawCalls;
  state.counters["sceneCalls"] = s.sceneDrawCalls;
  state.counters["uiCalls"] = s.uiDrawCalls;
  state.counters["instances"] = s.instancesDrawn;
  state.counters["culled"] = s.culled;
  state.counters["triangles"] = double(s.triangles);
  state.counters["shadowTriangles"] = double(s.shadowTriangles);
}

// The sandbox as it ships, plus 1,000 props (street furniture and trees, as the city's
// destructible props are) set out in the camera's view.
bool fillSandbox(Offscreen& o) {
  if (!o.renderer) return false;
  const char* props[] = {"tree", "pine", "lamp_post", "bench", "hydrant", "trash_can", "traffic_cone", "crate", "tree", "pine"};
  Transform* cam = o.engine->findWithTag("MainCamera")->transform();
  Vector3 forward = cam->forward(), right = cam->right();
  forward.y = right.y = 0;
  forward = forward.normalized();
  right = right.normalized();
  const int columns = 40;
  for (int i = 0; i < 1000; ++i) {
    float d = 14 + float(i / columns) * 2.4f;                             // metres ahead
    float side = (float(i % columns) / (columns - 1) - 0.5f) * 1.6f * d;  // within the view's width
    Vector3 p = cam->position() + forward * d + right * side;
    p.y = 0;
    GameObject* go = o.engine->createObject("Prop");
    go->transform()->setPosition(p);
    go->transform()->setEulerAngles({0, float(i * 37 % 360), 0});
    auto* r = go->addComponent<MeshRenderer>();
    std::string name = props[i % 10];
    r->model = {name, o.engine->loadAsset<Model>(name)};
  }
  o.frame();  // uploads meshes and textures once
  return true;
}

// Each frame finished before the next begins: the time from starting a frame to its pixels.
void BM_SandboxWith1000Props(benchmark::State& state) {
  Offscreen o("Sandbox");
  if (!fillSandbox(o)) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  for (auto _ : state) o.frame();
  report(state, *o.renderer);
}
BENCHMARK(BM_SandboxWith1000Props)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Frames one after the other: the software renderer fills one frame's pixels on its worker
// threads while the next frame's geometry is prepared.
void BM_SandboxWith1000PropsPipelined(benchmark::State& state) {
  Offscreen o("Sandbox");
  if (!fillSandbox(o)) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  for (auto _ : state) o.renderer->render();
  glFinish();
  report(state, *o.renderer);
}
BENCHMARK(BM_SandboxWith1000PropsPipelined)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// As a player sees it: the camera sweeps across the street and back (up to 12 m/s) and fifty
// props (the creature, cars and soldiers of a real level) move every frame, so moving shadow
// casters are drawn each frame and the cached shadow map is redrawn as the camera goes.
void BM_SandboxWith1000PropsWhileMoving(benchmark::State& state) {
  Offscreen o("Sandbox");
  if (!fillSandbox(o)) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  Transform* cam = o.engine->findWithTag("MainCamera")->transform();
  Vector3 start = cam->position(), right = cam->right();
  right.y = 0;
  right = right.normalized();
  std::vector<Transform*> movers;
  for (GameObject* go : o.engine->sceneObjects())
    if (go->name == "Prop" && movers.size() < 50) movers.push_back(go->transform());
  int frame = 0;
  for (auto _ : state) {
    float t = float(frame++) / 60;
    cam->setPosition(start + right * (12 * std::sin(t)));
    for (size_t i = 0; i < movers.size(); ++i) movers[i]->setPosition(movers[i]->position() + Vector3{std::sin(t + float(i)) * 0.05f, 0, 0});
    o.frame();
  }
  report(state, *o.renderer);
}
BENCHMARK(BM_SandboxWith1000PropsWhileMoving)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Fifty buttons, each with a sprite and a label.
void addButtons(Engine& e) {
  GameObject* canvas = e.createObject("Canvas");
  canvas->addComponent<Canvas>();
  for (int i = 0; i < 50; ++i) {
    GameObject* b = e.createObject("Button" + std::to_string(i), canvas->transform());
    auto* rt = b->addComponent<RectTransform>();
    rt->setAnchors({0, 1}, {0, 1});
    rt->pivot = {0, 1};
    rt->anchoredPosition = {20 + float(i % 5) * 250, -20 - float(i / 5) * 68};
    rt->sizeDelta = {230, 58};
    auto* img = b->addComponent<Image>();
    img->sprite = "ui_button";
    img->color = {0.95f, 0.55f, 0.15f, 1};
    b->addComponent<Button>();
    GameObject* label = e.createObject("Label", b->transform());
    auto* lrt = label->addComponent<RectTransform>();
    lrt->setAnchors({0, 0}, {1, 1});
    lrt->sizeDelta = {0, 0};
    auto* t = label->addComponent<Text>();
    t->text = "Level " + std::to_string(i + 1) + " — play";
    t->fontSize = 24;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color::white();
  }
}

// Laid out and drawn: the whole frame of a menu, clear to finished pixels.
void BM_Canvas50ButtonsAndTexts(benchmark::State& state) {
  Offscreen o(nullptr);
  if (!o.renderer) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  addButtons(*o.engine);
  o.frame();
  for (auto _ : state) o.frame();
  report(state, *o.renderer);
  state.counters["vertices"] = double(o.renderer->uiMesh().vertices.size());
}
BENCHMARK(BM_Canvas50ButtonsAndTexts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The same menu with every label changing every frame, as counters and timers do: texts are
// laid out and drawn glyph by glyph each frame, never from images of them.
void BM_Canvas50ButtonsAndTextsChanging(benchmark::State& state) {
  Offscreen o(nullptr);
  if (!o.renderer) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  addButtons(*o.engine);
  std::vector<Text*> labels = o.engine->findObjectsOfType<Text>();
  int frame = 0;
  auto relabel = [&] {
    ++frame;
    for (size_t i = 0; i < labels.size(); ++i) labels[i]->text = "Level " + std::to_string(i + 1) + " — " + std::to_string(frame % 1000);
  };
  relabel();
  o.frame();
  for (auto _ : state) {
    relabel();
    o.frame();
  }
  report(state, *o.renderer);
  state.counters["vertices"] = double(o.renderer->uiMesh().vertices.size());
}
BENCHMARK(BM_Canvas50ButtonsAndTextsChanging)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The floor under the canvas figure: clearing and finishing a frame with nothing in it.
void BM_EmptyFrame(benchmark::State& state) {
  Offscreen o(nullptr);
  if (!o.renderer) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  o.frame();
  for (auto _ : state) o.frame();
  report(state, *o.renderer);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

// Laid out only: rectangles, looks, text and sprites turned into triangles, no GPU.
void BM_Canvas50ButtonsAndTextsLayout(benchmark::State& state) {
  Engine e;
  UISystem& ui = e.addModule<UISystem>(e);
  addButtons(e);
  Font font;
  std::string error;
  if (!font.load(Font::kDefaultPath, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto sprite = e.loadAsset<Texture>("ui_button");
  SpriteRef ref{sprite.get(), {0, 0, 1, 1}, false};
  ref.findPlainCells();  // once, as the renderer does when it first packs a sprite
  CanvasDraw draw(font, [&](const std::string&) { return ref; });
  UIMesh mesh;
  CanvasMapping mapping = CanvasMapping::forTarget({1280, 720});
  for (auto _ : state) {
    mesh.clear();
    draw.addCanvases(ui, mapping, {}, mesh);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["vertices"] = double(mesh.vertices.size());
}
BENCHMARK(BM_Canvas50ButtonsAndTextsLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
