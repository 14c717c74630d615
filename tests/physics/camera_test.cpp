/*
 * Checks the camera's conversions against each other, the choice of the main camera, and a shake
 * that must leave no trace. A world point is taken to the screen, to the viewport and through the
 * renderer's matrix, and is then brought back by the inverse calls, so an error in one path shows
 * as a mismatch with another. The shake test compares the pose as drawn during the shake with the
 * transform after it.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "platform/CameraShake.h"
#include "support/DrawnPose.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

void expectNear(Vector3 a, Vector3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class Cameras : public ::testing::Test {
protected:
  Engine engine{configFor("physics")};
  Camera* createCamera(Vector3 position, Vector3 euler, const char* tag = "MainCamera") {
    GameObject* go = engine.createObject("Camera");
    go->tag = tag;
    go->transform()->setPosition(position);
    go->transform()->setEulerAngles(euler);
    return go->addComponent<Camera>();
  }
};

// The cases add one difficulty at a time: a camera at rest, one moved and turned, one rolled and
// limited to the right half of the screen, and an orthographic one looking straight down.
TEST_F(Cameras, WorldToScreenMatchesTheViewAndRaysComeBack) {
  struct Case {
    Vector3 position, euler;
    bool ortho;
    Rect rect;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, false, {0, 0, 1, 1}},
      {{3, 5, -10}, {20, 30, 0}, false, {0, 0, 1, 1}},
      {{-2, 1, 4}, {-10, 200, 5}, false, {0.5f, 0, 0.5f, 1}},
      {{0, 10, 0}, {90, 0, 0}, true, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    Camera* cam = createCamera(c.position, c.euler);
    cam->orthographic = c.ortho;
    cam->rect = c.rect;
    Transform* t = cam->transform();
    Rect px = cam->pixelRect();
    // Straight ahead lands in the middle of the camera's part of the screen.
    Vector3 ahead = cam->worldToScreenPoint(t->position() + t->forward() * 7);
    // Screen z is the depth in world units along the view, here 7, not a value from 0 to 1. On a
    // screen 800 wide, the right half begins at 400 and its middle is at 600.
    expectNear(ahead, {px.x + px.width / 2, px.y + px.height / 2, 7}, 1e-3f);
    // The top edge of a perspective view is fieldOfView / 2 above the axis.
    if (!c.ortho) {
      // A negative angle about the right axis tilts the direction upward. The 30 fits a
      // fieldOfView of 60, which the test leaves at its default; change that default and this line
      // must follow.
      Vector3 top = t->position() + Quaternion::AngleAxis(-30, t->right()) * t->forward() * 4;
      EXPECT_NEAR(cam->worldToScreenPoint(top).y, px.y + px.height, 0.05f);
    }
    for (Vector3 local : {Vector3{1, 2, 9}, Vector3{-3, -1, 20}, Vector3{0.5f, 0, 1}}) {
      Vector3 world = t->transformPoint(local);
      Vector3 screen = cam->worldToScreenPoint(world);
      Ray ray = cam->screenPointToRay({screen.x, screen.y});
      // The ray need not start at the camera, so the distance is found by projecting the point
      // onto the ray. This gives the nearest point of the ray only while the direction has length
      // 1, which is checked below.
      float along = Vector3::Dot(world - ray.origin, ray.direction);
      expectNear(ray.getPoint(along), world, 1e-3f);
      EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
      expectNear(cam->screenToWorldPoint(screen), world, 1e-3f);
      Vector3 vp = cam->worldToViewportPoint(world);
      expectNear(cam->viewportToWorldPoint(vp), world, 1e-3f);
      // The renderer's matrices put the point at the same place.
      Vector3 ndc = cam->viewProjectionMatrix().multiplyPoint(world);
      // Maps the range -1 to 1 onto the viewport's 0 to 1, so 0 becomes 0.5. A z strictly inside
      // -1 to 1 means the point lies between the near and far planes.
      EXPECT_NEAR((ndc.x + 1) / 2, vp.x, 1e-4f);
      EXPECT_NEAR((ndc.y + 1) / 2, vp.y, 1e-4f);
      EXPECT_GT(ndc.z, -1.0f);
      EXPECT_LT(ndc.z, 1.0f);
      expectNear(cam->cameraToWorldMatrix().multiplyPoint3x4(cam->worldToCameraMatrix().multiplyPoint3x4(world)), world, 1e-3f);
    }
    engine.destroy(cam->gameObject());
    engine.step(frame);
  }
}

TEST_F(Cameras, MainIsTheEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(engine), nullptr);
  // Created first, so a lookup that ignored the tag and took the first camera would fail.
  createCamera({}, {}, "Untagged");
  Camera* main = createCamera({}, {});
  EXPECT_EQ(Camera::main(engine), main);
  main->setEnabled(false);
  EXPECT_EQ(Camera::main(engine), nullptr);
}

TEST_F(Cameras, ShakeOnceMovesTheMainCameraThenSettlesBack) {
  GameObject* rig = engine.createObject("Rig");
  rig->transform()->setPosition({0, 2, -5});
  Camera* cam = createCamera({}, {});
  // With false the camera keeps its local pose instead of its world pose; the next line then sets
  // the offset that the shake must return to.
  cam->transform()->setParent(rig->transform(), false);
  cam->transform()->setLocalPosition({0, 1, 0});
  ASSERT_TRUE(CameraShake::shakeOnce(engine, 4, 10, 0.2f, 0.5f));
  auto* shaker = cam->getComponent<CameraShaker>();
  ASSERT_NE(shaker, nullptr);
  // Taken once by reference and read again after each step, so it has to be set up before the
  // loop.
  DrawnPose& drawn = watchDrawnPose(engine, cam->transform());
  float biggest = 0;
  for (int i = 0; i < 30; ++i) {
    engine.step(frame);
    biggest = std::max(biggest, (drawn.localPosition - Vector3{0, 1, 0}).magnitude());
  }
  EXPECT_GT(biggest, 0.05f);
  // The bound is 1.08. A swing of 4 * 0.15 = 0.6 on all three axes at once is about 1.04 long and
  // still fits.
  EXPECT_LT(biggest, 4 * 0.15f * 1.8f) << "within magnitude times influence";
  rig->transform()->setPosition({3, 2, -5});  // the rig still moves the view
  simulate(engine, 1.0);
  EXPECT_EQ(shaker->activeShakes(), 0);
  expectNear(cam->transform()->localPosition(), {0, 1, 0}, 1e-6f);
  EXPECT_NEAR(Quaternion::Angle(cam->transform()->localRotation(), Quaternion{}), 0.0f, 1e-3f);
  // The rig's (3, 2, -5) plus the local (0, 1, 0). A shake that restored a remembered world
  // position would undo the rig's move and fail here.
  expectNear(cam->transform()->position(), {3, 3, -5}, 1e-5f);
  engine.destroy(cam->gameObject());
  engine.step(frame);
  EXPECT_FALSE(CameraShake::shakeOnce(engine, 1, 1, 0, 1)) << "no main camera";
}

}  // namespace
}  // namespace sx::test
