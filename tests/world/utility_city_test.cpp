// The city's utilities as shipped: the minimap the quest driver switches, its dots, the pads
// between the far ends of the city and the orbs along its streets.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/gui/DrawList.h"
#include "engine/physics/CharacterController.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "game/combat/StatusC.h"
#include "game/play/QuestManager.h"
#include "game/world/utility/ExpPickupC.h"
#include "game/world/utility/TeleporterC.h"
#include "platform/Minimap.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

// Loads the shipped STOMRAX scene into a fresh engine for each test and drives it frame by frame.
// A test lets three seconds pass, calls StartGame on the quest driver and steps twice more before
// it relies on the game being in play. It then moves the creature by setting its position directly
// and reads the outcome from the gui draw list, the creature's position and its StatusC.
class CityUtilities : public ::testing::Test {
protected:
  // The process id keeps test processes running side by side out of each other's data. Tests
  // within one process share the path, so it is wiped both before and after each of them.
  std::filesystem::path data = std::filesystem::temp_directory_path() / ("stomrax-utility-" + std::to_string(::getpid()));
  std::unique_ptr<Engine> engine;
  QuestManager* quests = nullptr;

  void SetUp() override {
    std::filesystem::remove_all(data);
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    c.dataDir = data;
    engine = std::make_unique<Engine>(c);
    // Written before the scene loads, so anything that reads the level during loading already
    // finds 1.
    engine->prefs().setInt("CurrentLevel", 1);
    std::string error;
    ASSERT_TRUE(engine->loadSceneNow("STOMRAX", &error)) << error;
    quests = engine->findObjectOfType<QuestManager>();
    ASSERT_TRUE(quests);
  }
  void TearDown() override {
    // The engine goes first, because it was given this directory as its data directory and could
    // still be using it.
    engine.reset();
    std::filesystem::remove_all(data);
  }
  void step(int frames) {
    for (int i = 0; i < frames; ++i) engine->step(frame);
  }
  // Counts the map dots in the current draw list by colour. Red and green are compared within
  // 0.001 and blue is ignored, so two kinds that differ in blue alone would be counted together.
  int dots(Color c) const {
    int n = 0;
    for (const DrawCommand& d : engine->gui())
      n += d.text == "map_dot" && std::abs(d.color.r - c.r) < 1e-3f && std::abs(d.color.g - c.g) < 1e-3f;
    return n;
  }
  GameObject* player() const { return engine->find("Player"); }
};

TEST_F(CityUtilities, TheMinimapShowsOnlyWhileTheQuestDriverShowsItsPanel) {
  ASSERT_TRUE(quests->mapPnl) << "mapPnl names the minimap's canvas";
  auto* map = engine->findObjectOfType<MiniMap>();
  ASSERT_TRUE(map);
  ASSERT_EQ(map->panel.get(), quests->mapPnl.get());
  step(3);
  EXPECT_FALSE(map->showing()) << "the briefing hides the map";
  EXPECT_EQ(dots(MinimapMarker::kindColor(MarkerKind::Player)), 0);

  step(int(3.0 / frame));
  quests->StartGame();
  step(2);
  ASSERT_TRUE(map->showing());
  EXPECT_EQ(map->target.get(), player()) << "the creature is followed";
  EXPECT_EQ(dots(MinimapMarker::kindColor(MarkerKind::Player)), 1);
  // A lower bound, so enemies beyond the number the first level asks for do not fail the test.
  EXPECT_GE(dots(MinimapMarker::kindColor(MarkerKind::Enemy)), quests->EnemyKillInLevel[0]) << "the crossing's soldiers";
  // The map sits in the frame the canvas gives it, clear of the top bars.
  Rect r = map->screenRect();
  EXPECT_GT(r.width, 100);
  // The two numbers leave 550 as the limit for the sum of the map's y and height.
  EXPECT_LT(r.y + r.height, 720 - 170);

  quests->Pause();
  step(2);
  EXPECT_FALSE(map->showing());
  EXPECT_EQ(dots(MinimapMarker::kindColor(MarkerKind::Player)), 0);
}

TEST_F(CityUtilities, EachPadLeadsToItsArrivalAtTheOtherEndOfTheCity) {
  std::vector<TeleporterC*> pads = engine->findObjectsOfType<TeleporterC>();
  // Without this check the loop below would pass on a scene that has no pads.
  ASSERT_GE(pads.size(), 2u);
  step(int(3.0 / frame));
  quests->StartGame();
  step(2);
  // The pads are tried one after another in the same running game, so each trip starts from the
  // state the previous one left.
  for (TeleporterC* pad : pads) {
    SCOPED_TRACE(pad->gameObject()->path());
    EXPECT_EQ(pad->teleportToMap, "STOMRAX");
    GameObject* arrival = engine->find(pad->spawnPointName);
    ASSERT_TRUE(arrival);
    Vector3 from = pad->transform()->position(), to = arrival->transform()->position();
    EXPECT_GT(Vector3::Distance(from, to), 300) << "far ends";
    // Walk the creature onto the pad.
    player()->transform()->setPosition(from + Vector3{0, 0.2f, 0});
    step(3);
    EXPECT_LT(Vector3::Distance(player()->transform()->position(), to), 1.5f);
    EXPECT_EQ(engine->activeSceneName(), "STOMRAX");
    EXPECT_EQ(player()->getComponent<StatusC>()->spawnPointName, pad->spawnPointName);
    // Ten further frames would carry the creature off again if it had arrived inside another pad's
    // trigger.
    step(10);
    EXPECT_LT(Vector3::Distance(player()->transform()->position(), to), 1.5f) << "the arrival is off every pad";
  }
  EXPECT_TRUE(quests->Quest[0]->activeSelf()) << "the quest goes on";
}

TEST_F(CityUtilities, TheOrbsGiveExperienceWhenTheCreatureWalksThroughThem) {
  std::vector<ExpPickupC*> orbs = engine->findObjectsOfType<ExpPickupC>();
  ASSERT_GE(orbs.size(), 3u);
  step(int(3.0 / frame));
  quests->StartGame();
  step(2);
  StatusC* rex = player()->getComponent<StatusC>();
  // The gain is measured against this value, so the creature need not start with zero experience.
  int before = rex->exp;
  Vector3 at = orbs[1]->transform()->position();
  player()->transform()->setPosition(at);
  step(5);
  EXPECT_EQ(rex->exp, before + 20);
}

}  // namespace
}  // namespace sx::test
