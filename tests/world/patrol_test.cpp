// Wanderers: the self-contained car mover and the walker beside the AI.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/GlobalConditionC.h"
#include "game/world/ai/AIsetC.h"
#include "game/world/ai/MyPatrollingAIScript.h"
#include "game/world/ai/PatrollingAiC.h"

namespace sx::test {
namespace {

// Both movers alternate between standing, state 0, and moving, state 1, with wait as the timer of
// the current state. The tests let those timers run or set state and the durations by hand, so
// that a collision is the only thing left that can turn the object. They then read heading,
// position and timers. The freeze tests hold the movers through a flag shared by all or through
// the car's own. Objects in one test stand well apart so that they don't meet.
constexpr float kFrame = 1.0f / 60.0f;

// fmod keeps the sign of its input, so a negative angle gets 360 added: -90 becomes 270. The
// result can be compared with plain limits.
float heading(const GameObject* go) {
  float y = go->transform()->eulerAngles().y;
  y = std::fmod(y, 360.0f);
  return y < 0 ? y + 360 : y;
}

class Patrol : public ::testing::Test {
protected:
  Engine engine;
  void simulate(double seconds) {
    // Rounded to whole frames: 1.9 s gives 114, where cutting off the fraction would give 113.
    for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) engine.step(kFrame);
  }
  // The flag is static and outlives the engine. Clearing it here also covers a test that stops at
  // a failed assertion, which would otherwise leave the following tests frozen.
  void TearDown() override { GlobalConditionC::freezeAll = false; }

  // Makes a flat slab, 20 wide and 20 deep, that serves as ground when placed at y -0.5. The
  // walker test rescales it to a cube to get an obstacle.
  GameObject* wall(const std::string& name, Vector3 at, int layer = 0) {
    GameObject* go = engine.createObject(name);
    go->layer = layer;
    go->transform()->setPosition(at);
    go->transform()->setLocalScale({20, 1, 20});
    go->addComponent<BoxCollider>();
    return go;
  }
};

TEST_F(Patrol, ACarAlwaysTurnsToBetween45And134Degrees) {
  GameObject* car = engine.createObject("Car");
  // 300 lies outside the range to be drawn, so a turn that was added to the old heading would
  // show. The tilts of 10 and 5 must survive each turn.
  car->transform()->setEulerAngles({10, 300, 5});
  auto* p = car->addComponent<MyPatrollingAIScript>();
  engine.step(kFrame);
  std::set<int> seen;
  // There are 90 possible headings. With 3000 even draws the chance that one of them never comes
  // up is far below one in a billion.
  for (int i = 0; i < 3000; ++i) {
    p->RandomTurning();
    float h = heading(car);
    EXPECT_NEAR(h, std::round(h), 1e-2f) << "whole degrees";
    seen.insert(int(std::lround(h)));
  }
  // The set is sorted, so its ends are the smallest and largest heading. A size of 90, from 134 -
  // 45 + 1, shows that none between them is missing.
  EXPECT_EQ(*seen.begin(), 45);
  EXPECT_EQ(*seen.rbegin(), 134);
  EXPECT_EQ(seen.size(), 90u);
  EXPECT_NEAR(car->transform()->eulerAngles().x, 10, 0.05f) << "only the heading changes";
  EXPECT_NEAR(car->transform()->eulerAngles().z, 5, 0.05f);
  EXPECT_EQ(p->state, 1);
  EXPECT_EQ(p->wait, 0);
}

TEST_F(Patrol, ACarStandsTwoSecondsThenDrivesThreeAtItsSpeed) {
  GameObject* car = engine.createObject("Car");
  auto* body = car->addComponent<Rigidbody>();
  // There is no ground in this test; a kinematic body doesn't fall.
  body->isKinematic = true;
  car->addComponent<BoxCollider>();
  auto* p = car->addComponent<MyPatrollingAIScript>();
  simulate(1.9);
  EXPECT_EQ(p->state, 0);
  EXPECT_LT(car->transform()->position().magnitude(), 1e-3f);
  // 1.9 + 0.2 = 2.1 s, just past the two seconds of standing.
  simulate(0.2);
  ASSERT_EQ(p->state, 1);
  Vector3 from = car->transform()->position();
  // Takes the clock to 4.9 s, shortly before the drive ends at about 5, and the next call to 5.2
  // s, shortly after.
  simulate(2.8);
  EXPECT_EQ(p->state, 1);
  simulate(0.3);
  EXPECT_EQ(p->state, 0);
  // A whole drive is 3 s at 4 units a second, 12 units. The start was read about 0.1 s into it, so
  // some 0.4 units are missing, which the tolerance of 0.5 covers.
  EXPECT_NEAR(Vector3::Distance(car->transform()->position(), from), 12.0f, 0.5f);
  EXPECT_EQ(engine.log().count("run"), 1) << "one line per drive";
}

TEST_F(Patrol, OnlyLayerZeroTerrainLeavesACarsHeadingAlone) {
  struct Case {
    const char* ground;
    int layer;
    bool turns;
  };
  // For a car a name that begins with "Terrain" is enough, but only on layer 0: the same name on
  // layer 8 turns it, and so does another name on layer 0.
  const Case cases[] = {{"Terrain", 0, false}, {"Terrain", 8, true}, {"TerrainBlock", 0, false}, {"Pavement", 0, true}};
  float x = 0;
  std::vector<std::pair<MyPatrollingAIScript*, const Case*>> cars;
  for (const Case& c : cases) {
    wall(c.ground, {x, -0.5f, 0}, c.layer);
    GameObject* car = engine.createObject("Car");
    car->transform()->setPosition({x, 1.5f, 0});
    // Keeps the landing from twisting the body, so a changed heading comes from the script alone.
    car->addComponent<Rigidbody>()->constraints = FreezeRotation;
    car->addComponent<BoxCollider>();
    auto* p = car->addComponent<MyPatrollingAIScript>();
    p->idleDuration = 100;  // no turn of its own during the test
    cars.push_back({p, &c});
    x += 40;
  }
  simulate(1.5);  // falls and lands
  for (auto [p, c] : cars) {
    SCOPED_TRACE(std::string(c->ground) + " on layer " + std::to_string(c->layer));
    // A turn also sets the car driving, so state 1 shows the collision was acted on. The standing
    // time of 100 s rules out the timer as the cause.
    EXPECT_EQ(p->state, c->turns ? 1 : 0);
    float h = heading(p->gameObject());
    if (c->turns) {
      EXPECT_TRUE(h >= 45 && h < 135) << h;
    } else {
      EXPECT_NEAR(h, 0, 1e-3f);
    }
  }
}

TEST_F(Patrol, AWalkerBrushingRoadsOrTerrainKeepsItsHeading) {
  struct Case {
    const char* name;
    bool keeps;
  };
  // Walkers follow other names than cars: "RoadSign" is passed over like "Road", but
  // "TerrainBlock" turns a walker although "Terrain" doesn't.
  const Case cases[] = {{"Road", true}, {"RoadSign", true}, {"Terrain", true}, {"Wall", false}, {"TerrainBlock", false}};
  float x = 0;
  std::vector<std::pair<PatrollingAiC*, const Case*>> walkers;
  for (const Case& c : cases) {
    GameObject* w = wall(c.name, {x, 1, 12});
    // As a cube of 4 the obstacle has its near face at z = 10, and the walker starts at z = 8
    // facing it.
    w->transform()->setLocalScale({4, 4, 4});
    GameObject* go = engine.createObject("Walker");
    go->transform()->setPosition({x, 1, 8});
    go->addComponent<CharacterController>();
    auto* p = go->addComponent<PatrollingAiC>();
    p->state = 1;            // walking straight at it
    p->moveDuration = 100;
    walkers.push_back({p, &c});
    x += 40;
  }
  simulate(2);
  for (auto [p, c] : walkers) {
    SCOPED_TRACE(c->name);
    float h = heading(p->gameObject());
    if (c->keeps) {
      EXPECT_NEAR(h, 0, 1e-3f);
    } else {
      // The lower limit of 0.5 keeps rounding noise from passing as a turn.
      EXPECT_TRUE(h > 0.5f && h < 180) << h;
    }
    EXPECT_EQ(p->state, 1) << "a hit changes only the heading";
  }
}

TEST_F(Patrol, TheGroundUnderAWalkerNeverTurnsIt) {
  // The city's ground collider has a name of its own; standing on it is no reason to turn.
  wall("GroundCollider", {0, -0.5f, 0});
  GameObject* go = engine.createObject("Walker");
  go->transform()->setPosition({0, 0.05f, 0});
  go->addComponent<CharacterController>();
  auto* p = go->addComponent<PatrollingAiC>();
  // Skips the standing phase, so the walker is on the move and touching the ground from the start.
  p->state = 1;
  p->moveDuration = 100;
  simulate(2);
  EXPECT_NEAR(heading(go), 0, 1e-3f);
  // Rules out a walker that kept its heading only because it stood still.
  EXPECT_GT(go->transform()->position().z, 2.5f) << "it walked on along its heading";
}

TEST_F(Patrol, AWalkerWandersOnlyWhileItsAiIsIdle) {
  GameObject* go = engine.createObject("Walker");
  go->addComponent<CharacterController>();
  auto* ai = go->addComponent<AIsetC>();
  ai->isAuto = true;
  ai->Agressive = true;
  ai->walkAnimation = "Walk";
  ai->movingAnimation = "Run";
  auto* p = go->addComponent<PatrollingAiC>();
  p->walkSpeed = 3;
  // Chosen so that it can be recognised below: idleDuration must hold this 1 once the walk has
  // begun, just as speed must hold the walkSpeed of 3.
  p->Duration = 1;
  simulate(2.1);
  EXPECT_EQ(p->state, 1);
  EXPECT_FLOAT_EQ(p->speed, 3);
  EXPECT_EQ(p->idleDuration, 1) << "a walking turn restores the standing time";
  EXPECT_EQ(p->walkAnimation, "Walk") << "clips come from the AI";
  Vector3 at = go->transform()->position();
  simulate(1);
  // One second at the walking speed of 3.
  EXPECT_NEAR(Vector3::Distance(go->transform()->position(), at), 3, 0.2f);
  ai->followState = AIState::Patrol;  // not idle: the mover's timers hold
  // Compared again after 5 s. An equal value means the timer neither ran on nor was reset.
  float w = p->wait;
  simulate(5);
  EXPECT_FLOAT_EQ(p->wait, w);
  EXPECT_EQ(p->state, 1);
}

TEST_F(Patrol, TheGlobalFreezeHoldsBothStanding) {
  GameObject* car = engine.createObject("Car");
  car->addComponent<Rigidbody>()->isKinematic = true;
  auto* c = car->addComponent<MyPatrollingAIScript>();
  GameObject* walker = engine.createObject("Walker");
  walker->transform()->setPosition({20, 0, 0});
  walker->addComponent<CharacterController>();
  auto* w = walker->addComponent<PatrollingAiC>();
  // Both must be moving before the freeze, or standing still afterwards would prove nothing.
  simulate(2.1);
  ASSERT_EQ(c->state, 1);
  ASSERT_EQ(w->state, 1);
  GlobalConditionC::freezeAll = true;
  Vector3 carAt = car->transform()->position(), walkerAt = walker->transform()->position();
  simulate(3);
  EXPECT_EQ(c->state, 0);
  EXPECT_EQ(w->state, 0);
  EXPECT_EQ(c->wait, 0);
  // The timers are put back to 0 and not merely paused, so after the release both stand their full
  // two seconds again. That is why the last run takes 2.1 s.
  EXPECT_EQ(w->wait, 0);
  // Three seconds of driving at 4 units a second would have been 12 units.
  EXPECT_LT(Vector3::Distance(car->transform()->position(), carAt), 0.1f);
  EXPECT_LT(Vector3::Distance(walker->transform()->position(), walkerAt), 0.1f);
  GlobalConditionC::freezeAll = false;
  simulate(2.1);
  EXPECT_EQ(c->state, 1) << "both wander again";
  EXPECT_EQ(w->state, 1);
}

TEST_F(Patrol, ACarsOwnFreezeHoldsIt) {
  GameObject* car = engine.createObject("Car");
  car->addComponent<Rigidbody>()->isKinematic = true;
  auto* c = car->addComponent<MyPatrollingAIScript>();
  c->freeze = true;
  // Longer than the 2 s of standing and 3 s of driving together, so a car that wasn't held would
  // have left its place.
  simulate(6);
  EXPECT_EQ(c->state, 0);
  EXPECT_LT(car->transform()->position().magnitude(), 1e-3f);
}

}  // namespace
}  // namespace sx::test
