/*
 * Feeds small scene texts through the parser and the engine's loader and checks both outcomes. Bad
 * values must give an error that names the file, the path to the field and the reason, and must
 * leave the scene and the physics world empty. Good values must arrive in the components and in
 * the colliders that queries see.
 */
#include "PhysicsFixture.h"
#include "engine/camera/Camera.h"
#include "engine/scene/SceneLoader.h"

namespace sx::test {
namespace {

class Loading : public PhysicsTest {
protected:
  // Wraps the given component list in a scene with a single object named A and loads it. Returns
  // the message of a LoadError, or an empty string on success; other exceptions pass through and
  // fail the test. The argument may hold several components separated by commas.
  std::string load(const std::string& components) {
    try {
      engine.loadObjects(SceneLoader::parse(R"({"objects": [{"name": "A", "components": [)" + components + "]}]}", "bad.json"),
                         "bad.json");
    } catch (const LoadError& e) {
      return e.what();
    }
    return {};
  }
};

TEST_F(Loading, ZeroOrNegativeSizesAreLoadErrorsNamingTheField) {
  struct Case {
    const char* component;
    const char* error;
  } cases[] = {
      {R"({"type": "BoxCollider", "size": [1, 0, 1]})", "bad.json: objects[0].components[0].size: every side must be greater than zero"},
      {R"({"type": "BoxCollider", "size": [1, 1, -2]})", "bad.json: objects[0].components[0].size: every side must be greater than zero"},
      {R"({"type": "SphereCollider", "radius": 0})", "bad.json: objects[0].components[0].radius: must be greater than zero"},
      {R"({"type": "CapsuleCollider", "height": -1})", "bad.json: objects[0].components[0].height: must be greater than zero"},
      {R"({"type": "CapsuleCollider", "direction": 3})", "bad.json: objects[0].components[0].direction: expected 0 (X), 1 (Y) or 2 (Z)"},
      {R"({"type": "CharacterController", "radius": -0.5})", "bad.json: objects[0].components[0].radius: must be greater than zero"},
      {R"({"type": "Rigidbody", "mass": 0})", "bad.json: objects[0].components[0].mass: must be greater than zero"},
      {R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0]], "indices": [0, 1, 2]})",
       "bad.json: objects[0].components[0].indices[2]: no vertex 2"},
      {R"({"type": "MeshCollider", "primitive": "Teapot"})", "bad.json: objects[0].components[0].primitive: unknown primitive"},
      {R"({"type": "Rigidbody", "constraints": ["FreezeRotationW"]})", "bad.json: objects[0].components[0].constraints[0]: unknown constraint"},
      {R"({"type": "Camera", "fieldOfView": 0})", "bad.json: objects[0].components[0].fieldOfView: must be between 0 and 180"},
  };
  for (const auto& c : cases) {
    std::string err = load(c.component);
    // Only the start of the message is compared, so the loader may add details after it.
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.component << "\n  gave: " << err;
  }
  // Checked once after the loop: all cases load into the same engine, so an object left behind by
  // one of them would still be found here. In the mesh case, for example, two vertices allow
  // indices 0 and 1, and the third index is refused.
  EXPECT_EQ(engine.find("A"), nullptr) << "nothing joins the scene from a broken file";
  EXPECT_EQ(world.colliderCount(), 0u);
}

TEST_F(Loading, SceneFieldsReachThePhysicsWorld) {
  // No step runs in this test, so the checks below need the body and its collider to be ready as
  // soon as loading ends.
  ASSERT_EQ(load(R"({"type": "BoxCollider", "center": [0, 0.5, 0], "size": [2, 1, 2], "friction": 0.2},
                   {"type": "Rigidbody", "mass": 3, "constraints": ["FreezeRotationX", "FreezeRotationZ"],
                    "collisionDetectionMode": "Continuous"})"),
            "");
  GameObject* a = engine.find("A");
  ASSERT_NE(a, nullptr);
  auto* rb = a->getComponent<Rigidbody>();
  EXPECT_EQ(rb->constraints, FreezeRotationX | FreezeRotationZ);
  EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::Continuous);
  ASSERT_EQ(rb->colliders().size(), 1u);
  EXPECT_NEAR(rb->worldCenterOfMass().y, 0.5f, 1e-5f) << "the centre of the offset box";
  auto hit = world.raycast({0, 5, 0}, Vector3::down(), 10);
  ASSERT_TRUE(hit);
  // The box is 1 high around a centre at 0.5, which puts its top at 1.
  EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);
  EXPECT_EQ(hit->rigidbody, rb);
}

}  // namespace
}  // namespace sx::test
