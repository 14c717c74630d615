// Draw calls: copies of one mesh go in one instanced call whatever their colour or texture,
// and what the camera cannot see is not drawn at all.
#include "tests/render/RenderFixture.h"

namespace sx::test {
namespace {

class Batching : public ::testing::Test {
protected:
  TempContent content{"batching"};
  std::unique_ptr<RenderedScene> s;
  void SetUp() override {
    content.write("textures/a.json", R"({"wrap": "repeat", "layers": [{"shape": "fill", "color": "#FF8000"}]})");
    content.write("textures/b.json", R"({"wrap": "repeat", "layers": [{"shape": "checker", "count": 4, "color": "#0000FF"}]})");
    content.write("models/hut.json", R"({"parts": [{"mesh": "Box", "texture": "a"}, {"mesh": "Cone", "position": [0, 1, 0], "texture": "b"},
                                                   {"mesh": "Sphere", "position": [0, 2, 0]}]})");
    s = std::make_unique<RenderedScene>(160, 90, content.dir());
    ASSERT_NE(s->renderer, nullptr);
    s->settings();
    s->sun({50, 30, 0});
    s->camera({0, 5, -30}, {10, 0, 0});
  }
  // A grid of n boxes ahead of the camera (z > 0) or behind it (z < -30).
  void boxes(int n, float z, bool shadows = true) {
    for (int i = 0; i < n; ++i) {
      MeshRenderer* r = s->mesh("Box", PrimitiveMesh::Box, Color(float(i % 7) / 7, 0.5f, float(i % 3) / 3), {float(i % 10) * 2 - 9, 0.5f, z + float(i / 10) * 2});
      r->castShadows = shadows;
      if (i % 2) r->texture = s->engine->loadAsset<Texture>("b") ? Asset<Texture>{"b", s->engine->loadAsset<Texture>("b")} : Asset<Texture>{};
    }
  }
  const RenderStats& stats() { return s->renderer->stats(); }
};

TEST_F(Batching, CopiesOfAMeshInAnyColourOrTextureAreOneDrawCall) {
  boxes(100, 0);
  s->frame();
  EXPECT_EQ(stats().sceneDrawCalls, 1);
  EXPECT_EQ(stats().shadowDrawCalls, 1);
  EXPECT_EQ(stats().instancesDrawn, 100);
  EXPECT_EQ(stats().triangles, 100 * 12);
  EXPECT_EQ(stats().uiDrawCalls, 0);
}

TEST_F(Batching, CastersThatStandStillAreDrawnIntoTheShadowMapOnceAndMovingOnesEveryFrame) {
  boxes(20, 0);
  for (int i = 0; i < 40; ++i) s->frame();
  EXPECT_EQ(stats().shadowDrawCalls, 0);  // the cached map still holds them
  EXPECT_EQ(stats().sceneDrawCalls, 1);
  MeshRenderer* mover = s->mesh("Mover", PrimitiveMesh::Sphere, Color::white(), {0, 1, 5});
  for (int i = 0; i < 3; ++i) {
    mover->transform()->setPosition({float(i), 1, 5});
    s->frame();
    EXPECT_EQ(stats().shadowDrawCalls, 1) << "frame " << i;
    EXPECT_EQ(stats().shadowTriangles, int(primitiveMesh(PrimitiveMesh::Sphere, MeshDetail::Low)->triangleCount()));
  }
}

TEST_F(Batching, WhatLooksSmallDrawsItsCoarserMesh) {
  auto triangles = [](MeshDetail d) { return (long long)primitiveMesh(PrimitiveMesh::Sphere, d)->triangleCount(); };
  ASSERT_LT(triangles(MeshDetail::Low), triangles(MeshDetail::Full));
  s->mesh("Big", PrimitiveMesh::Sphere, Color::white(), {-12, 20, 0}, {40, 40, 40});  // fills much of the view
  s->mesh("Small", PrimitiveMesh::Sphere, Color::white(), {6, 1, 0});               // a few pixels across
  s->frame();
  EXPECT_EQ(stats().triangles, triangles(MeshDetail::Full) + triangles(MeshDetail::Low));
  EXPECT_EQ(stats().sceneDrawCalls, 2);
}

TEST_F(Batching, AModelWithSeveralTexturesIsOneDrawCallForAllItsCopies) {
  std::string error;
  auto hut = s->engine->loadAsset<Model>("hut", &error);
  ASSERT_TRUE(hut) << error;
  for (int i = 0; i < 20; ++i) s->object("Hut", {float(i) * 3 - 30, 0, 10})->addComponent<MeshRenderer>()->model = {"hut", hut};
  boxes(10, 0);
  s->frame();
  EXPECT_EQ(stats().sceneDrawCalls, 2);
  EXPECT_EQ(stats().instancesDrawn, 30);
}

TEST_F(Batching, WhatTheCameraCannotSeeIsCulledAndCastsOnlyIfItMayShadowTheView) {
  boxes(30, 0);
  boxes(40, -60);  // behind the camera
  s->frame();
  EXPECT_EQ(stats().instancesDrawn, 30);
  EXPECT_EQ(stats().culled, 40);
  // Non-casters never reach the shadow map.
  s = nullptr;
  SetUp();
  boxes(30, 0, false);
  s->frame();
  EXPECT_EQ(stats().shadowDrawCalls, 0);
  EXPECT_EQ(stats().sceneDrawCalls, 1);
}

TEST_F(Batching, DisabledAndDestroyedRenderersAreNotDrawn) {
  boxes(10, 0);
  auto all = s->engine->findObjectsOfType<MeshRenderer>();
  all[0]->setEnabled(false);
  all[1]->gameObject()->setActive(false);
  s->engine->destroy(all[2]->gameObject());
  s->frame();  // the destroyed one goes at the end of this frame
  s->frame();
  EXPECT_EQ(stats().instancesDrawn, 7);
}

}  // namespace
}  // namespace sx::test
