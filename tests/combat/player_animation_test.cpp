// The creature's two animation paths over the real creature recipes, and the upper-body mix.
#include <gtest/gtest.h>

#include "MotionHarness.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Asset.h"
#include "engine/input/Input.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/PlayerAnimationC.h"
#include "game/combat/PlayerMotivarAnimationC.h"
#include "game/combat/UpperBodyAnimationMixC.h"

namespace sx::test {
namespace {

// The rig of content/models/creature.json as child transforms.
void addRig(GameObject* go) {
  Engine& e = go->engine();
  // Hands back the new object so that calls can be nested into chains such as Tail and Tip.
  // Positions are relative to the parent. The names matter as well, because the tests look joints
  // up by path, such as "Root/Body/Neck/Head/Jaw".
  auto child = [&](GameObject* parent, const char* name, Vector3 at) {
    GameObject* c = e.createObject(name, parent->transform());
    c->transform()->setLocalPosition(at);
    return c;
  };
  GameObject* root = child(go, "Root", {});
  GameObject* body = child(root, "Body", {0, 2.3f, 0});
  GameObject* neck = child(body, "Neck", {0, 0.6f, 0.9f});
  GameObject* head = child(neck, "Head", {0, 0.75f, 0.55f});
  child(head, "Jaw", {0, -0.3f, 0.2f});
  child(child(body, "Tail", {0, -0.3f, -1}), "Tip", {0, -0.12f, -1.35f});
  child(body, "ArmL", {-0.65f, 0.1f, 0.9f});
  child(body, "ArmR", {0.65f, 0.1f, 0.9f});
  child(child(root, "LegL", {-0.55f, 1.7f, -0.1f}), "ShinL", {0, -0.85f, 0.05f});
  child(child(root, "LegR", {0.55f, 1.7f, -0.1f}), "ShinR", {0, -0.85f, 0.05f});
}

// Shared ground for both animation paths. Build makes the creature with either a state machine or
// legacy clips, the test then adds the component to be checked, and the engine has to be stepped
// before axes or held keys have an effect. The static freeze and running flags outlive a test, so
// they are cleared at its end.
class AnimationTest : public MotionTest {
protected:
  bool jumpHeld = false, rHeld = false;
  CharacterMotorC* motor = nullptr;
  GameObject* creature = nullptr;

  void SetUp() override {
    GlobalConditionC::freezeAll = GlobalConditionC::freezePlayer = false;
    // The held flags are written again at every input update. A new press therefore needs a frame
    // with the flag false before the frame with it true.
    engine.addInputSource([this](Engine& e) {
      e.input().setButton("Jump", jumpHeld);
      e.input().setKey(KeyCode::R, rHeld);
    });
  }
  void TearDown() override {
    GlobalConditionC::freezeAll = GlobalConditionC::freezePlayer = false;
    PlayerMotivarAnimationC::isRunning = false;
    PlayerAnimationC::isRunning = false;
  }
  // The creature standing on a floor, its model moved by the state machine or by legacy clips.
  void Build(bool stateMachine) {
    CreateFloor();
    motor = CreateCharacter({0, 0, 0});
    creature = motor->gameObject();
    addRig(creature);
    // The creature gets one of the two, so animator() is of use only after Build(true) and
    // legacy() only after Build(false).
    if (stateMachine) {
      auto* a = creature->addComponent<Animator>();
      a->controller = AnimatorController::asset(engine, "creature");
    } else {
      auto* a = creature->addComponent<Animation>();
      a->clips = AnimationClipSet::asset(engine, "creature");
      a->clip = "idle";
    }
  }
  void Axes(float h, float v) {
    engine.input().setAxis("Horizontal", h);
    engine.input().setAxis("Vertical", v);
  }
  Animator* animator() const { return creature->getComponent<Animator>(); }
  Animation* legacy() const { return creature->getComponent<Animation>(); }
  // The path starts below the creature and has to exist in the rig, as the result of find is used
  // without a check.
  Vector3 localEuler(const char* path) const { return creature->transform()->find(path)->localEulerAngles(); }
};

TEST_F(AnimationTest, TheStateMachineFollowsTheStickOnTheGroundOnly) {
  Build(true);
  auto* anim = creature->addComponent<PlayerMotivarAnimationC>();
  simulate(engine, 0.1);
  ASSERT_TRUE(anim->controller->isGrounded());
  Axes(0.3f, 0.8f);
  simulate(engine, 0.5);
  EXPECT_FLOAT_EQ(animator()->GetFloat("horizontal"), 0.3f);
  EXPECT_FLOAT_EQ(animator()->GetFloat("vertical"), 0.8f);
  EXPECT_TRUE(animator()->currentState().isName("walk"));

  // Off the ground the parameters keep their values.
  motor->SetVelocity({0, 6, 0});
  simulate(engine, 0.1);
  ASSERT_FALSE(anim->controller->isGrounded());
  // Opposite to the values set on the ground, so a parameter that still followed the stick would
  // show at once.
  Axes(-1, -1);
  simulate(engine, 0.2);
  EXPECT_FLOAT_EQ(animator()->GetFloat("vertical"), 0.8f);
  EXPECT_FLOAT_EQ(animator()->GetFloat("horizontal"), 0.3f);
  simulate(engine, 1.5);
  EXPECT_FLOAT_EQ(animator()->GetFloat("vertical"), -1);
  // The change to the new state may still be blending, in which case "back" is the next state and
  // not yet the current one.
  EXPECT_TRUE(animator()->currentState().isName("back") || animator()->nextState().isName("back"));
}

TEST_F(AnimationTest, RTogglesRunningEachPressAndTheMachineRuns) {
  Build(true);
  auto* anim = creature->addComponent<PlayerMotivarAnimationC>();
  PlayerMotivarAnimationC::isRunning = true;  // left over from an earlier level
  simulate(engine, 0.1);
  EXPECT_FALSE(PlayerMotivarAnimationC::isRunning) << "every level starts walking";
  Axes(0, 1);
  rHeld = true;
  engine.step(frame);
  EXPECT_TRUE(PlayerMotivarAnimationC::isRunning);
  EXPECT_TRUE(animator()->GetBool("isRunning"));
  // R stays down for this whole half second. If the held key toggled on every frame, the flag
  // would flip back and forth and the run state would not last.
  simulate(engine, 0.5);
  EXPECT_TRUE(animator()->currentState().isName("run"));
  // The release needs a frame of its own, otherwise the second press would look like the first one
  // still held.
  rHeld = false;
  engine.step(frame);
  rHeld = true;
  engine.step(frame);
  EXPECT_FALSE(PlayerMotivarAnimationC::isRunning) << "the second press walks again";
  EXPECT_FALSE(animator()->GetBool("isRunning"));
  rHeld = false;
  simulate(engine, 0.5);
  EXPECT_TRUE(animator()->currentState().isName("walk"));
  (void)anim;
}

TEST_F(AnimationTest, AnAttackOrAFlinchHoldsTheMovementParameters) {
  struct Case {
    const char* name;
    bool attacking, flinch, frozen;
  };
  // Each case raises one flag alone, so each has to be enough by itself to hold the parameters.
  const Case cases[] = {{"attacking", true, false, false}, {"flinching", false, true, false}, {"frozen", false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Build(true);
    auto* anim = creature->addComponent<PlayerMotivarAnimationC>();
    simulate(engine, 0.1);
    anim->attacking = c.attacking;
    anim->flinch = c.flinch;
    GlobalConditionC::freezePlayer = c.frozen;
    Axes(0.5f, 1);
    rHeld = true;
    simulate(engine, 0.3);
    // The release reaches the input in the first 0.1 s of the next case, so R counts as a new
    // press there too.
    rHeld = false;
    // The axis has been at 1 for 0.3 s, so a 0 here means the parameter was never written.
    EXPECT_EQ(animator()->GetFloat("vertical"), 0);
    EXPECT_FALSE(PlayerMotivarAnimationC::isRunning) << "R is not read either";
    EXPECT_EQ(animator()->GetBool("hurt"), c.flinch);
    if (c.flinch) {
      EXPECT_TRUE(animator()->currentState().isName("hurt"));
    }
    anim->flinch = false;
    // Static, like the axes are engine-wide: left set, it would freeze the next case as well and
    // hide what its own flag does.
    GlobalConditionC::freezePlayer = false;
    Axes(0, 0);
  }
}

TEST_F(AnimationTest, HoldingJumpPlaysTheJumpStateOnce) {
  Build(true);
  creature->addComponent<PlayerMotivarAnimationC>();
  simulate(engine, 0.1);
  jumpHeld = true;
  engine.step(frame);
  EXPECT_TRUE(animator()->currentState().isName("jump"));
  EXPECT_TRUE(engine.log().contains("btn"));
  simulate(engine, 0.3);
  // A jump restarted in every frame would stay close to 0.
  EXPECT_GT(animator()->currentState().normalizedTime, 0.25f) << "held, the jump plays on instead of restarting";
  jumpHeld = false;
  simulate(engine, 1.5);
  EXPECT_TRUE(animator()->currentState().isName("idle"));
}

TEST_F(AnimationTest, AttacksClearTheJumpFlagAndPlayTheirState) {
  Build(true);
  auto* anim = creature->addComponent<PlayerMotivarAnimationC>();
  simulate(engine, 0.1);
  // Set by hand, so that the attack has something to clear.
  animator()->SetBool("jump", true);
  // The checks follow without a step, so the call itself has to clear the flag and switch the
  // state.
  anim->AttackAnimation("attack1");
  EXPECT_FALSE(animator()->GetBool("jump"));
  EXPECT_TRUE(animator()->currentState().isName("attack1"));
  // Poses are applied as the engine runs, so the jaw can be checked only after some simulated
  // time.
  simulate(engine, 0.32);
  EXPECT_GT(localEuler("Root/Body/Neck/Head/Jaw").x, 0.5f) << "the bite has moved the jaw";
  anim->SetWeaponType(2, "cast");
  EXPECT_EQ(animator()->GetInteger("weaponType"), 2);
  EXPECT_TRUE(animator()->currentState().isName("cast"));
  anim->PlayAnim("hurt");
  EXPECT_TRUE(animator()->currentState().isName("hurt"));
  // Unlike the direct calls above, the trigger acts through the controller's transitions, so the
  // state is reached only as time passes.
  animator()->SetTrigger("isDead");
  simulate(engine, 1.6);
  EXPECT_TRUE(animator()->currentState().isName("die"));
  EXPECT_NEAR(localEuler("Root").z, 90, 1) << "lies on its side";
}

TEST_F(AnimationTest, LegacyClipsFollowTheStickWithSideInputFirst) {
  struct Case {
    float h, v;
    const char* clip;
  };
  // Distinct clips of the recipe stand for the component's five: right "attack2", left
  // "attack3", run "walk". The comparisons are strict: 0.1 is still idle.
  const Case cases[] = {{0.1f, 0, "idle"},       {0, 0.1f, "idle"},       {-0.1f, -0.1f, "idle"}, {0.11f, 0, "attack2"},
                        {0.5f, 0.9f, "attack2"}, {-0.5f, 0.9f, "attack3"}, {0, 0.5f, "walk"},      {0, -0.5f, "back"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.v));
    Build(false);
    auto* anim = creature->addComponent<PlayerAnimationC>();
    anim->idle = "idle";
    anim->run = "walk";
    anim->right = "attack2";
    anim->left = "attack3";
    anim->back = "back";
    simulate(engine, 0.1);
    Axes(c.h, c.v);
    simulate(engine, 0.3);
    // Held as a string so that the comparison in the loop below is by text and not by pointer.
    const std::string want = c.clip;
    EXPECT_TRUE(legacy()->IsPlaying(want));
    // All five clips are checked, so a leftover of the blend from idle fails the case just as a
    // wrong choice does.
    for (const char* other : {"idle", "walk", "attack2", "attack3", "back"})
      if (other != want) {
        EXPECT_FALSE(legacy()->IsPlaying(other)) << other << " faded out within 0.2 s";
      }
    Axes(0, 0);
  }
}

TEST_F(AnimationTest, LegacyClipsHoldInTheAirAndIdleWhenFrozen) {
  Build(false);
  auto* anim = creature->addComponent<PlayerAnimationC>();
  anim->idle = "idle";
  anim->run = "walk";
  simulate(engine, 0.1);
  Axes(0, 1);
  simulate(engine, 0.3);
  ASSERT_TRUE(legacy()->IsPlaying("walk"));
  motor->SetVelocity({0, 6, 0});
  auto* controller = creature->getComponent<CharacterController>();
  // The stick may be released only once the creature has left the floor. While it is still
  // grounded, a centred stick would start the idle clip and spoil the check that the walk is held.
  ASSERT_GT(SimulateUntil([&] { return !controller->isGrounded(); }, 0.1), 0);
  Axes(0, 0);
  simulate(engine, 0.3);
  EXPECT_TRUE(legacy()->IsPlaying("walk")) << "the take-off clip plays on in the air";
  EXPECT_FALSE(legacy()->IsPlaying("idle"));
  GlobalConditionC::freezeAll = true;
  simulate(engine, 0.5);
  EXPECT_TRUE(legacy()->IsPlaying("idle"));
  EXPECT_FALSE(legacy()->IsPlaying("walk"));
}

TEST_F(AnimationTest, RunAndWalkButtonsSetClipSpeedsAndSwapThemselves) {
  Build(false);
  auto* anim = creature->addComponent<PlayerAnimationC>();
  anim->run = "walk";
  anim->right = "attack2";
  anim->left = "attack3";
  anim->back = "back";
  anim->hurt = "flinch";
  anim->backMaxAnimationSpeed = 0.8f;
  GameObject* runBtn = engine.createObject("RunButton");
  GameObject* walkBtn = engine.createObject("WalkButton");
  anim->runBtn = runBtn;
  anim->walkBtn = walkBtn;
  // Lets the component start, which puts the hurt clip on layer 5 and gives the back clip its own
  // speed. Both are checked before a button is pressed.
  simulate(engine, 0.1);
  EXPECT_EQ(legacy()->state("flinch")->layer, 5);
  EXPECT_EQ(legacy()->state("back")->speed, 0.8f);
  // Called directly and checked without a step, so the flag, the speeds and the buttons have to
  // change inside the call. Running sets the forward and side clips to 2.5 and walking sets them
  // to 1.5, while the back clip keeps its 0.8.
  anim->runBtnPressed();
  EXPECT_TRUE(PlayerAnimationC::isRunning);
  EXPECT_FALSE(PlayerMotivarAnimationC::isRunning) << "the legacy flag is its own";
  for (const char* clip : {"walk", "attack2", "attack3"}) EXPECT_EQ(legacy()->state(clip)->speed, 2.5f) << clip;
  EXPECT_EQ(legacy()->state("back")->speed, 0.8f);
  // The pressed button hides itself and shows the other, so one of the two is on offer at a time.
  EXPECT_FALSE(runBtn->activeSelf());
  EXPECT_TRUE(walkBtn->activeSelf());
  anim->walkBtnPressed();
  EXPECT_FALSE(PlayerAnimationC::isRunning);
  for (const char* clip : {"walk", "attack2", "attack3"}) EXPECT_EQ(legacy()->state(clip)->speed, 1.5f) << clip;
  EXPECT_TRUE(runBtn->activeSelf());
  EXPECT_FALSE(walkBtn->activeSelf());
}

TEST_F(AnimationTest, TheUpperBodyMixKeepsTheLegsOnTheWalk) {
  struct Case {
    std::vector<std::string> clips;
    bool legsWalk;
  };
  const Case cases[] = {{{"jump"}, true}, {{"", "jump"}, false}, {{"attack1", "jump"}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clips.front() + "/" + std::to_string(c.clips.size()));
    Build(false);
    // Turned off before the first step, so that the idle clip does not start by itself and mix
    // into the pose.
    legacy()->playAutomatically = false;
    auto* mix = creature->addComponent<UpperBodyAnimationMixC>();
    mix->mainModel = creature;
    mix->upperBody = creature->transform()->find("Root/Body");
    mix->animationFile = c.clips;
    // The mix component has to start before the clips are played, since its setup decides which
    // joints the jump may move.
    engine.step(frame);
    // The jump goes on a layer above the walk before either is played. Both can then run together,
    // and the jump wins on the joints it drives.
    legacy()->state("jump")->layer = 1;
    legacy()->state("jump")->wrapMode = WrapMode::ClampForever;
    legacy()->Play("walk");
    legacy()->Play("jump");
    simulate(engine, 0.3);
    // The jump tucks the legs at 0.3 s; the walk swings them.
    Vector3 leg = localEuler("Root/LegL");
    // The two poses cannot be confused: the walk keeps the leg within 25 degrees either way and
    // the jump holds it at -45. DeltaAngle folds the angle into the range around 0, so 315 is read
    // as -45 and compares correctly.
    float jumpLeg = -45, walkLegMin = -25, walkLegMax = 25;
    bool onWalk = Mathf::DeltaAngle(0, leg.x) >= walkLegMin - 0.5f && Mathf::DeltaAngle(0, leg.x) <= walkLegMax + 0.5f;
    EXPECT_EQ(onWalk, c.legsWalk) << leg.x;
    if (!c.legsWalk) {
      EXPECT_NEAR(Mathf::DeltaAngle(0, leg.x), jumpLeg, 2);
    }
    EXPECT_GT(Mathf::DeltaAngle(0, localEuler("Root/Body/Tail").x), 10) << "the upper body follows the jump either way";
  }
}

}  // namespace
}  // namespace sx::test
