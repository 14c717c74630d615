// A walker on a height field: placed at y = 0 it starts on the hill, walks up and down it on
// the surface, and the ground named Terrain never turns it, steep banks included.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/SnapToGround.h"
#include "engine/physics/Terrain.h"
#include "game/world/ai/PatrollingAiC.h"

namespace sx::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

float headingOf(const GameObject* go) {
  float y = std::fmod(go->transform()->eulerAngles().y, 360.0f);
  return y < 0 ? y + 360 : y;
}

// Along +Z: a round hill 5 high about z = 0 (slopes under 30 degrees), then from z = 16 a bank
// that rises at 60 degrees.
std::vector<std::vector<float>> hillAndBank() {
  std::vector<std::vector<float>> rows;
  for (int j = 0; j < 61; ++j) {
    float z = -30 + float(j);
    float h = 5 * std::exp(-z * z / 60) + std::clamp(z - 16, 0.0f, 8.0f) * std::tan(60 * Mathf::Deg2Rad);
    rows.push_back(std::vector<float>(11, h));
  }
  return rows;
}

TEST(TerrainPatrol, AWalkerKeepsToTheTerrainAndOnlyOtherGroundTurnsIt) {
  struct Case {
    const char* ground;
    bool turns;  // at the bank
  } cases[] = {{"Terrain", false}, {"Mound", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ground);
    Engine engine;
    GameObject* ground = engine.createObject(c.ground);
    ground->layer = 8;  // the Terrain layer
    ground->setActive(false);
    auto* t = ground->addComponent<Terrain>();
    t->size = {20, 60};
    t->heights = hillAndBank();
    ground->setActive(true);

    GameObject* go = engine.createObject("Walker");
    go->transform()->setPosition({0, 0, -24});
    go->addComponent<CharacterController>();
    go->addComponent<SnapToGround>();
    auto* p = go->addComponent<PatrollingAiC>();
    p->state = 1;  // walking along +Z, over the hill toward the bank
    p->moveDuration = 100;
    engine.step(kFrame);
    EXPECT_NEAR(go->transform()->position().y, *t->heightAt(go->transform()->position()), 0.05f) << "starts on the ground";

    float maxAbove = 0, maxBelow = 0, highest = 0;
    bool turned = false;
    for (int i = 0; i < 14 * 60; ++i) {
      engine.step(kFrame);
      Vector3 at = go->transform()->position();
      turned |= std::fabs(Mathf::DeltaAngle(0, headingOf(go))) > 0.5f;
      if (turned) break;
      if (at.z < 14) {
        float h = *t->heightAt(at);
        maxAbove = std::max(maxAbove, at.y - h);
        maxBelow = std::max(maxBelow, h - at.y);
      }
      highest = std::max(highest, at.y);
    }
    EXPECT_EQ(turned, c.turns);
    EXPECT_LT(maxAbove, 0.12f) << "walks down the far side instead of floating off it";
    EXPECT_LT(maxBelow, 0.02f) << "never inside the hill";
    EXPECT_GT(highest, 4.5f) << "went over the top";
    if (!c.turns) {
      EXPECT_GT(go->transform()->position().z, 12) << "walked on to the bank";
      EXPECT_LT(go->transform()->position().y, 5 * std::exp(-256.0f / 60) + 1.5f) << "and could not climb it";
    }
  }
}

}  // namespace
}  // namespace sx::test
