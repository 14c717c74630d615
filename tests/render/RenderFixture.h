/*
 * Lets a test write content files, build a scene from them and look at the colours that come out.
 * The files must be written before the scene loads them; objects are then added through the
 * helpers, and frame() steps the engine and refills the pixel buffer that at() reads. If no window
 * opens, the renderer pointer stays null, so tests check it before going on.
 */
#pragma once
// An engine with a renderer drawing into a hidden window on SDL's offscreen driver (no
// display needed), and small helpers to build scenes in code and read pixels back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"

namespace sx::test {

// A content folder written by the test: files by relative path.
class TempContent {
public:
  // The process id and the tag keep folders apart. Two live objects with one tag would share a
  // folder, and the second would empty it.
  explicit TempContent(const std::string& tag) {
    dir_ = std::filesystem::temp_directory_path() / ("stomrax-render-" + std::to_string(::getpid()) + "-" + tag);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    write("build.json", R"({"scenes": []})");
  }
  ~TempContent() { std::filesystem::remove_all(dir_); }
  void write(const std::string& path, const std::string& text) const {
    std::filesystem::create_directories((dir_ / path).parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(dir_ / path) << text;
  }
  const std::filesystem::path& dir() const { return dir_; }

private:
  std::filesystem::path dir_;
};

struct Pixel {
  float r = 0, g = 0, b = 0;
};

class RenderedScene {
public:
  RenderedScene(int width, int height, const std::filesystem::path& content = {}) {
    EngineConfig cfg;
    cfg.content = content;
    engine = std::make_unique<Engine>(cfg);
    engine->addModule<UISystem>(*engine);
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    o.offscreen = true;
    o.resizable = false;
    o.vsync = false;
    std::string error;
    auto window = Window::open(o, error);
    if (!window) {
      // A fatal assertion cannot be used in a constructor, so the failure is recorded and the
      // renderer left null.
      ADD_FAILURE() << error;
      return;
    }
    renderer = &engine->addModule<Renderer>(*engine, std::move(window));
    EXPECT_TRUE(renderer->ok()) << renderer->error();
  }

  GameObject* object(const std::string& name, Vector3 position, Vector3 euler = {}, Vector3 scale = {1, 1, 1}) {
    GameObject* go = engine->createObject(name);
    go->transform()->setPosition(position);
    go->transform()->setEulerAngles(euler);
    go->transform()->setLocalScale(scale);
    return go;
  }
  // Scale comes before euler here but after it in object(); both are Vector3, so a mix-up still
  // compiles.
  MeshRenderer* mesh(const std::string& name, PrimitiveMesh m, Color c, Vector3 position, Vector3 scale = {1, 1, 1}, Vector3 euler = {}) {
    auto* r = object(name, position, euler, scale)->addComponent<MeshRenderer>();
    r->mesh = m;
    r->color = c;
    return r;
  }
  GameObject* camera(Vector3 position, Vector3 euler) {
    GameObject* go = object("Main Camera", position, euler);
    go->tag = "MainCamera";
    go->addComponent<Camera>();
    return go;
  }
  Light* sun(Vector3 euler) { return object("Sun", {}, euler)->addComponent<Light>(); }
  // No fog, so colours far away stay as they are.
  RenderSettings* settings() {
    auto* s = object("Environment", {})->addComponent<RenderSettings>();
    s->fog = false;
    return s;
  }

  // One frame through the engine, then the framebuffer read back.
  void frame() {
    engine->step(1.0f / 60);
    // The assertion leaves only this function; the calling test runs on. It also fills width and
    // height, which are 0 until then.
    ASSERT_TRUE(renderer->readPixels(pixels, width, height));
  }
  Pixel at(int x, int y) const {
    // Four bytes a pixel, rows from the top: at width 160, pixel (3, 2) starts at byte (2 * 160 +
    // 3) * 4 = 1292.
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }
  Pixel atFraction(float fx, float fy) const { return at(int(fx * float(width - 1)), int(fy * float(height - 1))); }

  std::unique_ptr<Engine> engine;
  Renderer* renderer = nullptr;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

}  // namespace sx::test
