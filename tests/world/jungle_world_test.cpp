// The jungle's land as shipped: what stands on it stands on the ground, hills the creature walks
// up and cliffs it cannot, a river in its valley, and edges that neither the creature nor an
// enemy walks through.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Terrain.h"
#include "game/world/vehicles/VehicleMovement.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

namespace fs = std::filesystem;

// Gives each run its own data directory from the tag and the process id, so test processes running
// side by side do not share files. Clearing it first drops what an earlier process with the same
// id may have left.
EngineConfig jungleConfig(const char* tag) {
  EngineConfig c = realContent();
  c.dataDir = fs::temp_directory_path() / ("stomrax-jungle-world-" + std::string(tag) + "-" + std::to_string(::getpid()));
  fs::remove_all(c.dataDir);
  return c;
}

Terrain* terrainOf(Engine& engine) {
  GameObject* go = engine.find("Terrain");
  return go ? go->getComponent<Terrain>() : nullptr;
}

TEST(JungleWorld, WhatStandsInTheJungleStandsOnItsGround) {
  Engine engine{jungleConfig("stand")};
  std::string error;
  ASSERT_TRUE(engine.loadSceneNow("jungle", &error)) << error;
  engine.step(frame);
  Terrain* terrain = terrainOf(engine);
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->gameObject()->layer, 8) << "on the layer patrolling characters take for ground";
  int checked = 0;
  for (GameObject* go : engine.sceneObjects()) {
    // Objects with a VehicleMovement are driven along way points, so their height at this moment
    // says nothing about how they were placed.
    if (!go->activeInHierarchy() || go->getComponent<VehicleMovement>()) continue;
    if (!go->compareTag("Props") && !go->compareTag("Building") && !go->compareTag("Vehicle")) continue;
    Vector3 at = go->transform()->position();
    auto ground = terrain->heightAt(at);
    // heightAt gives an empty result outside the field, and the next line dereferences it, so this
    // has to end the test.
    ASSERT_TRUE(ground) << go->path() << " stands off the height field";
    EXPECT_NEAR(at.y, *ground, 0.75f) << go->path();
    ++checked;
  }
  EXPECT_GT(checked, 500);
  fs::remove_all(engine.config().dataDir);
}

// The land alone, without what stands on it: the height field and the walls at its edges.
class JungleLand : public ::testing::Test {
protected:
  Engine engine{jungleConfig("land")};
  Terrain* terrain = nullptr;

  // Includes just the ground and the river pieces, so a walker is stopped by land and walls, not
  // by props. A failed ASSERT here keeps GoogleTest from running the test body, so the bodies use
  // terrain unchecked.
  void SetUp() override {
    engine.loadObjects(nlohmann::json::parse(R"({"objects": [{"include": "jungle/Ground"}, {"include": "jungle/River"}]})"),
                       "land.json");
    engine.step(frame);
    terrain = terrainOf(engine);
    ASSERT_NE(terrain, nullptr);
  }
  void TearDown() override { fs::remove_all(engine.config().dataDir); }

  // A capsule walked from one point towards another for some seconds; where it got to and the
  // highest it stood.
  struct Walk {
    Vector3 end;
    float highest;
  };
  // Aims afresh each frame and stops within 1 unit of the goal or when the time is up. The y of a
  // Vector2 is world z. At 6 units/s the south-west hill, 61 units off, takes about 10 of its 25 s
  // if nothing slows the walker.
  Walk walk(Vector2 from, Vector2 to, float radius, float height, float seconds) {
    GameObject* walker = engine.createObject("Walker");
    auto* cc = walker->addComponent<CharacterController>();
    cc->radius = radius;
    cc->height = height;
    // Half the height up puts the foot of the capsule at the object's position, so position().y
    // can be compared with ground heights.
    cc->center = {0, height / 2, 0};
    cc->stepOffset = 0.5f;
    walker->transform()->setPosition({from.x, *terrain->heightAt({from.x, 0, from.y}) + 0.2f, from.y});
    float highest = -1e9f;
    for (int i = 0; i < int(seconds * 60); ++i) {
      Vector3 at = walker->transform()->position();
      Vector3 way{to.x - at.x, 0, to.y - at.z};
      if (way.magnitude() < 1) break;
      cc->SimpleMove(way.normalized() * 6.0f);
      engine.step(frame);
      highest = std::max(highest, walker->transform()->position().y);
    }
    Walk w{walker->transform()->position(), highest};
    engine.destroy(walker);
    engine.step(frame);
    return w;
  }
};

TEST_F(JungleLand, HillsTheCreatureWalksUpAndCliffsThatStopIt) {
  struct Case {
    const char* what;
    Vector2 from, to;
    bool climbs;
    float height;  // reached at least when it climbs, never when it does not
  };
  const Case cases[] = {
      {"the south-west hill", {-40, -40}, {-88, -78}, true, 12},
      {"the slope up the mesa's west side", {40, -52}, {92, -52}, true, 10},
      {"the mesa's east cliff", {140, -52}, {92, -52}, false, 3},
      {"the mesa's cliff from the east-north-east", {140, -40}, {92, -52}, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Walk w = walk(c.from, c.to, 1.65f, 6.3f, 25);  // the creature's capsule
    if (c.climbs) {
      EXPECT_GT(w.end.y, c.height);
    } else {
      // Judged by the highest point and not the end, so a walker that got up the cliff and slid
      // back still fails.
      EXPECT_LT(w.highest, c.height);
    }
  }
}

TEST_F(JungleLand, NeitherTheCreatureNorAnEnemyWalksOutOfThePlayArea) {
  const Vector2 outward[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (Vector2 dir : outward) {
    for (float radius : {1.65f, 0.45f}) {  // the creature, a poacher
      SCOPED_TRACE("towards " + std::to_string(dir.x) + ", " + std::to_string(dir.y) + " radius " + std::to_string(radius));
      // From 120 units out, 20 s at 6 units/s would carry an unhindered walker to 240, so staying
      // under 150 means something held it.
      Vector2 from{dir.x * 120, dir.y * 120};
      Walk w = walk(from, {dir.x * 400, dir.y * 400}, radius, radius * 4, 20);
      EXPECT_LT(std::fabs(w.end.x), 150.0f);
      EXPECT_LT(std::fabs(w.end.z), 150.0f);
    }
  }
  // Where the river runs on between the hills, down its bed.
  for (GameObject* go : engine.sceneObjects()) {
    Vector3 at = go->transform()->position();
    // rfind at position 0 asks whether the name starts with Water. Just the pieces near the edges
    // are used, on either side, where a walk begins inside the bounds and heads out.
    if (go->name.rfind("Water", 0) != 0 || std::fabs(at.x) < 120 || std::fabs(at.x) > 135) continue;
    SCOPED_TRACE("down the river at x " + std::to_string(at.x));
    float out = at.x > 0 ? 400.0f : -400.0f;
    Walk w = walk({at.x, at.z}, {out, at.z}, 1.65f, 6.3f, 20);
    EXPECT_LT(std::fabs(w.end.x), 150.0f);
  }
}

TEST_F(JungleLand, TheRiverRunsInItsValleyBetweenBanks) {
  int segments = 0;
  for (GameObject* go : engine.sceneObjects()) {
    if (go->name.rfind("Water", 0) != 0) continue;
    Vector3 at = go->transform()->position();
    if (std::fabs(at.x) > 140) continue;
    ++segments;
    // The piece's own right axis points across the stream, so the two probes 22 units out land on
    // the banks even where the river bends.
    Vector3 across = go->transform()->rotation() * Vector3::right();
    EXPECT_LT(*terrain->heightAt(at), at.y - 1) << "the bed lies under the water at x " << at.x;
    for (float side : {-22.0f, 22.0f}) {
      EXPECT_GT(*terrain->heightAt(at + across * side), at.y + 0.5f) << "a bank rises over the water at x " << at.x;
    }
  }
  EXPECT_GT(segments, 15);
}

}  // namespace
}  // namespace sx::test
