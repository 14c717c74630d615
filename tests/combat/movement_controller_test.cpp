// The movement controller: stick shaping, walking and running limits, the building probe, the
// air jump and stamina recovery, on a real motor and controller.
#include <gtest/gtest.h>

#include "MotionHarness.h"
#include "engine/input/Input.h"
#include "game/combat/PlayerInputControllerC.h"
#include "game/combat/PlayerMotivarAnimationC.h"

namespace sx::test {
namespace {

// Drives a player controller and its motor through the engine's own frames and checks what the
// controller writes into the motor and into its own state. A test sets the stick axis directly,
// while the jump button is copied from jumpHeld by an input source, so either takes effect only
// once the engine is stepped. Build must come before the checks, because it fills in motor and
// player and connects the building probe. The running flag is static and shared by all
// controllers, so it is cleared before and after each test.
class MovementTest : public MotionTest {
protected:
  bool jumpHeld = false;
  PlayerInputControllerC* player = nullptr;
  CharacterMotorC* motor = nullptr;

  void SetUp() override {
    PlayerMotivarAnimationC::isRunning = false;
    engine.addInputSource([this](Engine& e) { e.input().setButton("Jump", jumpHeld); });
  }
  void TearDown() override { PlayerMotivarAnimationC::isRunning = false; }

  // The creature on a floor, settled, its building probe at chest height.
  void Build(float yaw = 0) {
    // Each call points motor and player at a newly made creature, so a loop that calls Build again
    // checks the latest one.
    CreateFloor();
    motor = CreateCharacter({0, 0, 0});
    GameObject* go = motor->gameObject();
    go->transform()->setEulerAngles({0, yaw, 0});
    GameObject* probe = engine.createObject("CastPoint", go->transform());
    probe->transform()->setLocalPosition({0, 1, 0});
    player = go->addComponent<PlayerInputControllerC>();
    player->castPoint = probe->transform();
    simulate(engine, 0.1);
  }
  void Stick(float v) { engine.input().setAxis("Vertical", v); }
  Vector3 position() const { return motor->transform()->position(); }
};

TEST_F(MovementTest, TheStickIsSquaredAlongTheCreaturesHeading) {
  struct Case {
    float yaw, stick;
    Vector3 direction;
  };
  // The stick is multiplied by its own size and keeps its sign: 0.5 gives 0.25 and -0.5 gives
  // -0.25. The result is then turned by the yaw, so at 90 degrees forward becomes +x and at 180
  // degrees it becomes -z.
  const Case cases[] = {{0, 0.5f, {0, 0, 0.25f}}, {0, 1, {0, 0, 1}},      {0, -0.5f, {0, 0, -0.25f}},
                        {0, 0, {0, 0, 0}},        {90, 1, {1, 0, 0}},     {180, 0.5f, {0, 0, -0.25f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.yaw) + " " + std::to_string(c.stick));
    Build(c.yaw);
    Stick(c.stick);
    engine.step(frame);
    expectNearVector(motor->inputMoveDirection, c.direction);
    // The axis belongs to the engine and outlives the creature. Left deflected, it would already
    // push the next creature while Build lets it settle.
    Stick(0);
  }
}

TEST_F(MovementTest, RunningRaisesTheForwardLimitOnlyPastHalfStick) {
  struct Case {
    bool running;
    float stick;
    float forward, backward;
  };
  // The size of the stick counts, not its sign: 0.4 keeps 6, while 0.5 and -0.6 both give 12. The
  // backward limit changes with the running flag alone, even when the stick is too weak to raise
  // the forward one.
  const Case cases[] = {{false, 0.6f, 6, 6}, {true, 0.4f, 6, 4}, {true, 0.6f, 12, 4}, {true, 0.5f, 12, 4}, {true, -0.6f, 12, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.running) + " " + std::to_string(c.stick));
    Build();
    // A value unlike the default 6, so the backward column shows whether it has reached the motor.
    player->walkBackSpeed = 4;
    PlayerMotivarAnimationC::isRunning = c.running;
    Stick(c.stick);
    engine.step(frame);
    EXPECT_EQ(motor->movement.maxForwardSpeed, c.forward);
    EXPECT_EQ(motor->movement.maxBackwardsSpeed, c.backward);
    Stick(0);
  }
  // Goes on with the creature of the last case. A full second leaves time to accelerate, since the
  // limit alone does not prove the speed.
  PlayerMotivarAnimationC::isRunning = true;
  Stick(1);
  simulate(engine, 1.0);
  EXPECT_NEAR(motor->movement.velocity.z, 12, 0.05f) << "the motor runs at the raised limit";
}

TEST_F(MovementTest, ABuildingWithinReachStopsTheWalkTowardIt) {
  struct Case {
    const char* tag;
    float behind;  // distance of the obstacle's face behind the probe
    float stick;
    bool stopped;
  };
  // Unblocked, the creature can walk back from 0.7 to the capsule's 0.5, about 0.2 units and far
  // above the 1e-3 threshold. That is how the untagged wall counts as not stopping it. With the
  // stick at 0 it simply stands still.
  const Case cases[] = {{"Building", 0.7f, -1, true},  {"Building", 0.7f, 1, false}, {"Building", 1.6f, -1, false},
                        {"Untagged", 0.7f, -1, false}, {"Building", 0.7f, 0, true}};
  float x = -80;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.behind) + " " + std::to_string(c.stick));
    // The creatures stand at -50, -20, 10, 40 and 70, so a wall 6 wide from one case is never near
    // the probe of another.
    x += 30;
    CreateFloor();
    motor = CreateCharacter({x, 0, 0});
    GameObject* go = motor->gameObject();
    GameObject* probe = engine.createObject("CastPoint", go->transform());
    probe->transform()->setLocalPosition({0, 1, 0});
    player = go->addComponent<PlayerInputControllerC>();
    player->castPoint = probe->transform();
    // A wall behind whose face is `behind` from the probe: the capsule itself stops at 0.5.
    GameObject* wall = CreateBox("Block", {x, 2, -c.behind - 0.5f}, {6, 4, 1});
    wall->tag = c.tag;
    simulate(engine, 0.1);
    Vector3 from = position();
    Stick(c.stick);
    simulate(engine, 0.3);
    bool stopped = (position() - from).magnitude() < 1e-3f;
    EXPECT_EQ(stopped, c.stopped);
    if (c.stopped) {
      EXPECT_EQ(motor->inputMoveDirection, Vector3::zero());
    }
    Stick(0);
  }
}

TEST_F(MovementTest, OneAirJumpPerFlight) {
  Build();
  player->doubleJump = true;
  jumpHeld = true;
  simulate(engine, 0.05);
  // The button has to be seen released before the next press can count as a new one.
  jumpHeld = false;
  ASSERT_TRUE(motor->IsJumping());
  simulate(engine, 0.3);
  float before = position().y;
  jumpHeld = true;  // the air jump
  engine.step(frame);
  EXPECT_TRUE(player->airJump);
  EXPECT_TRUE(player->airMove);
  EXPECT_TRUE(motor->freezeGravity);
  jumpHeld = false;
  // Longer than the quarter second of lift, so both flags must have dropped by the end of it.
  simulate(engine, 0.3);
  EXPECT_FALSE(player->airJump);
  EXPECT_FALSE(motor->freezeGravity);
  EXPECT_NEAR(position().y - before, 2.0f, 0.3f) << "8 units a second for a quarter second";

  jumpHeld = true;  // a second press in the same flight
  engine.step(frame);
  EXPECT_FALSE(player->airJump);
  EXPECT_FALSE(motor->freezeGravity);
  jumpHeld = false;
  ASSERT_GT(SimulateUntil([&] { return motor->grounded; }, 4), 0);
  // One more step gives the controller a frame in which to see that the motor is grounded.
  engine.step(frame);
  EXPECT_FALSE(player->airMove) << "landing gives the air jump back";

  // The next flight has its own.
  jumpHeld = true;
  simulate(engine, 0.05);
  jumpHeld = false;
  simulate(engine, 0.2);
  jumpHeld = true;
  engine.step(frame);
  EXPECT_TRUE(player->airJump);
  jumpHeld = false;
}

TEST_F(MovementTest, WithoutTheDoubleJumpAPressInTheAirDoesNothing) {
  Build();
  jumpHeld = true;
  simulate(engine, 0.05);
  jumpHeld = false;
  simulate(engine, 0.3);
  jumpHeld = true;
  engine.step(frame);
  jumpHeld = false;
  EXPECT_FALSE(player->airJump);
  EXPECT_FALSE(player->airMove);
  EXPECT_FALSE(motor->freezeGravity);
  // The single message is the take-off; a second would mean that the press in the air had jumped
  // as well.
  EXPECT_EQ(messages->count("OnJump"), 1);
}

TEST_F(MovementTest, StaminaComesBackAfterAPauseAtTheSameRateAtAnyFrameRate) {
  // A frame lasts about 0.017, 0.033 and 0.05 s. The last two are longer than the 0.02 s between
  // points, so one point per frame would fall behind at those rates.
  const float rates[] = {60, 30, 20};
  for (float fps : rates) {
    SCOPED_TRACE(fps);
    Build();
    player->stamina = 50;
    player->recover = true;
    player->recoverStamina = 0;
    simulate(engine, 1.3, 1 / fps);
    EXPECT_EQ(player->stamina, 50) << "nothing before 1.4 s";
    // This ends at 1.6 s, which is 0.2 s after the first point: 0.2 / 0.02 = 10 points, so about
    // 60.
    simulate(engine, 0.3, 1 / fps);
    // The first point at 1.4 s, then one every 0.02 s.
    EXPECT_NEAR(player->stamina, 60, 1.01f);
    // Two seconds would be worth 100 more points, so this also checks that recovery stops at 100
    // and resets itself.
    simulate(engine, 2, 1 / fps);
    EXPECT_EQ(player->stamina, 100);
    EXPECT_FALSE(player->recover);
    EXPECT_EQ(player->recoverStamina, 0);
  }
}

TEST_F(MovementTest, ADodgeRollTakesControlAndStaminaForHalfASecond) {
  Build();
  player->stamina = 20;
  player->startRoutine(player->DodgeRoll("dodge"));
  EXPECT_FALSE(player->dodging) << "too tired";
  player->stamina = 100;
  // No step lies between this call and the checks, so the routine has to take its 25 points and
  // the control before its first wait.
  player->startRoutine(player->DodgeRoll("dodge"));
  EXPECT_TRUE(player->dodging);
  EXPECT_FALSE(motor->canControl);
  EXPECT_EQ(player->stamina, 75);
  player->startRoutine(player->DodgeRoll("dodge"));
  EXPECT_EQ(player->stamina, 75) << "one roll at a time";
  simulate(engine, 0.55);
  EXPECT_FALSE(player->dodging);
  EXPECT_TRUE(motor->canControl);
  EXPECT_TRUE(player->recover);
  // Enough for the 1.4 s pause and the 25 points at 0.02 s each, about 1.9 s together.
  simulate(engine, 3);
  EXPECT_EQ(player->stamina, 100);
}

TEST_F(MovementTest, WhilePausedTheStickIsIgnored) {
  Build();
  engine.time().setTimeScale(0);
  Stick(1);
  simulate(engine, 0.2);
  EXPECT_EQ(motor->inputMoveDirection, Vector3::zero());
  engine.time().setTimeScale(1);
  // The stick is still at 1, so a single frame after the pause is enough to pick it up again.
  engine.step(frame);
  EXPECT_EQ(motor->inputMoveDirection, Vector3::forward());
}

}  // namespace
}  // namespace sx::test
