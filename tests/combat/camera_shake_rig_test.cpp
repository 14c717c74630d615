// The camera rig with hits shaking the same camera: the shake jitters the view around the rig's
// pose but never becomes part of it, at any frame rate and however many hits land.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CombatHarness.h"
#include "engine/camera/Camera.h"
#include "game/combat/ARPGcameraC.h"
#include "platform/CameraShake.h"
#include "support/DrawnPose.h"

namespace sx::test {
namespace {

// A hit's shake as the hit volumes start it.
constexpr float kMagnitude = 1.5f, kRoughness = 4.0f, kFadeIn = 0.1f, kFadeOut = 0.6f;

struct Pattern {
  std::string name;
  std::vector<float> frameTimes;  // cycled
  float shakeEvery;               // seconds between hits
  int shakesPerHit;               // a bite that catches several soldiers at once
  bool shakerFirst = false;       // the camera lists its shaker before the rig: the rig then
                                  // wins each frame's pose and the view stays still
};

TEST(CameraShakeRig, RollStaysInsideTheShakeAndReturnsToLevel) {
  const Pattern patterns[] = {
      {"steady 60 Hz", {1 / 60.0f}, 0.25f, 1},
      {"fast window", {1 / 240.0f, 1 / 300.0f, 1 / 200.0f}, 0.25f, 1},
      {"uneven window", {1 / 144.0f, 1 / 30.0f, 1 / 500.0f, 1 / 60.0f, 1 / 90.0f}, 0.2f, 3},
      {"coarse steps", {0.05f}, 0.3f, 2},
      {"shaker before the rig", {1 / 144.0f, 1 / 40.0f, 1 / 240.0f}, 0.25f, 2, true},
  };
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.name);
    Engine engine;
    GameObject* player = engine.createObject("Player");
    player->tag = "Player";
    GameObject* cam = engine.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    if (p.shakerFirst) cam->addComponent<CameraShaker>();
    auto* rig = cam->addComponent<ARPGcameraC>();
    rig->lookAngle = 14;
    rig->distance = 16;
    rig->targetHeight = 5;
    DrawnPose& drawn = watchDrawnPose(engine, cam->transform());
    engine.step(1 / 60.0f);

    CameraShaker* shaker = nullptr;
    size_t f = 0;
    double t = 0, nextHit = 0;
    float worstRoll = 0, worstPitch = 0, worstOverBound = -1e9f;
    // Eight seconds of hits while the creature turns slowly, as it does when it bites.
    while (t < 8) {
      if (t >= nextHit) {
        for (int i = 0; i < p.shakesPerHit; ++i)
          ASSERT_TRUE(CameraShake::shakeOnce(engine, kMagnitude, kRoughness, kFadeIn, kFadeOut));
        shaker = cam->getComponent<CameraShaker>();
        nextHit += p.shakeEvery;
      }
      float dt = p.frameTimes[f++ % p.frameTimes.size()];
      player->transform()->setEulerAngles({0, float(t) * 20, 0});
      engine.step(dt);
      t += dt;
      if (!shaker) continue;
      // Each live shake adds at most its magnitude times the influence, in degrees.
      float bound = float(shaker->activeShakes()) * kMagnitude * shaker->rotationInfluence.z + 0.5f;
      Vector3 e = drawn.eulerAngles;
      float roll = std::abs(Mathf::DeltaAngle(0, e.z));
      float pitch = std::abs(Mathf::DeltaAngle(rig->lookAngle, e.x));
      worstRoll = std::max(worstRoll, roll);
      worstPitch = std::max(worstPitch, pitch);
      worstOverBound = std::max({worstOverBound, roll - bound, pitch - bound});
    }
    ASSERT_NE(shaker, nullptr);
    EXPECT_LE(worstOverBound, 0) << "worst roll " << worstRoll << ", worst pitch off " << worstPitch;
    if (p.shakerFirst) EXPECT_LT(worstRoll + worstPitch, 1e-2f);
    else EXPECT_GT(worstRoll + worstPitch, 0.1f) << "the hits do shake the view";

    // The hits stop: once the last shake fades the camera is level at the rig's own pitch.
    for (int i = 0; i < 120; ++i) engine.step(p.frameTimes[f++ % p.frameTimes.size()]);
    EXPECT_EQ(shaker->activeShakes(), 0);
    Vector3 e = drawn.eulerAngles;
    EXPECT_NEAR(Mathf::DeltaAngle(0, e.z), 0, 1e-3f);
    EXPECT_NEAR(Mathf::DeltaAngle(rig->lookAngle, e.x), 0, 1e-3f);
  }
}

// Notes the camera's rotation while the frame's updates run, before any LateUpdate.
class PoseReader : public Behaviour {
public:
  Quaternion seen;
  static void describe(Describe<PoseReader>&) {}
  void Update() override { seen = transform()->localRotation(); }
};
SX_COMPONENT(PoseReader);

// The shake's offset is not left in the camera's pose for the next frame's code to build on.
TEST(CameraShakeRig, CodeReadingThePoseSeesItWithoutTheShake) {
  Engine engine;
  GameObject* cam = engine.createObject("Main Camera");
  cam->tag = "MainCamera";
  cam->addComponent<Camera>();
  auto* reader = cam->addComponent<PoseReader>();
  const Quaternion rest = Quaternion::Euler(10, 30, 0);
  cam->transform()->setLocalRotation(rest);
  ASSERT_TRUE(CameraShake::shakeOnce(engine, 5, 8, 0, 1));
  DrawnPose& drawn = watchDrawnPose(engine, cam->transform());
  engine.step(1 / 60.0f);  // the shaker starts
  float biggest = 0;
  for (int i = 0; i < 30; ++i) {
    engine.step(1 / 60.0f);
    biggest = std::max(biggest, Quaternion::Angle(drawn.localRotation, rest));
    EXPECT_NEAR(Quaternion::Angle(reader->seen, rest), 0, 1e-3f) << "frame " << i;
  }
  EXPECT_GT(biggest, 0.5f) << "the view is shaken when it is drawn";
}

}  // namespace
}  // namespace sx::test
