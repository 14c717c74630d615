/*
 * Plays the clips of the "door" set on a small Gate hierarchy and checks the poses they leave on
 * its children. The fixture builds the objects and loads the set; each test then starts clips
 * through Animation, and the results show on the transforms once the engine has stepped. Times and
 * weights are chosen so that each pose can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

class Hinges : public Behaviour {
public:
  std::vector<int> creaks;
  static void describe(Describe<Hinges>& d) { d.SX_OP(Creak); }
  void Creak(int loudness) { creaks.push_back(loudness); }
};

class LegacyAnimation : public ::testing::Test {
protected:
  // Members initialise in declaration order: engine must come before the objects it creates, and
  // each parent before its children.
  Engine engine{configFor("content")};
  GameObject* gate = engine.createObject("Gate");
  Transform* door = engine.createObject("Door", gate->transform())->transform();
  Transform* frameT = engine.createObject("Frame", gate->transform())->transform();
  Transform* hinge = engine.createObject("Hinge", frameT)->transform();
  Animation* anim = nullptr;

  void SetUp() override {
    anim = gate->addComponent<Animation>();
    std::string err;
    anim->clips = AnimationClipSet::asset(engine, "door", &err);
    ASSERT_TRUE(anim->clips) << err;
  }
  float yaw() const { return Quaternion::Angle(door->localRotation(), Quaternion::identity()); }
};

TEST_F(LegacyAnimation, PlayQueuedAndCrossFade) {
  auto* hinges = gate->addComponent<Hinges>();
  anim->clip = "open";  // playAutomatically
  EXPECT_EQ(anim->clipCount(), 6);
  // The clip turns the door 90 degrees in 1 s, so 0.55 s gives 49.5.
  simulate(engine, 0.55);
  EXPECT_TRUE(anim->IsPlaying("open"));
  EXPECT_NEAR(yaw(), 49.5f, 0.1f);
  EXPECT_EQ(hinges->creaks, std::vector<int>{2});

  EXPECT_TRUE(anim->PlayQueued("slide"));
  EXPECT_FALSE(anim->IsPlaying("slide")) << "waits for open to finish";
  simulate(engine, 0.5);
  EXPECT_FALSE(anim->IsPlaying("open"));
  EXPECT_TRUE(anim->IsPlaying("slide"));
  EXPECT_NEAR(yaw(), 90, 0.1f) << "a finished clip leaves its last frame";
  // The clip began part way through the last simulate call, so its time is read here instead of
  // assumed.
  float started = anim->state("slide")->time;
  simulate(engine, 0.25);
  EXPECT_NEAR(door->localPosition().x, 2 * (started + 0.25f), 1e-3f);

  // left holds x at -1, right at 1: half way through the fade the door is at 0.
  EXPECT_TRUE(anim->Play("left"));
  EXPECT_FALSE(anim->IsPlaying("slide")) << "Play stops the others of its layer";
  engine.step(frame);
  EXPECT_FLOAT_EQ(door->localPosition().x, -1);
  EXPECT_TRUE(anim->CrossFade("right", 0.2f));
  simulate(engine, 0.1);
  EXPECT_NEAR(door->localPosition().x, 0, 1e-3f);
  simulate(engine, 0.15);
  EXPECT_FALSE(anim->IsPlaying("left"));
  EXPECT_FLOAT_EQ(door->localPosition().x, 1);

  EXPECT_FALSE(anim->Play("missing"));
  anim->Stop();
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(LegacyAnimation, LayersOverrideAndMixingTransformsLimit) {
  anim->Play("left");
  // Set before Play, which stops the other clips of the same layer and would end "left".
  anim->state("lift")->layer = 1;
  anim->Play("lift");
  EXPECT_TRUE(anim->IsPlaying("left")) << "another layer is left playing";
  engine.step(frame);
  EXPECT_EQ(door->localPosition(), Vector3(0, 5, 0));

  // At half weight the result lies midway between the layers: x is -1 * 0.5 + 0 * 0.5, y is 5 *
  // 0.5.
  anim->state("lift")->weight = 0.5f;
  engine.step(frame);
  EXPECT_NEAR(door->localPosition().x, -0.5f, 1e-5f);
  EXPECT_NEAR(door->localPosition().y, 2.5f, 1e-5f);

  anim->Stop("lift");
  engine.step(frame);
  EXPECT_EQ(door->localPosition(), Vector3(-1, 0, 0));

  // pose scales Door and Frame/Hinge; limited to Frame it leaves the door alone.
  AnimationState* pose = anim->state("pose");
  pose->layer = 2;
  pose->AddMixingTransform("Frame");
  anim->Play("pose");
  engine.step(frame);
  EXPECT_EQ(hinge->localScale(), Vector3(3, 3, 3));
  EXPECT_EQ(door->localScale(), Vector3(1, 1, 1));
  // With no mixing transform left the limit is gone, and pose reaches the door again.
  pose->RemoveMixingTransform("Frame");
  engine.step(frame);
  EXPECT_EQ(door->localScale(), Vector3(2, 2, 2));
}

}  // namespace
}  // namespace sx::test
