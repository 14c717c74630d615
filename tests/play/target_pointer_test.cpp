// The pointer to what is left, in the city as shipped: level 9's robots off screen get an arrow
// at the screen's edge pointing to the nearest; the last one left is pointed to; none shows while
// one is in sight, during the briefing, or in a quest without anything to count.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/gui/DrawList.h"
#include "engine/prefs/Prefs.h"
#include "game/combat/ARPGcameraC.h"
#include "game/combat/StatusC.h"
#include "game/play/QuestManager.h"
#include "game/play/TargetPointer.h"

namespace sx {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class TargetPointerTest : public ::testing::Test {
protected:
  std::filesystem::path data = std::filesystem::temp_directory_path() / ("stomrax-pointer-" + std::to_string(::getpid()));
  std::unique_ptr<Engine> engine;
  QuestManager* quests = nullptr;
  TargetPointer* pointer = nullptr;

  void Load(int level) {
    std::filesystem::remove_all(data);
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    c.dataDir = data;
    engine = std::make_unique<Engine>(c);
    engine->prefs().setInt("CurrentLevel", level);
    std::string error;
    ASSERT_TRUE(engine->loadSceneNow("STOMRAX", &error)) << error;
    quests = engine->findObjectOfType<QuestManager>();
    pointer = engine->findObjectOfType<TargetPointer>();
    ASSERT_TRUE(quests && pointer);
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(data);
  }
  void Step(float seconds) {
    for (int i = 0; i < int(seconds / kFrame + 0.5f); ++i) engine->step(kFrame);
  }
  // The creature stands here facing this way, and the camera has swung in behind it.
  void Stand(Vector3 at, float yaw) {
    GameObject* rex = engine->find("Player");
    rex->transform()->setPosition(at);
    rex->transform()->setEulerAngles({0, yaw, 0});
    if (auto* rig = engine->findObjectOfType<ARPGcameraC>()) rig->x = yaw;
    Step(2);
  }
  GameObject* nearestRobot() const {
    GameObject* best = nullptr;
    Vector3 from = engine->find("Player")->transform()->position();
    for (int i = 1; i <= 4; ++i)
      if (GameObject* r = engine->find("Quests/Quest9/Robo" + std::to_string(i));
          r && (!best || Vector3::Distance(r->transform()->position(), from) < Vector3::Distance(best->transform()->position(), from)))
        best = r;
    return best;
  }
  int arrowsDrawn() const {
    int n = 0;
    for (const DrawCommand& d : engine->gui()) n += d.kind == DrawCommand::Kind::Texture && d.text.rfind("pointer_", 0) == 0;
    return n;
  }
};

TEST(TargetPointerPictures, SixteenArrowsOneForEachWay) {
  struct Case {
    float degrees;
    const char* picture;
  } cases[] = {{0, "pointer_0"}, {10, "pointer_0"}, {12, "pointer_1"}, {90, "pointer_4"}, {180, "pointer_8"},
               {-90, "pointer_12"}, {-170, "pointer_8"}, {359, "pointer_0"}, {-11, "pointer_0"}, {-12, "pointer_15"}};
  for (const Case& c : cases) EXPECT_EQ(TargetPointer::pictureFor(c.degrees), c.picture) << c.degrees;
}

TEST_F(TargetPointerTest, PointsAtTheNearestRobotOffScreenAndAtTheLastOneLeft) {
  Load(9);
  Step(1);
  EXPECT_FALSE(pointer->showing()) << "not during the briefing";
  Step(4);
  quests->StartGame();
  Step(0.5f);
  EXPECT_FALSE(pointer->showing()) << "the robots march in ahead, in sight";

  // Facing a little east of north with the robots to the west: an arrow at the left edge,
  // pointing left.
  Stand({-20, 0, -3}, 20);
  ASSERT_TRUE(pointer->showing());
  EXPECT_EQ(pointer->pointingAt(), nearestRobot());
  EXPECT_NEAR(pointer->at().x, pointer->margin, 1);
  EXPECT_NEAR(std::abs(pointer->angle()), 180, 35);
  EXPECT_EQ(arrowsDrawn(), 2) << "the arrow and its shadow";

  // Facing east, they are behind: the arrow points down from the bottom edge.
  Stand({-20, 0, -3}, 90);
  ASSERT_TRUE(pointer->showing());
  EXPECT_NEAR(pointer->at().y, Camera::kScreenHeight - pointer->margin, 1);
  EXPECT_NEAR(pointer->angle(), -90, 40);

  // Three down: the last one is pointed to, wherever it went.
  GameObject* last = nullptr;
  for (int i = 0; i < 3; ++i) {
    GameObject* r = nearestRobot();
    ASSERT_TRUE(r);
    engine->destroy(r);
    Step(kFrame);
  }
  last = nearestRobot();
  ASSERT_TRUE(last);
  Step(0.2f);
  EXPECT_EQ(pointer->pointingAt(), last);

  // Turned toward it, it is in sight and the arrow goes.
  Vector3 to = last->transform()->position() - engine->find("Player")->transform()->position();
  Stand({-20, 0, -3}, std::atan2(to.x, to.z) * Mathf::Rad2Deg);
  EXPECT_FALSE(pointer->showing());
  EXPECT_EQ(arrowsDrawn(), 0);
}

TEST_F(TargetPointerTest, AQuestWithNothingToCountShowsNoArrow) {
  Load(5);  // smash the street: a score goal only
  Step(5);
  quests->StartGame();
  Stand({-20, 0, -1.5f}, 90);  // the street's props behind
  EXPECT_FALSE(pointer->showing());
}

}  // namespace
}  // namespace sx
