// The character motor on a real controller: speeds, jumps, gravity, slopes and platforms.
#include <gtest/gtest.h>

#include <cmath>

#include "MotionHarness.h"

namespace sx::test {
namespace {

// Lets the character settle on the ground it was placed on.
void settle(Engine& e) { simulate(e, 0.1); }

// Runs two limits under both update modes, since the same acceleration has to come out of physics
// steps and frame updates alike. The characters share the fixture's engine, so each case stands 20
// units further along x.
TEST_F(MotionTest, FullStickReachesTheSpeedLimitInAFifthOfASecond) {
  struct Case {
    float limit;
    bool fixedStep;
  };
  const Case cases[] = {{6, true}, {12, true}, {6, false}, {12, false}};
  float x = -40;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + (c.fixedStep ? " physics step" : " frame update"));
    CreateFloor();
    CharacterMotorC* m = CreateCharacter({x += 20, 0, 0});
    m->useFixedUpdate = c.fixedStep;
    m->movement.maxForwardSpeed = c.limit;
    settle(engine);
    ASSERT_TRUE(m->grounded);
    float z0 = m->transform()->position().z;
    m->inputMoveDirection = Vector3::forward();
    Simulate(0.1);
    // Acceleration 30: half way after 0.1 s of the 6 units/s climb.
    EXPECT_NEAR(m->movement.velocity.z, 3.0f, 0.45f);
    // At 30 units/s² the limit of 6 needs 6 / 30 = 0.2 s in all, and 12 needs 0.4 s. With 0.1 s
    // already run, that leaves 0.1 s or 0.3 s.
    Simulate(0.1 + (c.limit > 6 ? 0.2 : 0.0));
    EXPECT_NEAR(m->movement.velocity.z, c.limit, 0.05f);
    Simulate(0.5);
    EXPECT_NEAR(m->movement.velocity.z, c.limit, 0.05f) << "held at the limit";
    EXPECT_NEAR(m->movement.velocity.y, 0, 1e-3f);
    // The last 0.5 s at full speed covers limit * 0.5 on its own, so the distance gained while
    // accelerating is the margin.
    EXPECT_GT(m->transform()->position().z - z0, c.limit * 0.5f);
    EXPECT_TRUE(m->grounded);
    EXPECT_EQ(messages->count("OnFall"), 0);
  }
}

// Asks the motor for limits without stepping the engine, so no floor is needed. For {1, 0, 1} the
// ellipse point has x = z = t with t²/25 + t²/100 = 1, so t is about 4.47 and the speed about
// 6.32. Backward directions use 2 in place of 10 for the z axis.
TEST_F(MotionTest, SpeedLimitsFormAnEllipseOverTheDirections) {
  CharacterMotorC* m = CreateCharacter({0, 0, 0});
  m->movement.maxForwardSpeed = 10;
  m->movement.maxSidewaysSpeed = 5;
  m->movement.maxBackwardsSpeed = 2;
  const Vector3 directions[] = {{0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 1}, {-1, 0, 3}, {2, 0, -1}, {0.3f, 0, 0.1f}};
  for (Vector3 d : directions) {
    SCOPED_TRACE(std::to_string(d.x) + "," + std::to_string(d.z));
    float s = m->MaxSpeedInDirection(d);
    Vector3 u = d.normalized() * s;
    float ahead = d.z > 0 ? 10.0f : 2.0f;
    // The point reached in that direction lies on the ellipse of the three limits.
    EXPECT_NEAR((u.x / 5) * (u.x / 5) + (u.z / ahead) * (u.z / ahead), 1.0f, 1e-4f);
  }
  EXPECT_FLOAT_EQ(m->MaxSpeedInDirection({0, 0, 7}), 10) << "the limit does not grow with the input";
  EXPECT_EQ(m->MaxSpeedInDirection({}), 0);
  // With a zero sideways axis the ellipse collapses to a line, so a diagonal has to give 0 and not
  // a division by zero, while straight ahead keeps its full limit.
  m->movement.maxSidewaysSpeed = 0;
  EXPECT_EQ(m->MaxSpeedInDirection({1, 0, 1}), 0);
  EXPECT_EQ(m->MaxSpeedInDirection({0, 0, 1}), 10) << "no sideways speed still walks straight";
}

TEST_F(MotionTest, JumpRisesOneUnitOnATapAndFiveWhenHeld) {
  struct Case {
    bool hold;
    float peak;
  };
  // Held: the tap's unit plus 4.1 of extra height climbed at the jump speed.
  const Case cases[] = {{false, 1.0f}, {true, 5.1f}};
  float x = -20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hold ? "held" : "tapped");
    CreateFloor();
    CharacterMotorC* m = CreateCharacter({x += 20, 0, 0});
    settle(engine);
    float ground = m->transform()->position().y;
    m->inputJump = true;
    // Released as soon as the jump is under way (the next physics step may come a frame later).
    ASSERT_GT(SimulateUntil([&] { return m->IsJumping(); }, 0.1), 0);
    if (!c.hold) m->inputJump = false;
    EXPECT_FALSE(m->grounded);
    EXPECT_EQ(messages->count("OnJump"), 1);
    float peak = ground;
    double rising = 0;
    // The condition doubles as the probe: whenever it is asked, it updates the peak before
    // reporting whether the character is back on the ground.
    double landed = SimulateUntil(
        [&] {
          float y = m->transform()->position().y;
          if (y > peak + 1e-4f) rising = engine.time().time();
          peak = std::max(peak, y);
          return m->grounded;
        },
        5);
    ASSERT_GT(landed, 0);
    EXPECT_NEAR(peak - ground, c.peak, 0.12f);
    if (c.hold) {
      EXPECT_GT(rising, 4.1 / 4.47) << "the held rise lasts as long as the extra height needs";
    }
    EXPECT_FALSE(m->IsJumping());
    // Counted from creation, so settling on the floor at the start must not have sent an OnLand of
    // its own.
    EXPECT_EQ(messages->count("OnLand"), 1);
    EXPECT_EQ(messages->count("OnJump"), 1) << "a held button does not jump again on landing";
    m->inputJump = false;
    messages->got.clear();
  }
}

// A press made slightly too early is remembered until landing, but not for long: 0.15 s ahead
// still jumps and 0.3 s does not, so the cut-off lies between them. The landing frame is measured
// with a reference drop, because the press times are counted back from it.
TEST_F(MotionTest, AJumpPressedShortlyBeforeLandingJumpsOnLanding) {
  CreateFloor();
  // A plain drop first, to learn on which frame a character dropped from 3 units lands.
  CharacterMotorC* reference = CreateCharacter({-30, 3, 0});
  MotorMessages* refMessages = messages;
  int landFrame = 0;
  // The cap of 300 frames turns a character that never lands into a failed assertion instead of an
  // endless loop.
  while (refMessages->count("OnLand") == 0 && landFrame < 300) {
    engine.step(frame);
    ++landFrame;
  }
  ASSERT_LT(landFrame, 300);
  EXPECT_TRUE(reference->grounded);
  // Same phase of physics steps against frames for the second drop.
  while (engine.time().frameCount() % 6 != 0) engine.step(frame);

  struct Case {
    float lead;  // seconds before landing the button goes down (and stays down)
    bool jumps;
  };
  const Case cases[] = {{0.05f, true}, {0.15f, true}, {0.3f, false}, {0.6f, false}};
  // CreateCharacter points messages at the newest character's log, so each log is saved next to
  // its motor under the same index.
  std::vector<CharacterMotorC*> motors;
  std::vector<MotorMessages*> logs;
  float x = -20;
  for (size_t i = 0; i < std::size(cases); ++i) {
    motors.push_back(CreateCharacter({x += 8, 3, 0}));
    logs.push_back(messages);
  }
  // The 40 extra frames leave time for a jump to start after landing, yet end before it comes
  // down, which keeps OnLand at 1 in all four cases.
  for (int f = 1; f <= landFrame + 40; ++f) {
    for (size_t i = 0; i < std::size(cases); ++i)
      if (f == landFrame - int(std::lround(cases[i].lead / frame))) motors[i]->inputJump = true;
    engine.step(frame);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].lead);
    EXPECT_EQ(logs[i]->count("OnJump"), cases[i].jumps ? 1 : 0);
    EXPECT_EQ(logs[i]->count("OnLand"), 1) << "the jump (if any) is still in the air";
  }
}

// Freezes one character in mid-jump and one on the ground in the same run, then releases both.
TEST_F(MotionTest, FrozenGravityHoldsTheHeightAndStartsNoJump) {
  CreateFloor();
  CharacterMotorC* air = CreateCharacter({0, 0, 0});
  MotorMessages* airLog = messages;
  CharacterMotorC* ground = CreateCharacter({10, 0, 0});
  MotorMessages* groundLog = messages;
  settle(engine);
  float groundY = ground->transform()->position().y;

  air->inputJump = true;
  Simulate(0.2);
  air->inputJump = false;
  air->freezeGravity = true;
  // Gravity is frozen before the button goes down, so the ground character has no frame in which
  // it could jump.
  ground->freezeGravity = true;
  ground->inputJump = true;
  // One frame runs before the height is read, so the later comparison starts from a character that
  // is already held.
  engine.step(frame);
  float held = air->transform()->position().y;
  EXPECT_GT(held, 0.5f);
  Simulate(0.5);
  EXPECT_NEAR(air->transform()->position().y, held, 1e-3f);
  EXPECT_EQ(air->movement.velocity.y, 0);
  EXPECT_FALSE(air->grounded);
  EXPECT_EQ(groundLog->count("OnJump"), 0);
  EXPECT_NEAR(ground->transform()->position().y, groundY, 1e-3f);
  EXPECT_TRUE(ground->grounded);

  air->freezeGravity = false;
  ground->freezeGravity = false;
  Simulate(1.0);
  EXPECT_TRUE(air->grounded) << "falls again once released";
  EXPECT_EQ(airLog->count("OnLand"), 1);
  // The button was down for over 0.5 s by the time of release, longer than the 0.3 s that is too
  // early in the landing test, so time spent frozen must not use up the press.
  EXPECT_EQ(groundLog->count("OnJump"), 1) << "the held button jumps once gravity is back";
}

// The slope limit has to lie between 30 and 60 degrees for these cases to hold. Each character
// starts 0.05 above its ramp's reference point, and that small drop fits in the 0.1 allowed for
// standing still.
TEST_F(MotionTest, GroundSteeperThanTheSlopeLimitSlidesAtFifteen) {
  struct Case {
    float degrees;
    bool slides;
  };
  const Case cases[] = {{30, false}, {60, true}, {75, true}};
  float x = -60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    x += 30;
    CreateRamp(c.degrees, {x, 40, 0});
    CharacterMotorC* m = CreateCharacter({x, 40.05f, 0});
    Vector3 start = m->transform()->position();
    Simulate(0.8);
    EXPECT_EQ(m->IsSliding(), c.slides);
    EXPECT_TRUE(m->grounded);
    if (c.slides) {
      EXPECT_NEAR(m->movement.velocity.magnitude(), 15.0f, 0.3f);
      EXPECT_LT(m->movement.velocity.z, 0) << "down the slope";
      // At 15 units/s on 60 degrees the height falls by 15 * sin 60°, about 13 units/s, so 3 units
      // take roughly a quarter of a second out of the 0.8 s.
      EXPECT_LT(m->transform()->position().y, start.y - 3);
    } else {
      EXPECT_LT((m->transform()->position() - start).magnitude(), 0.1f) << "stands on a walkable slope";
    }
  }
}

TEST_F(MotionTest, SlidingKeepsSomeSidewaysControl) {
  CreateRamp(60, {0, 40, 0});
  CharacterMotorC* m = CreateCharacter({0, 40.05f, 0});
  // The ramp falls along z and this input runs along x, so velocity.x shows the steering and
  // velocity.z shows the slide.
  m->inputMoveDirection = Vector3::right();
  Simulate(0.8);
  ASSERT_TRUE(m->IsSliding());
  EXPECT_GT(m->movement.velocity.x, 8) << "the sideways input is kept whole";
  EXPECT_LT(m->movement.velocity.z, 0);
}

// Each run lasts 1 s, so the platform's velocity is also the expected displacement: 2 units/s must
// carry the character 2 units. In the turning case it stands at the platform's centre and must
// rotate without moving away.
TEST_F(MotionTest, APlatformCarriesAndTurnsTheCharacterStandingOnIt) {
  struct Case {
    Vector3 velocity;
    float yaw;
  };
  const Case cases[] = {{{2, 0, 0}, 0}, {{0, 0, -3}, 0}, {{0, 0, 0}, 90}};
  float x = -60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaw);
    x += 30;
    GameObject* platform = CreateBox("Platform", {x, 0.5f, 0}, {8, 1, 8});
    auto* mover = platform->addComponent<PlatformMover>();
    CharacterMotorC* m = CreateCharacter({x, 1, 0});
    settle(engine);
    ASSERT_TRUE(m->grounded);
    // The platform starts only once the character is grounded on it, so the measured motion is all
    // carried motion.
    mover->velocity = c.velocity;
    mover->yawPerSecond = c.yaw;
    Vector3 from = m->transform()->position();
    float yaw0 = m->transform()->eulerAngles().y;
    Simulate(1.0);
    Vector3 moved = m->transform()->position() - from;
    EXPECT_NEAR(moved.x, c.velocity.x, 0.15f);
    EXPECT_NEAR(moved.z, c.velocity.z, 0.15f);
    // DeltaAngle takes the short way round, so a turn from 350 to 80 degrees still counts as 90,
    // and fabs accepts either direction.
    EXPECT_NEAR(std::fabs(Mathf::DeltaAngle(yaw0, m->transform()->eulerAngles().y)), c.yaw, 3.0f);
    EXPECT_TRUE(m->grounded);
    // The platform stays in the shared engine, so it is stopped before the next case runs.
    mover->velocity = {};
    mover->yawPerSecond = 0;
  }
}

TEST_F(MotionTest, WalkingOffALedgeFallsAndLands) {
  CreateBox("Ledge", {0, 1.5f, 0}, {4, 1, 4});  // top at 2
  CreateFloor();
  CharacterMotorC* m = CreateCharacter({0, 2, 0});
  m->playerLandingAnim = true;
  settle(engine);
  ASSERT_TRUE(m->grounded);
  m->inputMoveDirection = Vector3::forward();
  Simulate(2.0);
  EXPECT_TRUE(m->grounded);
  EXPECT_NEAR(m->transform()->position().y, 0, 0.05f);
  // Comparing the whole log checks the order and also rules out extra messages, such as an OnJump
  // or a second OnFall from the ledge.
  EXPECT_EQ(messages->got, (std::vector<std::string>{"OnFall", "OnLand", "PlayLandingAnim"}));
}

// The gap above the head is 2.6 - 2 = 0.6, hence the peak limit of 0.65, where an unobstructed
// held jump climbs about 5.1.
TEST_F(MotionTest, ACeilingEndsTheHeldRise) {
  CreateFloor();
  CreateBox("Ceiling", {0, 3.1f, 0}, {6, 1, 6});  // underside at 2.6, the head at 2
  CharacterMotorC* m = CreateCharacter({0, 0, 0});
  settle(engine);
  m->inputJump = true;
  bool touched = false;
  float peak = 0;
  SimulateUntil(
      [&] {
        touched |= m->IsTouchingCeiling();
        peak = std::max(peak, m->transform()->position().y);
        return touched;
      },
      1);
  EXPECT_TRUE(touched);
  // The motor has to drop the hold by itself, since inputJump is still true here.
  EXPECT_FALSE(m->jumping.holdingJumpButton);
  Simulate(1.0);
  EXPECT_LT(peak, 0.65f);
  EXPECT_TRUE(m->grounded);
}

TEST_F(MotionTest, WithoutControlTheInputIsIgnored) {
  CreateFloor();
  CharacterMotorC* m = CreateCharacter({0, 0, 0});
  settle(engine);
  Vector3 from = m->transform()->position();
  m->SetControllable(false);
  m->inputMoveDirection = Vector3::forward();
  m->inputJump = true;
  Simulate(0.5);
  EXPECT_LT((m->transform()->position() - from).magnitude(), 1e-3f);
  EXPECT_EQ(messages->count("OnJump"), 0);
  // The motor clears the direction while control is off, so it is set again below. inputJump is
  // not, and the single jump after control returns comes from the press that stayed down.
  EXPECT_EQ(m->inputMoveDirection, Vector3::zero());
  m->SetControllable(true);
  m->inputMoveDirection = Vector3::forward();
  Simulate(0.5);
  EXPECT_EQ(messages->count("OnJump"), 1);
  EXPECT_GT(m->transform()->position().z, from.z + 0.5f);
}

TEST_F(MotionTest, AnOutsideVelocityLiftsTheCharacterOffTheGround) {
  CreateFloor();
  CharacterMotorC* m = CreateCharacter({0, 0, 0});
  settle(engine);
  m->SetVelocity({0, 4, 2});
  // Checked before any step: SetVelocity itself has to unground the character and send its
  // message, not the next update.
  EXPECT_FALSE(m->grounded);
  EXPECT_EQ(messages->got, std::vector<std::string>{"OnExternalVelocity"});
  Simulate(0.05);
  EXPECT_GT(m->transform()->position().y, 0.03f);
  EXPECT_GT(m->transform()->position().z, 0.01f);
  m->SetVelocity({NAN, 0, 0});
  EXPECT_TRUE(m->movement.velocity.isFinite()) << "a broken velocity is refused";
  Simulate(1.5);
  EXPECT_TRUE(m->grounded);
}

// A standing character and a firm one get the same bounce, and each comparison with thrown tests
// both outcomes: past the threshold when thrown, within it when firm.
TEST_F(MotionTest, ABounceThrowsTheCharacterUpAndBackUnlessItStandsFirm) {
  struct Case {
    bool stability;
    bool thrown;
  };
  const Case cases[] = {{false, true}, {true, false}};
  float x = -20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stability);
    CreateFloor();
    CharacterMotorC* m = CreateCharacter({x += 20, 0, 0});
    m->stability = c.stability;
    settle(engine);
    Vector3 from = m->transform()->position();
    m->startRoutine(m->Bounce(0.4f));
    // No frame has run yet, so the routine must set the flag in its first stretch, as soon as it
    // is started.
    EXPECT_EQ(m->bounce, c.thrown);
    Simulate(0.3);
    Vector3 moved = m->transform()->position() - from;
    EXPECT_EQ(moved.y > 0.5f, c.thrown);
    EXPECT_EQ(moved.z < -0.5f, c.thrown) << "thrown backward, along the character's own back";
    Simulate(1.5);
    EXPECT_FALSE(m->bounce);
    EXPECT_TRUE(m->grounded);
    EXPECT_EQ(m->boucingForce, 5) << "the tuning stays as set";
  }
}

}  // namespace
}  // namespace sx::test
