// Particles: an emitter's count over its life, how a particle fades and swells, the effect
// going when it is done, broken tuning refused by name; and as drawn, a soft blended cloud
// that tints what is behind it, lit by the sun's colour, and thins over the point the camera
// keeps clear.
#include <cmath>

#include "engine/render/Particles.h"
#include "engine/scene/SceneLoader.h"
#include "tests/render/RenderFixture.h"

namespace sx::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(ParticleEmitterTest, EmitsItsBurstAndRateThenEndsAndTakesItsEffect) {
  struct Case {
    const char* what;
    int burst;
    float rate, duration;
    int cap;
    int expectedAfterHalfSecond;  // with lives of 2 s nothing has died yet
  };
  const Case cases[] = {
      {"a burst only", 12, 0, 0, 64, 12},
      {"a rate only", 0, 20, 1, 64, 10},
      {"both", 5, 20, 1, 64, 15},
      {"held at its cap", 30, 0, 0, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    GameObject* go = engine.createObject("Dust");
    auto* e = go->addComponent<ParticleEmitter>();
    e->burst = c.burst;
    e->rate = c.rate;
    e->duration = c.duration;
    e->maxParticles = c.cap;
    e->lifetime = {2, 2};
    Ref<GameObject> effect = go;
    for (int i = 0; i < 30; ++i) engine.step(kFrame);
    EXPECT_NEAR(int(e->particles().size()), c.expectedAfterHalfSecond, 1);
    // Emitting stops at `duration`; the last particle is gone 2 s later, and the effect with it.
    for (int i = 0; i < int((c.duration + 1.4f) / kFrame); ++i) engine.step(kFrame);
    ASSERT_TRUE(effect) << "not before its last particle";
    for (int i = 0; i < 12; ++i) engine.step(kFrame);
    EXPECT_FALSE(effect);
  }
}

TEST(ParticleEmitterTest, AParticleFadesInSwellsAndFadesOut) {
  Engine engine;
  auto* e = engine.createObject("Dust")->addComponent<ParticleEmitter>();
  e->burst = 1;
  e->rate = 0;
  e->lifetime = {1, 1};
  e->startSize = {2, 2};
  e->endSize = {6, 6};
  e->startColor = {1, 0, 0, 0.8f};
  e->endColor = {0, 0, 1, 0};
  e->fadeIn = 0.2f;
  e->gravity = -1;  // rises
  e->velocity = {};
  e->spread = {};
  e->area = {};
  e->simulate(0.05f);
  ASSERT_EQ(e->particles().size(), 1u);
  ParticleEmitter::Particle p = e->particles()[0];
  EXPECT_LT(e->colorOf(p).a, 0.3f) << "fading in";
  e->simulate(0.45f);
  p = e->particles()[0];
  Color mid = e->colorOf(p);
  EXPECT_NEAR(mid.a, 0.4f, 0.02f);
  EXPECT_NEAR(mid.r, 0.5f, 0.02f);
  EXPECT_GT(e->sizeOf(p), 4.5f) << "quick to swell";
  EXPECT_LT(e->sizeOf(p), 6);
  EXPECT_GT(p.position.y, 0.05f);
  e->simulate(0.45f);
  p = e->particles()[0];
  EXPECT_LT(e->colorOf(p).a, 0.05f);
  e->simulate(0.1f);
  EXPECT_TRUE(e->particles().empty());
}

TEST(ParticleEmitterTest, BrokenTuningNamesTheField) {
  struct Case {
    const char* component;
    const char* error;
  } cases[] = {
      {R"({"type": "ParticleEmitter", "lifetime": [2, 1]})", "bad.json: objects[0].components[0].lifetime: must be [shortest, longest]"},
      {R"({"type": "ParticleEmitter", "lifetime": [0, 1]})", "bad.json: objects[0].components[0].lifetime: must be [shortest, longest]"},
      {R"({"type": "ParticleEmitter", "maxParticles": 0})", "bad.json: objects[0].components[0].maxParticles: must be from 1 to 1024"},
      {R"({"type": "ParticleEmitter", "rate": -1})", "bad.json: objects[0].components[0].rate: must be from 0 to 1000"},
      {R"({"type": "ParticleEmitter", "endSize": [3, 1]})", "bad.json: objects[0].components[0].endSize: must be [smallest, largest]"},
      {R"({"type": "ParticleEmitter", "ring": -1})", "bad.json: objects[0].components[0].ring: must be from 0 to 1000"},
      {R"({"type": "ParticleEmitter", "fadeIn": 1})", "bad.json: objects[0].components[0].fadeIn: must be from 0 up to 1"},
      {R"({"type": "ParticleEmitter", "spread": [1e9, 0, 0]})", "bad.json: objects[0].components[0].spread: must be within 1000"},
  };
  for (const auto& c : cases) {
    Engine engine;
    std::string err;
    try {
      engine.loadObjects(SceneLoader::parse(R"({"objects": [{"name": "A", "components": [)" + std::string(c.component) + "]}]}", "bad.json"),
                         "bad.json");
    } catch (const LoadError& e) {
      err = e.what();
    }
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.component << "\n  gave: " << err;
    EXPECT_EQ(engine.find("A"), nullptr);
  }
}

// A red box behind a still cloud of dust, seen straight on.
class ParticlePixels : public ::testing::Test {
protected:
  static constexpr int W = 320, H = 180;
  RenderedScene s{W, H};
  Light* sun = nullptr;
  ParticleEmitter* dust = nullptr;

  void SetUp() override {
    ASSERT_NE(s.renderer, nullptr);
    RenderSettings* rs = s.settings();
    rs->skyColor = {0.2f, 0.2f, 0.2f};
    sun = s.sun({30, 0, 0});
    s.camera({0, 2, -8}, {0, 0, 0});
    s.mesh("Red", PrimitiveMesh::Box, {0.9f, 0.1f, 0.1f}, {0, 2, 0}, {3, 3, 1});
    GameObject* cloud = s.object("Dust", {0, 2, -3});
    dust = cloud->addComponent<ParticleEmitter>();
    dust->burst = 12;
    dust->rate = 0;
    dust->duration = 100;  // stays for the test
    dust->lifetime = {50, 50};
    dust->startSize = {3, 3};
    dust->endSize = {3, 3};
    dust->area = {0.6f, 0.6f, 0.3f};
    dust->velocity = {};
    dust->spread = {};
    dust->fadeIn = 0;
    dust->startColor = dust->endColor = {0.9f, 0.85f, 0.75f, 0.35f};
  }
};

TEST_F(ParticlePixels, ACloudTintsWhatIsBehindItSoftlyAndTakesTheSunsColour) {
  dust->setEnabled(false);
  s.frame();
  Pixel clear = s.atFraction(0.5f, 0.5f);
  dust->setEnabled(true);
  s.frame();
  Pixel middle = s.atFraction(0.5f, 0.5f);
  EXPECT_EQ(s.renderer->particlesDrawn(), 12);
  EXPECT_GT(middle.g, clear.g + 0.2f) << "the dust lies over the box";
  EXPECT_GT(middle.r, 0.6f) << "but the box still shows through";
  // Soft at its rim: a little way out the cloud is thinner than at its heart.
  Pixel rim = s.atFraction(0.5f, 0.5f - 0.25f);
  Pixel sky = s.atFraction(0.5f, 0.02f);
  EXPECT_LT(std::fabs(sky.g - 0.2f), 0.02f) << "nothing drawn far off the cloud";
  EXPECT_GT(rim.g, sky.g + 0.01f);
  EXPECT_LT(rim.g - sky.g, middle.g - clear.g);
  // A blue sun tints the dust blue: what the dust adds over the box, with and without it.
  auto added = [&](Color sunColor) {
    sun->color = sunColor;
    dust->setEnabled(false);
    s.frame();
    Pixel bare = s.atFraction(0.5f, 0.5f);
    dust->setEnabled(true);
    s.frame();
    Pixel dusty = s.atFraction(0.5f, 0.5f);
    return (dusty.b - bare.b) - (dusty.r - bare.r);
  };
  EXPECT_GT(added({0.2f, 0.3f, 1.0f}), added({1.0f, 0.6f, 0.2f}) + 0.05f);
}

TEST_F(ParticlePixels, DustBetweenTheCameraAndTheKeptPointThinsOverIt) {
  s.frame();
  s.frame();
  Pixel hidden = s.atFraction(0.5f, 0.5f);
  ParticleField::of(*s.engine).keepClear({0, 2, 0}, 1.5f);
  s.frame();
  Pixel kept = s.atFraction(0.5f, 0.5f);
  EXPECT_LT(kept.g, hidden.g - 0.15f) << "the box shows almost clean through the dust";
  EXPECT_LT(kept.g, 0.25f);
  // Dust behind the kept point stays: move the point in front of the cloud.
  ParticleField::of(*s.engine).keepClear({0, 2, -6}, 1.5f);
  s.frame();
  Pixel behind = s.atFraction(0.5f, 0.5f);
  EXPECT_NEAR(behind.g, hidden.g, 0.03f);
}

}  // namespace
}  // namespace sx::test
