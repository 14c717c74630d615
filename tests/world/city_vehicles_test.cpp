// The city's vehicles and buildings as shipped: every quest that asks for destroyed objects has
// them to hand, the traffic drives, and wrecks and collapses leave their effects.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "game/play/QuestManager.h"
#include "game/world/vehicles/DestroyObjectC.h"
#include "game/world/vehicles/Effects.h"
#include "game/world/vehicles/VehicleHealth.h"
#include "game/world/vehicles/VehicleMovement.h"

namespace sx::test {
namespace {

// Each test loads the whole STOMRAX scene from the source content into a new engine and steps it
// once before looking. The first test then only counts and compares what the scene holds. The
// second keeps every route's vehicle in one list, runs the traffic for two seconds and then for a
// minute, and measures distances. The third sets a health to zero, calls the check directly and
// follows the effects by their clone names.
constexpr float kFrame = 1.0f / 60.0f;

class CityVehicles : public ::testing::Test {
protected:
  // Held by pointer because the engine is built in SetUp, after its configuration is filled in.
  std::unique_ptr<Engine> engine;
  QuestManager* quests = nullptr;

  void SetUp() override {
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    engine = std::make_unique<Engine>(c);
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so the tests can use quests
    // without checking it for null.
    ASSERT_TRUE(engine->loadSceneNow("STOMRAX", &error)) << error;
    quests = engine->findObjectOfType<QuestManager>();
    ASSERT_TRUE(quests);
    engine->step(kFrame);
  }
  // Buildings the quest's markers point at.
  static int markedFor(const GameObject& quest) {
    // Adds a bool for each marker: 1 when it has a target tagged "Building", 0 when the target is
    // missing or tagged otherwise.
    int n = 0;
    for (TargetMarker* m : quest.getComponentsInChildren<TargetMarker>(true))
      n += m->target && m->target->gameObject()->compareTag("Building");
    return n;
  }
};

TEST_F(CityVehicles, EveryDestroyQuestHasItsTargets) {
  int vehicles = 0;
  for (VehicleHealth* h : engine->findObjectsOfType<VehicleHealth>(true)) {
    // Buildings carry VehicleHealth as well, so the tag decides what counts as a vehicle.
    if (!h->gameObject()->compareTag("Vehicle")) continue;
    ++vehicles;
    auto* removal = h->getComponent<DestroyObjectC>();
    ASSERT_TRUE(removal) << h->gameObject()->path();
    EXPECT_FALSE(removal->enabled()) << h->gameObject()->path() << ": a removal waits for the wreck";
    EXPECT_TRUE(removal->DestroyEffect) << h->gameObject()->path();
    EXPECT_TRUE(h->getComponent<Rigidbody>()) << "attacks only touch bodies";
  }
  struct Row {
    int index, destroy, buildings;
  };
  // Vehicles are counted once for the whole city and must fill what the marked buildings leave
  // open. Quest 5 needs 2 and has 2 buildings, so it needs no vehicle; quest 9 needs 5 and has 3,
  // so 2 vehicles; quest 7 has no building and needs 4 vehicles, the highest demand here.
  const Row rows[] = {{3, 3, 0}, {5, 2, 2}, {7, 4, 0}, {9, 5, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE("quest index " + std::to_string(r.index));
    // Fatal, because the next lines index the lists with it.
    ASSERT_LT(size_t(r.index), quests->Quest.size());
    EXPECT_EQ(quests->ObjectsDestroyInLevel[size_t(r.index)], r.destroy);
    ASSERT_TRUE(quests->Quest[size_t(r.index)]);
    EXPECT_EQ(markedFor(*quests->Quest[size_t(r.index)]), r.buildings) << "the marked buildings are its own";
    for (TargetMarker* m : quests->Quest[size_t(r.index)]->getComponentsInChildren<TargetMarker>(true))
      EXPECT_FALSE(m->target->PointingTarget) << "no building counts before its quest shows the marker";
    EXPECT_GE(vehicles + r.buildings, r.destroy);
  }
}

TEST_F(CityVehicles, TheTrafficDrivesItsRoutes) {
  auto routes = engine->findObjectsOfType<VehicleMovement>();
  ASSERT_GE(routes.size(), 10u);
  // Filled in the order of routes, so index i means the same vehicle in both lists.
  std::vector<Vector3> before;
  for (VehicleMovement* m : routes) {
    EXPECT_TRUE(m->begin) << m->gameObject()->path();
    before.push_back(m->transform()->position());
  }
  for (int i = 0; i < 120; ++i) engine->step(kFrame);
  for (size_t i = 0; i < routes.size(); ++i) {
    SCOPED_TRACE(routes[i]->gameObject()->path());
    // The straight line between start and end after 120 frames, 2 s. The limits of 4 and 20 units
    // mean an average of 2 to 10 units a second.
    float moved = Vector3::Distance(before[i], routes[i]->transform()->position());
    EXPECT_GT(moved, 4) << "on its way, if behind another";
    EXPECT_LT(moved, 20);
  }
  // Looked at every second for a minute, no two vehicles going one way stand in each other.
  int overlaps = 0;
  for (int second = 0; second < 60; ++second) {
    for (int i = 0; i < 60; ++i) engine->step(kFrame);
    for (size_t i = 0; i < routes.size(); ++i)
      for (size_t j = i + 1; j < routes.size(); ++j) {
        const Transform& a = *routes[i]->transform();
        const Transform& b = *routes[j]->transform();
        Vector3 d = a.position() - b.position();
        // The forward vectors have length 1, so a dot product above 0.5 means headings less than
        // 60 degrees apart. Oncoming vehicles give about -1 and crossing ones about 0, and both
        // may pass close by.
        bool sameWay = Vector3::Dot(a.forward(), b.forward()) > 0.5f;
        // Height is left out of the distance, so a slope between two vehicles can't hide an
        // overlap.
        if (sameWay && std::sqrt(d.x * d.x + d.z * d.z) < 3) {
          ++overlaps;
          // Doesn't end the test, so one run names each overlapping pair and the second it was
          // seen.
          ADD_FAILURE() << "second " << second << ": " << routes[i]->gameObject()->path() << " and "
                        << routes[j]->gameObject()->path();
        }
      }
  }
  EXPECT_EQ(overlaps, 0);
  EXPECT_FALSE(engine->log().contains("Please assign"));
}

TEST_F(CityVehicles, AWreckBurnsAndACollapseRaisesDust) {
  auto count = [&](const std::string& name) {
    int n = 0;
    // A clone already queued for destruction is left out, so an effect counts as over from the
    // moment it is dismissed.
    for (GameObject* go : engine->sceneObjects()) n += go->name == name && !go->destroyQueued();
    return n;
  };
  VehicleHealth* car = nullptr;
  VehicleHealth* house = nullptr;
  for (VehicleHealth* h : engine->findObjectsOfType<VehicleHealth>()) {
    // Takes the first vehicle without a route, so that the wreck is one that wasn't driving.
    if (!car && h->gameObject()->compareTag("Vehicle") && !h->getComponent<VehicleMovement>()) car = h;
    if (!house && h->gameObject()->name.rfind("house", 0) == 0) house = h;
  }
  ASSERT_TRUE(car && house);
  car->Health = 0;
  car->CheckHealth();
  house->Health = 0;
  house->CheckHealth();
  // Read before the next step, as the height from which the sinking is measured.
  float top = house->transform()->position().y;
  engine->step(kFrame);
  EXPECT_EQ(count("DustCloud(Clone)"), 1);
  // With the step above this makes 201 frames, 3.35 s: long enough for the fire, which is looked
  // for after 3 s, and for the dust to be gone.
  for (int i = 0; i < 200; ++i) engine->step(kFrame);
  EXPECT_EQ(count("VehicleFire(Clone)"), 1) << "the wreck burns 3 s on";
  EXPECT_LT(house->transform()->position().y, top - 3) << "the house sinks";
  EXPECT_EQ(count("DustCloud(Clone)"), 0);
}

}  // namespace
}  // namespace sx::test
