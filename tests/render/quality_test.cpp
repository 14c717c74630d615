// The graphics setting's two presets as the renderer takes them: low draws no shadow map,
// coarser copies sooner and the 3D view at fewer pixels, and high gives all of it back.
#include "game/frontend/PlayerSettings.h"
#include "tests/render/RenderFixture.h"

namespace sx::test {
namespace {

TEST(RenderQualityPresets, LowDropsShadowsDetailAndPixelsAndHighGivesThemBack) {
  RenderedScene s(160, 90);
  ASSERT_NE(s.renderer, nullptr);
  s.settings();
  s.sun({50, 30, 0});
  s.camera({0, 5, -30}, {10, 0, 0});
  // About 85 pixels across its radius: the full mesh at high, the coarse one at low.
  s.mesh("Near", PrimitiveMesh::Sphere, Color::white(), {0, 3.6f, -22}, {10, 10, 10});
  auto triangles = [](MeshDetail d) { return (long long)primitiveMesh(PrimitiveMesh::Sphere, d)->triangleCount(); };

  s.frame();
  EXPECT_GT(s.renderer->stats().shadowDrawCalls, 0);
  EXPECT_EQ(s.renderer->stats().triangles, triangles(MeshDetail::Full));
  EXPECT_EQ(s.renderer->sceneSize().x, 160);

  // The player's setting, applied at once.
  PlayerSettings::of(*s.engine).setGraphics(GraphicsQuality::Low);
  EXPECT_EQ(s.renderer->quality(), RenderQuality::low());
  s.frame();
  EXPECT_EQ(s.renderer->stats().shadowDrawCalls, 0);
  EXPECT_EQ(s.renderer->stats().triangles, triangles(MeshDetail::Low));
  EXPECT_EQ(s.renderer->sceneSize().x, 112);
  EXPECT_EQ(s.renderer->sceneSize().y, 63);
  // The small view is stretched over the whole window, under a UI drawn at every pixel.
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(s.renderer->readPixels(rgba, w, h));
  EXPECT_EQ(w, 160);
  size_t centre = (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4;
  size_t corner = (size_t(2) * size_t(w) + size_t(w - 3)) * 4;
  EXPECT_GT(rgba[centre] + rgba[centre + 1] + rgba[centre + 2], 300) << "the white sphere fills the middle";
  EXPECT_NE(rgba[corner + 2], rgba[centre + 2]) << "the sky, not the sphere, in the corner";

  PlayerSettings::of(*s.engine).setGraphics(GraphicsQuality::High);
  for (int i = 0; i < 2; ++i) s.frame();
  EXPECT_EQ(s.renderer->stats().triangles, triangles(MeshDetail::Full));
  EXPECT_EQ(s.renderer->sceneSize().x, 160);
}

}  // namespace
}  // namespace sx::test
