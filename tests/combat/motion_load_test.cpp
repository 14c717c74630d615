// Broken tuning in a scene file stops the load with the file, the JSON path and the rule.
#include <gtest/gtest.h>

#include "CombatHarness.h"
#include "engine/scene/SceneLoader.h"
#include "game/combat/ARPGcameraC.h"
#include "game/combat/CharacterMotorC.h"
#include "game/combat/PlayerInputControllerC.h"

namespace sx::test {
namespace {

// Wraps one component's JSON in a scene holding a single object "A", which is why the expected
// paths start at objects[0].components[0]. Gives back the LoadError's message, or an empty string
// when the load goes through; any other exception type passes out to the test.
std::string load(Engine& engine, const std::string& component) {
  try {
    engine.loadObjects(SceneLoader::parse(R"({"objects": [{"name": "A", "components": [)" + component + "]}]}", "bad.json"),
                       "bad.json");
  } catch (const LoadError& e) {
    return e.what();
  }
  return {};
}

TEST(MotionLoading, BrokenTuningNamesTheFieldAndLoadsNothing) {
  struct Case {
    const char* component;
    // Matched as the start of the message only, so an entry may stop early: the movementTransfer
    // case ends at the field's path and leaves the wording after it open.
    const char* error;
  } cases[] = {
      {R"({"type": "CharacterMotorC", "movement": {"gravity": -10}})", "bad.json: objects[0].components[0].movement.gravity: must not be negative"},
      {R"({"type": "CharacterMotorC", "jumping": {"baseHeight": -1}})", "bad.json: objects[0].components[0].jumping.baseHeight: must not be negative"},
      {R"({"type": "CharacterMotorC", "movement": {"slopeSpeedMultiplier": {"keys": [{"time": 0, "value": 1}, {"time": 0, "value": 0}]}}})",
       "bad.json: objects[0].components[0].movement.slopeSpeedMultiplier.keys[1]: keys need finite values and rising times"},
      {R"({"type": "CharacterMotorC", "movingPlatform": {"movementTransfer": "Sideways"}})",
       "bad.json: objects[0].components[0].movingPlatform.movementTransfer"},
      {R"({"type": "ARPGcameraC", "yMinLimit": 40, "yMaxLimit": 10})", "bad.json: objects[0].components[0].yMaxLimit: must not be below yMinLimit"},
      {R"({"type": "ARPGcameraC", "distance": -4})", "bad.json: objects[0].components[0].distance: must not be negative"},
      {R"({"type": "ARPGcameraC", "collisionRadius": -0.1})", "bad.json: objects[0].components[0].collisionRadius: must be from 0 to 10"},
      {R"({"type": "ARPGcameraC", "returnSpeed": 0})", "bad.json: objects[0].components[0].returnSpeed: must be above 0"},
      {R"({"type": "PlayerInputControllerC", "staminaRecover": 0})", "bad.json: objects[0].components[0].staminaRecover: must be at least 0.02 seconds"},
      {R"({"type": "PlayerInputControllerC", "obstructionDistance": -1})", "bad.json: objects[0].components[0].obstructionDistance: must not be negative"},
  };
  for (const auto& c : cases) {
    // A new engine for each case, so an "A" left by one case cannot affect the lookup in the next.
    Engine engine;
    std::string err = load(engine, c.component);
    // Searching back from position 0 can match only at the very start. A load that wrongly
    // succeeds returns an empty string, which gives npos and fails here.
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.component << "\n  gave: " << err;
    // The fault lies in one component, yet the object holding it must not exist either.
    EXPECT_EQ(engine.find("A"), nullptr);
  }
}

TEST(MotionLoading, TuningFromAFileReachesTheRecords) {
  Engine engine;
  // Must be an ASSERT: after a failed load there may be no "A", and the lookup below is
  // dereferenced unchecked.
  ASSERT_EQ(load(engine, R"({"type": "CharacterMotorC", "movement": {"maxForwardSpeed": 9, "slopeSpeedMultiplier": {"keys": [{"time": 0, "value": 1}, {"time": 45, "value": 0.5}]}},
                             "movingPlatform": {"movementTransfer": "PermaLocked"}, "sliding": {"slidingSpeed": 7}})"),
            "");
  auto* m = engine.find("A")->getComponent<CharacterMotorC>();
  EXPECT_EQ(m->movement.maxForwardSpeed, 9);
  EXPECT_EQ(m->movingPlatform.movementTransfer, MovementTransferOnJump::PermaLocked);
  EXPECT_EQ(m->sliding.slidingSpeed, 7);
  // Halfway in time between the keys (0, 1) and (45, 0.5), so halfway in value: (1 + 0.5) / 2 =
  // 0.75.
  EXPECT_FLOAT_EQ(m->movement.slopeSpeedMultiplier.Evaluate(22.5f), 0.75f);
  EXPECT_FLOAT_EQ(m->movement.slopeSpeedMultiplier.Evaluate(80), 0.5f) << "held past the last key";
  // Before the first key its value holds too; carrying the slope on backwards would give about
  // 1.11.
  EXPECT_FLOAT_EQ(m->movement.slopeSpeedMultiplier.Evaluate(-10), 1);
}

}  // namespace
}  // namespace sx::test
