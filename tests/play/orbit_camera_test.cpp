// The briefing's orbit camera in the city as shipped: a wall put between it and the point it
// circles pulls it in front of the wall; taken away, the camera goes back out to its circle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "game/play/QuestManager.h"

namespace sx {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(OrbitCamera, StandsInFrontOfAWallAndGoesBackOutWhenItIsGone) {
  auto data = std::filesystem::temp_directory_path() / ("stomrax-orbit-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  EngineConfig c;
  c.content = STOMRAX_SOURCE_CONTENT;
  c.dataDir = data;
  {
    Engine engine(c);
    engine.prefs().setInt("CurrentLevel", 1);
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow("STOMRAX", &error)) << error;
    auto* quests = engine.findObjectOfType<QuestManager>();
    ASSERT_TRUE(quests && quests->OtherCam);
    GameObject* look = engine.findWithTag("LookAt");
    ASSERT_TRUE(look);
    engine.step(kFrame);
    Transform* cam = quests->OtherCam->transform();
    Vector3 centre = look->transform()->position();
    const float circle = Vector3::Distance(cam->position(), centre);
    ASSERT_GT(circle, 10);
    // A wall across the way, 6 units from the centre, facing it.
    Vector3 out = (cam->position() - centre).normalized();
    GameObject* wall = engine.createObject("Wall");
    wall->isStatic = true;
    wall->transform()->setPosition(centre + out * 6.5f);
    wall->transform()->setRotation(Quaternion::LookRotation(out));
    wall->addComponent<BoxCollider>()->size = {40, 40, 1};
    engine.step(kFrame);
    float pulled = Vector3::Distance(cam->position(), centre);
    EXPECT_LT(pulled, 6.0f) << "in front of the wall's face";
    EXPECT_GT(pulled, 5.5f);
    engine.destroy(wall);
    for (int i = 0; i < 120; ++i) engine.step(kFrame);
    EXPECT_NEAR(Vector3::Distance(cam->position(), centre), circle, 0.05f) << "back on its circle";
  }
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace sx
