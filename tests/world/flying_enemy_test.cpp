// The flying enemy: cruising without gravity, descending when its target comes near, landing on
// what its controller touches, and climbing again when the target moves off. The AI beside it
// is switched off so only the flier moves the enemy; its fields are what the flier reads and writes.
#include <gtest/gtest.h>

#include "../support/Probe.h"
#include "engine/anim/Animation.h"
#include "engine/physics/CharacterController.h"
#include "game/combat/CharacterMotorC.h"
#include "game/world/ai/AIsetC.h"
#include "game/world/ai/FlyingEnemyC.h"

namespace sx::test {
namespace {

// The tests place the quarry at a chosen distance and watch the flier go through its phases:
// flying is 0 while it cruises or stands, 1 while it descends and 2 while it climbs. A quarry
// within 5.5 units starts the descent. Touching the ground enables the motor, and with it gravity;
// 0.4 s later onGround is set and the phase returns to 0. From there a quarry 8.5 units off starts
// the climb. The AI's freeze is set during descent, landing and climb. The last two tests add a
// running AI and animation clips.
constexpr const char* kScene = R"({"objects": [
 {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
 {"name": "Quarry", "position": [20, 0, 0]},
 {"name": "Flier", "position": [0, 10, 0],
  "components": [{"type": "CharacterController", "center": [0, 1, 0], "height": 2, "radius": 0.5},
                 {"type": "CharacterMotorC"},
                 {"type": "AIsetC", "enabled": false},
                 {"type": "FlyingEnemyC"}]}
]})";

class Flier : public ::testing::Test {
protected:
  Engine engine{configFor("")};
  GameObject* flier = nullptr;
  GameObject* quarry = nullptr;
  FlyingEnemyC* fly = nullptr;
  AIsetC* ai = nullptr;
  CharacterMotorC* motor = nullptr;

  void SetUp() override {
    ASSERT_EQ(loadSceneText(engine, kScene), "");
    flier = objectAt(engine, "Flier");
    quarry = objectAt(engine, "Quarry");
    fly = flier->getComponent<FlyingEnemyC>();
    ai = flier->getComponent<AIsetC>();
    motor = flier->getComponent<CharacterMotorC>();
    // Set before the first step, because the flier takes its own target from this field.
    ai->followTarget = quarry;
    engine.step(frame);
  }

  // The controller is 2 high with its centre at 1, so the object's position is at its feet. The
  // ground box has its top at 0, which makes this the height above ground.
  float height() const { return flier->transform()->position().y; }
  // The quarry this far away horizontally, at ground level.
  void quarryAt(float d) {
    Vector3 p = flier->transform()->position();
    quarry->transform()->setPosition({p.x + d, 0, p.z});
  }
  // Steps until the predicate holds; the seconds it took, or -1.
  template <class Pred>
  double until(Pred pred, double limit = 5) {
    double start = engine.time().time();
    for (int n = 0; n < int(limit / frame); ++n) {
      engine.step(frame);
      if (pred()) return engine.time().time() - start;
    }
    return -1;
  }
  // Returns once onGround is set, which is after the landing delay and not at the first touch. The
  // 5 units lie inside the descent distance of 5.5.
  void land() {
    quarryAt(5);
    ASSERT_GT(until([&] { return fly->onGround; }), 0) << "never landed";
  }
};

TEST_F(Flier, CruisesWithoutGravityUntilTheTargetComesNear) {
  EXPECT_EQ(fly->ai.get(), ai);
  EXPECT_EQ(fly->target.get(), quarry->transform()) << "taken from the AI's chase target";
  EXPECT_EQ(fly->mainModel.get(), flier);
  // The motor is what applies gravity, so this is the reason the height below stays at 10.
  EXPECT_FALSE(motor->enabled());
  simulate(engine, 1);
  EXPECT_NEAR(height(), 10, 1e-3);
  EXPECT_EQ(fly->flying, 0);
  EXPECT_NEAR(fly->distance, 20, 1e-3);
}

TEST_F(Flier, DecidesByTheHorizontalDistanceAlone) {
  struct Case {
    float distance;
    bool landedFirst;
    // The rows sit on both sides of each limit: in the air 5.5 descends and 5.6 doesn't, on the
    // ground 8.5 climbs and 8.4 doesn't. A landed flier with the quarry at 5.5 stays in phase 0,
    // as it is down already.
    int phase;  // the next frame's
  } cases[] = {{5.5f, false, 1}, {5.6f, false, 0}, {3, false, 1},
               {8.5f, true, 2}, {8.4f, true, 0}, {5.5f, true, 0}, {30, true, 2}};
  for (const Case& c : cases) {
    // Each row puts the state back by hand, since the row before may have left a descent or a
    // climb under way.
    fly->flying = 0;
    fly->onGround = c.landedFirst;
    ai->freeze = false;
    Vector3 p = flier->transform()->position();
    // Height makes no difference: only the ground plane distance counts.
    quarry->transform()->setPosition({p.x + c.distance, p.y + 40, p.z});
    engine.step(frame);
    EXPECT_EQ(fly->flying, c.phase) << c.distance << (c.landedFirst ? " landed" : " flying");
    EXPECT_EQ(ai->freeze, c.phase != 0) << c.distance;
  }
}

TEST_F(Flier, DescendsAtEightUnitsASecondAndFightsFourTenthsAfterTouchingGround) {
  quarryAt(5.5f);
  engine.step(frame);
  ASSERT_EQ(fly->flying, 1);
  EXPECT_TRUE(ai->freeze) << "the AI holds still while descending";
  float before = height();
  simulate(engine, 0.5);
  // 0.5 s at 8 units a second is 4 units. From a height of 10 the ground is 1.25 s away, so the
  // flier is still in the air here.
  EXPECT_NEAR(before - height(), 4.0f, 0.15f);
  EXPECT_FALSE(motor->enabled()) << "still falling under its own speed";

  // The motor coming on marks the touch. onGround can't serve for that, as it follows only when
  // the delay is over.
  double touch = until([&] { return motor->enabled(); });
  ASSERT_GT(touch, 0) << "the ground never started a landing";
  EXPECT_LT(height(), 0.1f);
  EXPECT_TRUE(ai->freeze) << "landing";
  EXPECT_FALSE(fly->onGround);
  // Counting starts at the touch, so the result is the landing delay alone, give or take a frame
  // and a half.
  double fight = until([&] { return !ai->freeze; });
  EXPECT_NEAR(fight, 0.4, 1.5 * frame);
  EXPECT_TRUE(fly->onGround);
  EXPECT_EQ(fly->flying, 0);
  EXPECT_TRUE(motor->enabled()) << "it fights on the ground with gravity";
}

TEST_F(Flier, OneLandingHoweverOftenTheGroundIsTouched) {
  land();
  EXPECT_FALSE(fly->landing());
  // Touches meanwhile did not start another landing that would freeze the AI again later.
  simulate(engine, 1);
  EXPECT_FALSE(ai->freeze);
}

TEST_F(Flier, ClimbsSevenUnitsInUnderASecondThenChasesAtThatHeight) {
  land();
  float ground = height();
  quarryAt(8.5f);
  engine.step(frame);
  ASSERT_EQ(fly->flying, 2);
  EXPECT_FALSE(fly->onGround);
  EXPECT_FALSE(motor->enabled());
  EXPECT_TRUE(ai->freeze);
  // The climb is measured from the height at which it began, which the flier notes when it takes
  // off.
  EXPECT_NEAR(fly->currentHeight, ground, 1e-3);
  double climb = until([&] { return fly->flying == 0; });
  EXPECT_GT(climb, 0);
  // At 8 units a second, 7 units take 0.875 s.
  EXPECT_LT(climb, 1.0);
  // The climb ends on a frame boundary and can overshoot, so the tolerance allows one frame's
  // travel at 8 units a second.
  EXPECT_NEAR(height() - ground, 7, 8 * frame + 1e-3);
  EXPECT_FALSE(ai->freeze);
  // Read after the climb, because the cruising height is where the climb really ended and not
  // exactly ground plus 7.
  float top = height();
  simulate(engine, 1);
  EXPECT_NEAR(height(), top, 1e-3) << "no gravity while cruising";
  EXPECT_EQ(fly->flying, 0) << "between 5.5 and 8.5 it neither descends nor climbs";
}

TEST_F(Flier, ACollisionWhileClimbingOrCruisingStartsNoLanding) {
  land();
  float ground = height();
  // A wall far off and a roof above: the climb runs into the roof.
  ASSERT_EQ(loadSceneText(engine, R"({"objects": [{"name": "Wall", "position": [40, 10, 0],
    "components": [{"type": "BoxCollider", "size": [1, 20, 20]}]}]})"), "");
  // The underside is at 4.7 and the flier is 2 high, so its feet can rise to about 2.7. That is
  // well short of the 7 it needs to finish the climb.
  ASSERT_EQ(loadSceneText(engine, R"({"objects": [{"name": "Ceiling", "position": [0, 5.2, 0],
    "components": [{"type": "BoxCollider", "size": [6, 1, 6]}]}]})"), "");
  quarryAt(9);
  // An open climb would be over within this second, so a phase still at 2 shows that the roof held
  // it.
  simulate(engine, 1);
  EXPECT_EQ(fly->flying, 2);
  EXPECT_LT(height() - ground, 4) << "the ceiling stopped it";
  EXPECT_FALSE(motor->enabled());
  EXPECT_FALSE(fly->onGround);
  EXPECT_FALSE(fly->landing());

  // Cruising into a wall.
  objectAt(engine, "Ceiling")->setActive(false);
  // With the roof switched off the same climb goes on and finishes, which gives the cruising state
  // for the second half.
  ASSERT_GT(until([&] { return fly->flying == 0; }), 0);
  auto* cc = flier->getComponent<CharacterController>();
  // Far enough away that the flier doesn't descend anywhere on its way to the wall.
  quarry->transform()->setPosition({100, 0, 0});
  for (int n = 0; n < 120; ++n) {
    // Pushes the controller directly, since the AI is off. 120 moves of 0.5 would cover 60 units,
    // and the wall's near face is at 39.5.
    cc->Move({0.5f, 0, 0});
    engine.step(frame);
  }
  EXPECT_LT(flier->transform()->position().x, 40) << "the wall stopped it";
  EXPECT_EQ(fly->flying, 0);
  EXPECT_FALSE(motor->enabled());
  EXPECT_FALSE(fly->onGround);
}

TEST_F(Flier, AContentFileWithABadNumberStopsAtLoad) {
  struct Case {
    const char* field;
    // Pasted into the JSON without quotes, so it arrives as a number. A speed of 0 is refused like
    // a negative one, and 3 lies beyond the phases 0 to 2.
    const char* value;
  } cases[] = {{"flyingSpeed", "0"}, {"flyingSpeed", "-8"}, {"landingDelay", "-1"}, {"flyUpHeight", "-7"}, {"flying", "3"}};
  for (const Case& c : cases) {
    std::string text = std::string(R"({"objects": [{"name": "Bad", "components": [{"type": "FlyingEnemyC", ")") + c.field +
                       "\": " + c.value + "}]}]}";
    std::string error = loadSceneText(engine, text);
    // Only the field's name is looked for, so the wording of the message may change.
    EXPECT_NE(error.find(c.field), std::string::npos) << c.field << "=" << c.value << ": " << error;
  }
}

// With its AI running: the AI chases in the air, is held while the flier descends, and strikes
// from the ground as soon as the landing delay is over.
constexpr const char* kFightingScene = R"({"objects": [
 {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
 {"name": "Quarry", "position": [12, 0, 0]},
 {"name": "Flier", "position": [0, 3, 0], "rotation": [0, 90, 0],
  "components": [{"type": "StatusC", "maxHealth": 50, "health": 50, "atk": 5},
                 {"type": "CharacterController", "center": [0, 1, 0], "height": 2, "radius": 0.5},
                 {"type": "CharacterMotorC"},
                 {"type": "FlyingEnemyC"},
                 {"type": "AIsetC", "isAuto": true, "Agressive": true, "approachDistance": 5.2, "speed": 4}]}
]})";

TEST(FlierWithItsAI, ChasesInTheAirThenAttacksFourTenthsAfterTouchingGround) {
  Engine engine{configFor("")};
  ASSERT_EQ(loadSceneText(engine, kFightingScene), "");
  GameObject* flier = objectAt(engine, "Flier");
  auto* ai = flier->getComponent<AIsetC>();
  auto* fly = flier->getComponent<FlyingEnemyC>();
  auto* motor = flier->getComponent<CharacterMotorC>();
  ai->followTarget = objectAt(engine, "Quarry");
  engine.step(frame);

  // Chasing at its height, no gravity, until the quarry is within 5.5.
  double t = 0;
  // The quarry starts 12 units away, so the AI has to close 6.5 units. At its speed of 4 that
  // takes about 1.6 s, well inside the limit of 5.
  while (fly->flying == 0 && t < 5) {
    engine.step(frame);
    t += frame;
    // Asked again because the step above may have begun the descent, and then the height no longer
    // has to be 3.
    if (fly->flying == 0) {
      EXPECT_NEAR(flier->transform()->position().y, 3, 1e-3) << t;
    }
  }
  ASSERT_EQ(fly->flying, 1) << "never came near enough to descend";
  EXPECT_GT(t, 0.5) << "it flew towards the quarry first";
  EXPECT_FALSE(ai->attacking) << "no attack from the air";

  // t runs on from the chase, so the 8 is a limit for both together. The fall itself is short: 3
  // units at 8 a second take 0.375 s.
  while (!motor->enabled() && t < 8) {
    engine.step(frame);
    t += frame;
  }
  ASSERT_TRUE(motor->enabled()) << "never landed";
  // Both later times, the AI's release and its first attack, are measured from this moment.
  const double touched = t;
  EXPECT_FALSE(ai->attacking) << "held while landing";
  while (ai->freeze && t < touched + 3) {
    engine.step(frame);
    t += frame;
  }
  EXPECT_NEAR(t - touched, 0.4, 1.5 * frame) << "the AI is let go 0.4 s after touching ground";
  // From 5.5 units it closes the last 0.3 to its striking distance of 5.2 at 4 units a second.
  while (!ai->attacking && t < touched + 3) {
    engine.step(frame);
    t += frame;
  }
  ASSERT_TRUE(ai->attacking) << "never attacked from the ground";
  // 0.4 s of landing and 0.3 / 4 = 0.075 s of walking make 0.475 s.
  EXPECT_NEAR(t - touched, 0.4 + 0.3 / 4, 3 * frame);
  EXPECT_TRUE(fly->onGround);
}

// Legacy clips: the descent clip fades in while it comes down, the landing clip plays on touch.
TEST(FlierWithClips, DescendsOnItsClipAndLandsOnTheLandingClip) {
  EngineConfig config;
  // The scene below names its clip set instead of defining it, so this test runs on the game's
  // content.
  config.content = STOMRAX_SOURCE_CONTENT;
  Engine engine{config};
  ASSERT_EQ(loadSceneText(engine, R"({"objects": [
 {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
 {"name": "Quarry", "position": [3, 0, 0]},
 {"name": "Flier", "position": [0, 2, 0],
  "components": [{"type": "CharacterController", "center": [0, 1, 0], "height": 2, "radius": 0.5},
                 {"type": "CharacterMotorC"},
                 {"type": "Animation", "clips": "helicopter", "playAutomatically": false},
                 {"type": "AIsetC", "enabled": false},
                 {"type": "FlyingEnemyC", "flyDownAnimation": "fly", "landingAnimation": "land"}]}
]})"), "");
  GameObject* flier = objectAt(engine, "Flier");
  auto* fly = flier->getComponent<FlyingEnemyC>();
  auto* clips = flier->getComponent<Animation>();
  // The quarry is 3 units away, inside 5.5, so the descent begins without any chase.
  flier->getComponent<AIsetC>()->followTarget = objectAt(engine, "Quarry");
  engine.step(frame);
  engine.step(frame);
  ASSERT_EQ(fly->flying, 1);
  EXPECT_TRUE(clips->IsPlaying("fly"));
  EXPECT_FALSE(clips->IsPlaying("land"));
  // Stops on the frame of the touch, so the landing clip is looked for just as it starts. The fall
  // of 2 units needs about 0.25 s, and 120 frames are only the upper limit.
  for (int n = 0; n < 120 && !flier->getComponent<CharacterMotorC>()->enabled(); ++n) engine.step(frame);
  ASSERT_TRUE(flier->getComponent<CharacterMotorC>()->enabled()) << "never landed";
  EXPECT_TRUE(clips->IsPlaying("land"));
}

}  // namespace
}  // namespace sx::test
