// The play area: its walls keep what walks inside the box, it bounds a quest only while the
// quest is on, and in the city as shipped every quest starts and is fought inside it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneLoader.h"
#include "game/play/QuestManager.h"
#include "game/world/utility/PlayArea.h"

namespace sx {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(PlayAreaTest, WallsKeepAWalkerInsideWhicheverWayItHeads) {
  Engine engine;
  engine.physics();
  GameObject* floor = engine.createObject("Floor");
  floor->transform()->setPosition({0, -0.5f, 0});
  floor->addComponent<BoxCollider>()->size = {200, 1, 200};
  auto* area = engine.createObject("PlayArea")->addComponent<PlayArea>();
  area->center = {0, 10, 0};
  area->size = {40, 20, 30};
  const Vector3 headings[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0.7f, 0, 0.7f}};
  for (Vector3 h : headings) {
    SCOPED_TRACE(testing::Message() << "heading " << h.x << ", " << h.z);
    GameObject* walker = engine.createObject("Walker");
    auto* cc = walker->addComponent<CharacterController>();
    cc->radius = 1.1f;
    cc->height = 4.2f;
    cc->center = {0, 2.1f, 0};
    // 30 units/s for four seconds: far beyond the box if nothing held it.
    for (int i = 0; i < 240; ++i) {
      cc->Move(h * (30 * kFrame) + Vector3{0, -0.5f * kFrame, 0});
      engine.step(kFrame);
    }
    Vector3 at = walker->transform()->position();
    EXPECT_TRUE(area->contains(at, cc->radius - 0.01f)) << at.x << ", " << at.z;
    EXPECT_GT(std::abs(at.x) + std::abs(at.z), 10) << "it did walk";
    engine.destroy(walker);
    engine.step(kFrame);
  }
}

TEST(PlayAreaTest, AnAreaInsideAQuestBoundsOnlyWhileTheQuestIsOn) {
  Engine engine;
  PhysicsWorld& world = engine.physics();
  GameObject* quest = engine.createObject("Quest");
  auto* area = engine.createObject("PlayArea", quest->transform())->addComponent<PlayArea>();
  area->center = {0, 5, 0};
  area->size = {20, 10, 20};
  // Off and on again, as a quest object is switched: the walls follow, made once.
  quest->setActive(false);
  quest->setActive(true);
  engine.step(kFrame);
  const Vector3 east{11, 5, 0};  // inside the east wall
  EXPECT_TRUE(world.checkSphere(east, 0.1f));
  EXPECT_FALSE(world.checkSphere({0, 5, 0}, 0.1f)) << "nothing stands inside the box";
  EXPECT_EQ(PlayArea::active(engine).size(), 1u);
  quest->setActive(false);
  engine.step(kFrame);
  EXPECT_FALSE(world.checkSphere(east, 0.1f));
  EXPECT_TRUE(PlayArea::active(engine).empty());
  quest->setActive(true);
  engine.step(kFrame);
  EXPECT_TRUE(world.checkSphere(east, 0.1f));
  EXPECT_EQ(world.colliderCount(), 4u) << "the same four walls";
}

TEST(PlayAreaTest, ABoxWithoutRoomIsALoadError) {
  struct Case {
    const char* component;
    const char* error;
  } cases[] = {
      {R"({"type": "PlayArea", "size": [10, 0, 10]})", "bad.json: objects[0].components[0].size: every side must be above 0"},
      {R"({"type": "PlayArea", "wallThickness": 0})", "bad.json: objects[0].components[0].wallThickness: must be above 0"},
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

// Every quest of the city starts, and has everything it is fought with, inside the play area,
// with room for the creature's width at the walls.
TEST(PlayAreaTest, EveryCityQuestLiesInsideThePlayArea) {
  auto data = std::filesystem::temp_directory_path() / ("stomrax-playarea-" + std::to_string(::getpid()));
  EngineConfig c;
  c.content = STOMRAX_SOURCE_CONTENT;
  c.dataDir = data;
  {
    Engine engine(c);
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow("STOMRAX", &error)) << error;
    auto areas = PlayArea::active(engine);
    ASSERT_EQ(areas.size(), 1u);
    const PlayArea& area = *areas[0];
    auto* quests = engine.findObjectOfType<QuestManager>();
    ASSERT_TRUE(quests);
    ASSERT_EQ(quests->Quest.size(), 28u);
    for (size_t q = 0; q < quests->Quest.size(); ++q) {
      SCOPED_TRACE("quest " + std::to_string(q + 1));
      ASSERT_TRUE(quests->Quest[q]);
      ASSERT_TRUE(quests->activePlayerAt[q]);
      EXPECT_TRUE(area.contains(quests->activePlayerAt[q]->position(), 2));
      int inside = 0;
      std::vector<Transform*> open{quests->Quest[q]->transform()};
      while (!open.empty()) {
        Transform* t = open.back();
        open.pop_back();
        for (int i = 0; i < t->childCount(); ++i) open.push_back(t->getChild(i));
        EXPECT_TRUE(area.contains(t->position(), 2)) << t->gameObject()->path();
        ++inside;
      }
      EXPECT_GT(inside, 1);
    }
  }
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace sx
