// How fast a character really goes on ramps, measured as the ground it covers rather than the
// velocity the motor keeps: a slide too steep to stand on goes at the motor's slide speed, not
// faster because the push that keeps the feet on the ground runs on down the slope; walking down
// a slope it can climb goes at walking speed, right up to the controller's slope limit.
#include "MotionHarness.h"

namespace sx::test {
namespace {

TEST_F(MotionTest, RampsAreSlidAndWalkedAtTheMotorsOwnSpeeds) {
  struct Case {
    float degrees;
    bool walkDown;  // full stick down the slope, else no input
    bool slides;
    float low, high;  // speed over the ground, units per second
  };
  const Case cases[] = {
      {20, false, false, 0, 0}, {20, true, false, 5.9f, 6.1f},
      {45, false, false, 0, 0}, {45, true, false, 5.9f, 6.1f},  // the slope limit itself still walks
      {60, false, true, 14.8f, 15.3f},
      // Sliding with the stick down the slope: the motor asks for 15 plus 0.4 of it, 21.
      {60, true, true, 19, 21.2f},
  };
  float x = -100;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees" << (c.walkDown ? ", walking down" : ", standing"));
    x += 30;
    CreateRamp(c.degrees, {x, 40, 0});
    // The creature's own controller: slope limit 45, a step of 0.5.
    CharacterMotorC* m = CreateCharacter({x, 40.1f, 0});
    auto* cc = m->getComponent<CharacterController>();
    cc->center = {0, 2.1f, 0};
    cc->height = 4.2f;
    cc->radius = 1.1f;
    cc->stepOffset = 0.5f;
    if (c.walkDown) m->inputMoveDirection = Vector3::back();
    Simulate(0.5);
    int slidingSteps = 0;
    Vector3 from = m->transform()->position();
    const int steps = 30;
    for (int i = 0; i < steps; ++i) {
      engine.step(frame);
      slidingSteps += m->IsSliding();
      EXPECT_TRUE(m->grounded);
    }
    Vector3 covered = m->transform()->position() - from;
    float speed = covered.magnitude() / (steps * frame);
    EXPECT_EQ(slidingSteps, c.slides ? steps : 0);
    EXPECT_GE(speed, c.low);
    EXPECT_LE(speed, c.high);
    if (c.high > 0) {
      EXPECT_LT(covered.z, 0) << "down the slope";
      EXPECT_LE(speed, m->movement.velocity.magnitude() + 0.2f) << "never faster than the motor's own velocity";
    }
  }
}

}  // namespace
}  // namespace sx::test
