// The creature as a scene file puts it together: motor, movement controller, state machine and
// camera rig, driven by the stick and buttons a player has.
#include <gtest/gtest.h>

#include "MotionHarness.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "game/combat/ARPGcameraC.h"
#include "game/combat/PlayerInputControllerC.h"
#include "game/combat/PlayerMotivarAnimationC.h"

namespace sx::test {
namespace {

class CreatureSceneTest : public ::testing::Test {
protected:
  static EngineConfig motionContent() {
    EngineConfig c;
    c.content = std::filesystem::path(STOMRAX_TEST_FIXTURES) / "motion";
    return c;
  }
  Engine engine{motionContent()};
  bool rHeld = false, jumpHeld = false;

  void SetUp() override {
    installPhysics(engine);
    engine.addInputSource([this](Engine& e) {
      e.input().setKey(KeyCode::R, rHeld);
      e.input().setButton("Jump", jumpHeld);
    });
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow("CreatureWalk", &error)) << error;
  }
  void TearDown() override { PlayerMotivarAnimationC::isRunning = false; }
  GameObject* player() const { return engine.find("Player"); }
  CharacterMotorC* motor() const { return player()->getComponent<CharacterMotorC>(); }
};

TEST_F(CreatureSceneTest, WalksRunsAndStopsShortOfTheHouse) {
  simulate(engine, 0.2);
  auto* input = player()->getComponent<PlayerInputControllerC>();
  ASSERT_TRUE(input->castPoint);
  EXPECT_TRUE(motor()->grounded);
  engine.input().setAxis("Vertical", 1);
  simulate(engine, 1.0);
  EXPECT_NEAR(motor()->movement.velocity.z, 6, 0.05f);
  auto* animator = player()->getComponent<Animator>();
  EXPECT_TRUE(animator->currentState().isName("walk"));

  rHeld = true;
  engine.step(frame);
  rHeld = false;
  simulate(engine, 0.5);
  EXPECT_NEAR(motor()->movement.velocity.z, 12, 0.05f);
  EXPECT_TRUE(animator->currentState().isName("run"));

  simulate(engine, 3);
  // The house's front is at z = 25; the probe reaches 2 units ahead of the chest.
  float z = player()->transform()->position().z;
  EXPECT_GT(z, 21);
  EXPECT_LT(z, 23.9f);
  EXPECT_EQ(motor()->inputMoveDirection, Vector3::zero());

  // The camera stays behind the creature at its distance (no wall on the way).
  Transform* cam = engine.find("Main Camera")->transform();
  auto* rig = cam->gameObject()->getComponent<ARPGcameraC>();
  Vector3 look = player()->transform()->position() + Vector3{0, rig->targetHeight, 0};
  EXPECT_NEAR(Vector3::Distance(cam->position(), look), rig->distance, 1e-3f);
  EXPECT_LT(cam->position().z, look.z);
}

TEST_F(CreatureSceneTest, JumpsAndPlaysTheJumpState) {
  simulate(engine, 0.2);
  jumpHeld = true;
  for (int i = 0; i < 6 && !motor()->IsJumping(); ++i) engine.step(frame);
  jumpHeld = false;  // a tap: no extra height
  ASSERT_TRUE(motor()->IsJumping());
  EXPECT_TRUE(player()->getComponent<Animator>()->currentState().isName("jump"));
  float peak = 0;
  for (int i = 0; i < 120; ++i) {
    engine.step(frame);
    peak = std::max(peak, player()->transform()->position().y);
  }
  // A tap still holds for the physics steps before the release is read: a little over 1.
  EXPECT_NEAR(peak, 1.05f, 0.15f);
  EXPECT_TRUE(motor()->grounded);
}

}  // namespace
}  // namespace sx::test
