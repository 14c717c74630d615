// Known scenes rendered offscreen, read back pixel by pixel. Where things must appear is
// worked out here from the camera's lens by hand, not with the renderer's own matrices.
#include <cmath>

#include "tests/render/RenderFixture.h"

namespace sx::test {
namespace {

constexpr float kFov = 60;  // the default lens
const Color kRed{0.9f, 0.1f, 0.1f};
const Color kBlue{0.1f, 0.2f, 0.9f};
const Color kGround{0.35f, 0.7f, 0.3f};
const Color kButton{0.1f, 0.3f, 0.9f};

// Screen position (fractions, origin top-left) of a point seen by a camera that looks along
// +Z from `eye` with the default lens.
Vector2 seenAhead(Vector3 eye, Vector3 p, float aspect) {
  Vector3 d = p - eye;
  float t = std::tan(kFov * 0.5f * Mathf::Deg2Rad);
  return {0.5f + 0.5f * (d.x / d.z) / (t * aspect), 0.5f - 0.5f * (d.y / d.z) / t};
}

float luminance(Pixel p) { return 0.3f * p.r + 0.59f * p.g + 0.11f * p.b; }

// A button anchored to the lower-right corner, 200 x 80 units, 20 units from both edges.
void addCornerButton(RenderedScene& s) {
  GameObject* canvas = s.engine->createObject("Canvas");
  canvas->addComponent<Canvas>();
  GameObject* b = s.engine->createObject("Button", canvas->transform());
  auto* rt = b->addComponent<RectTransform>();
  rt->setAnchors({1, 0}, {1, 0});
  rt->pivot = {1, 0};
  rt->anchoredPosition = {-20, 20};
  rt->sizeDelta = {200, 80};
  b->addComponent<Image>()->color = kButton;
  b->addComponent<Button>();
}

class RenderPixels : public ::testing::Test {
protected:
  static constexpr int W = 320, H = 180;
  RenderedScene s{W, H};
  const Vector3 eye{0, 2, -6};
  GameObject* camera = nullptr;
  Light* sun = nullptr;

  void SetUp() override {
    ASSERT_NE(s.renderer, nullptr);
    s.settings();
    sun = s.sun({30, 0, 0});  // from behind the camera, high: the faces it sees are lit
    camera = s.camera(eye, {0, 0, 0});
    s.mesh("Ground", PrimitiveMesh::Plane, kGround, {0, 0, 0}, {4, 1, 4});
  }
};

TEST_F(RenderPixels, ALitRedBoxTheGroundAndACanvasButtonShowWhereTheyMust) {
  s.mesh("Red", PrimitiveMesh::Box, kRed, {0, 2, 0});
  s.mesh("Blue", PrimitiveMesh::Box, kBlue, {3, 2, 0});
  addCornerButton(s);
  s.frame();

  // The red box straight ahead, its front face lit by the sun: far brighter than the
  // ambient light alone would make it (about 0.34 of its colour).
  Pixel red = s.atFraction(0.5f, 0.5f);
  EXPECT_GT(red.r, 0.75f);
  EXPECT_LT(red.g, 0.3f);
  EXPECT_LT(red.b, 0.3f);

  // +X is to the right of the picture (left-handed world, not mirrored).
  Vector2 blueAt = seenAhead(eye, {3, 2, -0.5f}, float(W) / H);
  auto isBlueBox = [](Pixel p) { return p.b > 0.6f && p.r < 0.3f && p.g < 0.4f; };
  EXPECT_TRUE(isBlueBox(s.atFraction(blueAt.x, blueAt.y)));
  EXPECT_FALSE(isBlueBox(s.atFraction(1 - blueAt.x, blueAt.y)));

  // Ground below the box, lit and green.
  Vector2 groundAt = seenAhead(eye, {0, 0, 2}, float(W) / H);
  Pixel ground = s.atFraction(groundAt.x, groundAt.y);
  EXPECT_GT(ground.g, ground.r + 0.15f);
  EXPECT_GT(ground.g, ground.b + 0.15f);

  // The button's centre, 20 + 40 units from the bottom and 20 + 100 from the right, at
  // 180 / 720 pixels a unit; drawn unlit in exactly its colour.
  float unit = float(H) / 720;
  Pixel button = s.at(int(W - 120 * unit), int(H - 60 * unit));
  EXPECT_NEAR(button.r, kButton.r, 0.02f);
  EXPECT_NEAR(button.g, kButton.g, 0.02f);
  EXPECT_NEAR(button.b, kButton.b, 0.02f);
  // Just outside its left edge there is no button.
  Pixel beside = s.at(int(W - 230 * unit), int(H - 60 * unit));
  EXPECT_GT(std::fabs(beside.r - kButton.r) + std::fabs(beside.b - kButton.b), 0.1f);
}

TEST_F(RenderPixels, TheBoxCastsItsShadowOnTheGroundAwayFromTheSun) {
  // Looking straight down from 10 m: +X is right and +Z up in the picture.
  camera->transform()->setPositionAndRotation({0, 10, 0}, Quaternion::Euler(90, 0, 0));
  sun->transform()->setEulerAngles({45, 90, 0});  // travels toward +X, 45 degrees down
  s.mesh("Box", PrimitiveMesh::Box, Color::white(), {0, 0.5f, 0});
  s.frame();
  auto groundPixel = [&](float x, float z) {
    float t = std::tan(kFov * 0.5f * Mathf::Deg2Rad);
    return s.atFraction(0.5f + 0.5f * (x / 10) / (t * float(W) / H), 0.5f - 0.5f * (z / 10) / t);
  };
  // A 1 m box lit at 45 degrees throws a 1 m shadow beside its +X face.
  float shade = luminance(groundPixel(1.1f, 0));
  float lit = luminance(groundPixel(-1.5f, 0));
  EXPECT_LT(shade, lit * 0.8f) << "shadow " << shade << ", lit ground " << lit;
  EXPECT_GT(luminance(groundPixel(0, 1.5f)), lit * 0.95f);  // beside it, off the light's path
}

// Casters that stand still are kept in a cached shadow map; moving, stopping again and
// vanishing must each show at once.
TEST_F(RenderPixels, AShadowFollowsItsCasterThroughTheCachedShadowMap) {
  camera->transform()->setPositionAndRotation({0, 10, 0}, Quaternion::Euler(90, 0, 0));
  sun->transform()->setEulerAngles({45, 90, 0});
  MeshRenderer* box = s.mesh("Box", PrimitiveMesh::Box, Color::white(), {-2, 0.5f, 0});
  auto shade = [&](float x) {
    float t = std::tan(kFov * 0.5f * Mathf::Deg2Rad);
    return luminance(s.atFraction(0.5f + 0.5f * (x / 10) / (t * float(W) / H), 0.5f));
  };
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) s.frame();
  };
  frames(1);
  float lit = shade(3.5f);
  struct Step {
    const char* what;
    float x;        // where the box stands; NAN: destroyed
    int frames;     // drawn before looking
  } steps[] = {{"still long enough to be cached", -2, 60}, {"just moved", 2, 1}, {"settled where it went", 2, 60}, {"gone", NAN, 2}};
  float shadowAt = -2;
  for (const Step& step : steps) {
    if (std::isnan(step.x)) {
      s.engine->destroy(box->gameObject());
    } else if (step.x != shadowAt) {
      box->transform()->setPosition({step.x, 0.5f, 0});
    }
    frames(step.frames);
    SCOPED_TRACE(step.what);
    if (!std::isnan(step.x)) {
      EXPECT_LT(shade(step.x + 1.1f), lit * 0.8f) << "no shadow beside the box";
    }
    if (step.x != -2) {
      EXPECT_GT(shade(-0.9f), lit * 0.95f) << "the old shadow stayed";
    }
    if (!std::isnan(step.x)) shadowAt = step.x;
  }
}

// The same button at two window shapes: it stays in the lower-right corner, 20 units from
// both edges, at the scale of the window's height.
TEST(RenderCanvas, ACornerButtonStaysInItsCornerAtTwoWindowSizes) {
  struct Case {
    int width, height;
  } cases[] = {{320, 180}, {400, 160}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    RenderedScene s(c.width, c.height);
    ASSERT_NE(s.renderer, nullptr);
    addCornerButton(s);
    s.frame();
    float unit = float(c.height) / 720;
    auto isButton = [&](float x, float y) {
      Pixel p = s.at(int(std::lround(x)), int(std::lround(y)));
      return std::fabs(p.r - kButton.r) < 0.02f && std::fabs(p.g - kButton.g) < 0.02f && std::fabs(p.b - kButton.b) < 0.02f;
    };
    float right = float(c.width) - 20 * unit, bottom = float(c.height) - 20 * unit;
    EXPECT_TRUE(isButton(right - 2, bottom - 2));
    EXPECT_TRUE(isButton(right - 200 * unit + 2, bottom - 80 * unit + 2));
    EXPECT_FALSE(isButton(right + 2, bottom - 2));
    EXPECT_FALSE(isButton(right - 200 * unit - 2, bottom - 2));
    EXPECT_FALSE(isButton(right - 2, bottom - 80 * unit - 2));
  }
}

TEST(RenderGles, TheShadersBuildAndDrawOnAnOpenGlEs3Context) {
  Engine engine;
  engine.addModule<UISystem>(engine);
  WindowOptions o;
  o.width = 64;
  o.height = 64;
  o.hidden = o.offscreen = true;
  o.gles = true;
  std::string error;
  auto window = Window::open(o, error);
  ASSERT_TRUE(window) << error;
  EXPECT_TRUE(window->isES());
  Renderer& r = engine.addModule<Renderer>(engine, std::move(window));
  ASSERT_TRUE(r.ok()) << r.error();
  GameObject* cam = engine.createObject("Camera");
  cam->tag = "MainCamera";
  cam->addComponent<Camera>();
  cam->transform()->setPosition({0, 0, -3});
  auto* box = engine.createObject("Box")->addComponent<MeshRenderer>();
  box->mesh = PrimitiveMesh::Box;
  box->color = kRed;
  engine.step(1.0f / 60);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(r.readPixels(px, w, h));
  const uint8_t* centre = &px[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4];
  EXPECT_GT(centre[0], 100);
  EXPECT_LT(centre[2], 60);
}

}  // namespace
}  // namespace sx::test

namespace sx::test {
namespace {

// A minimap-like second camera: drawn after the main one into its own corner, cleared to its
// background, and blind to the layers its mask leaves out.
TEST(RenderCameras, ASecondCameraDrawsItsViewportOverTheMainView) {
  RenderedScene s(200, 100);
  ASSERT_NE(s.renderer, nullptr);
  s.settings();
  s.camera({0, 0, -5}, {0, 0, 0});
  s.mesh("Box", PrimitiveMesh::Box, Color::red(), {0, 0, 0}, {3, 3, 3})->gameObject()->layer = 4;
  GameObject* mini = s.object("Minimap", {0, 0, -5});
  auto* cam = mini->addComponent<Camera>();
  cam->rect = {0.75f, 0.5f, 0.25f, 0.5f};  // the upper-right corner
  cam->depth = 1;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 1, 1};
  cam->cullingMask = ~(1u << 4);
  s.frame();
  auto isRed = [](Pixel p) { return p.r > 0.5f && p.g < 0.3f && p.b < 0.3f; };
  EXPECT_TRUE(isRed(s.atFraction(0.5f, 0.5f)));  // the main view sees the box
  Pixel corner = s.atFraction(0.875f, 0.25f);    // the corner's centre: the same box, masked out
  EXPECT_LT(corner.r, 0.1f);
  EXPECT_GT(corner.b, 0.9f);
  EXPECT_TRUE(isRed(s.atFraction(0.6f, 0.75f)));  // below the corner, the main view again
}

}  // namespace
}  // namespace sx::test
