// The automatic player's destroy goal on a small street built in code: it goes for the marked
// buildings when the objective asks for them, for parked vehicles before driving ones, passes
// over burning wrecks, and bites only once it stands at its target facing it.
#include <gtest/gtest.h>

#include <string>

#include "app/autoplay/DestroyGoal.h"
#include "app/autoplay/Hands.h"
#include "app/autoplay/Sight.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"

namespace sx {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class DestroyStreet : public ::testing::Test {
protected:
  Engine engine;
  Random random{1};
  DestroyGoal goal{random};
  Hands hands;
  GameObject* rex = thing("Rex", "Player", {0, 0, 0});
  Text* objective = engine.createObject("Objective")->addComponent<Text>();

  GameObject* thing(const std::string& name, const std::string& tag, Vector3 at) {
    GameObject* go = engine.createObject(name);
    go->tag = tag;
    go->transform()->setPosition(at);
    return go;
  }
  // One frame of looking and, when the goal wants to, acting; the stick and keys go to the game.
  bool frame() {
    engine.step(kFrame);
    Sight sight(engine, rex);
    bool wanted = goal.wanted(sight);
    if (wanted) goal.act(sight, hands);
    hands.apply(engine);
    return wanted;
  }
};

TEST_F(DestroyStreet, WhatTheObjectiveAsksDecidesTheTarget) {
  thing("house", "Building", {14, 0, 20});
  thing("Marker1", "Untagged", {10, 12, 20});  // over the house's front, to the right
  thing("car", "Vehicle", {-6, 0, 6});          // nearer, to the left
  struct Case {
    const char* objective;
    bool wanted;
    int turn;  // the side the stick turns to: +1 right, -1 left
  };
  const Case cases[] = {{"Knock down the two marked buildings on the north street.", true, 1},
                        {"Wreck three vehicles.", true, -1},
                        {"Knock down the marked buildings and wreck two vehicles.", true, 1},
                        {"Smash five soldiers.", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objective);
    objective->text = c.objective;
    hands.relax();
    frame();
    EXPECT_EQ(frame(), c.wanted);
    float side = hands.horizontal();
    EXPECT_EQ((side > 0) - (side < 0), c.turn) << side;
  }
}

TEST_F(DestroyStreet, ParkedBeforeDrivingAndNeverABurningWreck) {
  objective->text = "Wreck two vehicles.";
  GameObject* driving = thing("taxi", "Vehicle", {4, 0, 6});  // near, to the right, moving
  GameObject* parked = thing("bus", "Vehicle", {-12, 0, 12});  // farther, to the left
  for (int i = 0; i < 3; ++i) {
    driving->transform()->setPosition(driving->transform()->position() + Vector3{0, 0, 0.1f});
    frame();
  }
  EXPECT_LT(hands.horizontal(), 0) << "turns to the parked bus";

  thing("VehicleFire(Clone)", "Untagged", parked->transform()->position() + Vector3{0.5f, 1.6f, 0});
  driving->transform()->setPosition(driving->transform()->position() + Vector3{0, 0, 0.1f});
  frame();
  EXPECT_GT(hands.horizontal(), 0) << "the bus burns: on to the taxi";

  thing("VehicleFire(Clone)", "Untagged", driving->transform()->position());
  EXPECT_FALSE(frame()) << "nothing left that is not a wreck";
}

TEST_F(DestroyStreet, BitesOnlyAtTheTargetAndFacingIt) {
  objective->text = "Wreck three vehicles.";
  GameObject* car = thing("car", "Vehicle", {0, 0, 30});
  int bites = 0;
  for (int i = 0; i < 30; ++i) {
    frame();
    bites += engine.input().getKeyDown(KeyCode::X);
  }
  EXPECT_EQ(bites, 0) << "far off it only walks";
  EXPECT_GT(hands.vertical(), 0);

  car->transform()->setPosition({0, 0, 4});  // right ahead, in reach
  for (int i = 0; i < 60; ++i) {
    frame();
    bites += engine.input().getKeyDown(KeyCode::X);
  }
  EXPECT_GE(bites, 2) << "about three bites a second";
  EXPECT_LE(bites, 4);
  EXPECT_EQ(hands.vertical(), 0) << "it stands while biting";
}

}  // namespace
}  // namespace sx
