/*
 * Runs the "robot" controller on a small Bot hierarchy and checks its states, transitions, poses
 * and events, then how controllers load and how their errors read. Tests set parameters or call
 * Play and CrossFade, step the engine, and read back the state or the child transforms. Parameters
 * are acted on during a step, at most one transition a frame, so the number of steps between a
 * change and its check matters. The shipped spinner controller is tested apart, in an engine of
 * its own with the real content folder.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/Animator.h"
#include "engine/scene/SceneLoader.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

// Receives the walk clip's footstep events.
class Feet : public Behaviour {
public:
  std::vector<std::string> steps;
  static void describe(Describe<Feet>& d) { d.SX_OP(Footstep); }
  void Footstep(std::string side) { steps.push_back(side); }
};

class AnimatorTest : public ::testing::Test {
protected:
  Engine engine{configFor("content")};
  GameObject* bot = engine.createObject("Bot");
  Transform* body = engine.createObject("Body", bot->transform())->transform();
  Transform* legL = engine.createObject("LegL", bot->transform())->transform();
  Animator* anim = nullptr;

  void SetUp() override {
    anim = bot->addComponent<Animator>();
    std::string err;
    anim->controller = AnimatorController::asset(engine, "robot", &err);
    ASSERT_TRUE(anim->controller) << err;
  }
  // The name of the state a layer is in. During a cross-fade this is still the state being left,
  // until the fade ends.
  std::string state(int layer = 0) { return anim->currentState(layer).name; }
};

TEST_F(AnimatorTest, StartsInTheDefaultStateWithDefaultParameters) {
  // A state answers to its bare name and to its name prefixed with the layer's.
  EXPECT_TRUE(anim->currentState().isName("Idle"));
  EXPECT_TRUE(anim->currentState().isName("Base Layer.Idle"));
  EXPECT_FALSE(anim->currentState().isName("Walk"));
  EXPECT_EQ(state(1), "Rest");
  EXPECT_EQ(anim->layerCount(), 2);
  EXPECT_EQ(anim->layerName(1), "Arms");
  EXPECT_EQ(anim->baseLayerClipCount(), 5);
  EXPECT_TRUE(anim->GetBool("Grounded"));
  EXPECT_EQ(anim->GetInteger("Mode"), 0);

  // Names the controller lacks, or of another type, change nothing.
  anim->SetFloat("Nope", 3);
  anim->SetFloat("Mode", 3);
  anim->SetTrigger("Speed");
  EXPECT_EQ(anim->GetFloat("Nope"), 0);
  EXPECT_EQ(anim->GetInteger("Mode"), 0);
  EXPECT_EQ(anim->GetFloat("Speed"), 0);
  EXPECT_EQ(engine.log().count("has no parameter \"Nope\""), 1) << "one warning a name";
  EXPECT_TRUE(engine.log().contains("has no parameter of that type \"Mode\""));
  engine.step(frame);
  EXPECT_EQ(state(), "Idle");
}

TEST_F(AnimatorTest, TransitionsFollowTheirConditions) {
  // The steps share one animator and run in order, so each starts in the state the last one left:
  // Idle is expected after "int not equal again" because Mode 2 had moved it to Dance.
  struct Step {
    const char* what;
    std::function<void(Animator&)> set;
    const char* expected;
  } steps[] = {
      {"float above the threshold", [](Animator& a) { a.SetFloat("Speed", 0.5f); }, "Walk"},
      {"float still above", [](Animator& a) { a.SetFloat("Speed", 0.2f); }, "Walk"},
      {"float below", [](Animator& a) { a.SetFloat("Speed", 0.0f); }, "Idle"},
      {"int not equal", [](Animator& a) { a.SetInteger("Mode", 3); }, "Idle"},
      {"int equal", [](Animator& a) { a.SetInteger("Mode", 2); }, "Dance"},
      {"int not equal again", [](Animator& a) { a.SetInteger("Mode", 0); }, "Idle"},
      {"bool on another layer", [](Animator& a) { a.SetBool("Waving", true); }, "Idle"},
  };
  for (const Step& s : steps) {
    s.set(*anim);
    engine.step(frame);
    EXPECT_EQ(state(), s.expected) << s.what;
  }
  // Waving moved the Arms layer from Rest to Wave while the base layer stayed in Idle.
  EXPECT_EQ(state(1), "Wave");
}

TEST_F(AnimatorTest, TriggersAnyStateAndExitTimes) {
  // Both Idle->Walk and Any->Jump hold; Any-state transitions are tried first.
  anim->SetFloat("Speed", 0.5f);
  anim->SetTrigger("Jump");
  // A trigger that is set reads as true through GetBool until a transition uses it.
  EXPECT_TRUE(anim->GetBool("Jump"));
  engine.step(frame);
  EXPECT_EQ(state(), "Jump");
  EXPECT_FALSE(anim->GetBool("Jump")) << "the transition consumed the trigger";
  engine.step(frame);
  EXPECT_EQ(state(), "Jump") << "the Any-state transition does not restart the state it is in";
  // The frame that enters a state leaves it at time 0, so after one more step just one frame of
  // the 0.5 s clip has passed.
  EXPECT_NEAR(anim->currentState().normalizedTime, frame / 0.5f, 1e-4f);

  // Jump -> Land at exit time 1 (the clip is 0.5 s).
  simulate(engine, 0.5 - 4 * frame);
  EXPECT_EQ(state(), "Jump");
  simulate(engine, 4 * frame);
  EXPECT_EQ(state(), "Land");

  // Land -> Idle needs exit time 0.5 and Grounded.
  anim->SetBool("Grounded", false);
  simulate(engine, 0.5);
  EXPECT_EQ(state(), "Land");
  EXPECT_GT(anim->currentState().normalizedTime, 0.5f);
  anim->SetBool("Grounded", true);
  // Speed is still 0.5, so Idle -> Walk already holds, but it has to wait for the next frame.
  engine.step(frame);
  EXPECT_EQ(state(), "Idle") << "one transition a frame";
  engine.step(frame);
  EXPECT_EQ(state(), "Walk");
}

TEST_F(AnimatorTest, PlayAndCrossFadeByName) {
  // Play changes the state at once, before any step; the pose reaches the transforms with the next
  // step.
  EXPECT_TRUE(anim->Play("Crouch"));
  EXPECT_EQ(state(), "Crouch");
  EXPECT_FALSE(anim->Play("Nowhere"));
  EXPECT_TRUE(engine.log().contains("no state \"Nowhere\""));
  EXPECT_EQ(state(), "Crouch");
  engine.step(frame);
  EXPECT_FLOAT_EQ(body->localPosition().y, 0.5f);

  // Idle holds Body at y 1, Crouch at 0.5: half way through a fade it stands at 0.75.
  EXPECT_TRUE(anim->CrossFade("Idle", 0.2f));
  EXPECT_TRUE(anim->isInTransition());
  EXPECT_EQ(anim->nextState().name, "Idle");
  simulate(engine, 0.1);
  EXPECT_EQ(state(), "Crouch");
  EXPECT_NEAR(body->localPosition().y, 0.75f, 1e-3f);
  simulate(engine, 0.15);
  EXPECT_FALSE(anim->isInTransition());
  EXPECT_EQ(state(), "Idle");
  EXPECT_FLOAT_EQ(body->localPosition().y, 1.0f);

  // By-name calls, as a button or message would make them.
  EXPECT_EQ(bot->sendMessage("Play", std::string("Dance")), 1);
  EXPECT_EQ(state(), "Dance");
}

TEST_F(AnimatorTest, ClipKeysMoveChildTransforms) {
  anim->SetFloat("Speed", 1);  // else Walk falls back to Idle
  anim->Play("Walk");
  simulate(engine, 0.25);  // half way from 0 to 30 degrees
  EXPECT_LT(Quaternion::Angle(legL->localRotation(), Quaternion::Euler(15, 0, 0)), 0.1f);
  simulate(engine, 0.25);
  EXPECT_LT(Quaternion::Angle(legL->localRotation(), Quaternion::Euler(30, 0, 0)), 0.1f);
  // Crouch does not animate the leg: it goes back to where it stood before any clip moved it.
  anim->Play("Crouch");
  engine.step(frame);
  EXPECT_LT(Quaternion::Angle(legL->localRotation(), Quaternion::identity()), 0.01f);
}

TEST_F(AnimatorTest, EventsCallOperationsByName) {
  Feet* feet = bot->addComponent<Feet>();
  anim->SetFloat("Speed", 1);
  anim->Play("Walk");
  // The event lies between 0.45 s and 0.55 s of the walk. The further 1.0 s ends at 1.55 s and
  // passes it once more, so a second "left" is due and no third.
  simulate(engine, 0.45);
  EXPECT_TRUE(feet->steps.empty());
  simulate(engine, 0.1);
  EXPECT_EQ(feet->steps, std::vector<std::string>{"left"});
  simulate(engine, 1.0);  // once per loop
  EXPECT_EQ(feet->steps, (std::vector<std::string>{"left", "left"}));
}

TEST(ShippedSpinner, TurnsItsObjectAndSettles) {
  EngineConfig cfg;
  cfg.content = STOMRAX_SOURCE_CONTENT;
  Engine game{cfg};
  GameObject* coin = game.createObject("Coin");
  auto* a = coin->addComponent<Animator>();
  std::string err;
  a->controller = AnimatorController::asset(game, "spinner", &err);
  ASSERT_TRUE(a->controller) << err;
  // Half a turn a second for 0.5 s makes 90 degrees. Once Spinning is off, Still has to bring the
  // coin back to its starting rotation.
  simulate(game, 0.5);  // a half turn a second
  EXPECT_LT(Quaternion::Angle(coin->transform()->localRotation(), Quaternion::Euler(0, 90, 0)), 0.5f);
  a->SetBool("Spinning", false);
  simulate(game, 0.5);
  EXPECT_EQ(a->currentState().name, "Still");
  EXPECT_LT(Quaternion::Angle(coin->transform()->localRotation(), Quaternion::identity()), 0.01f);
}

TEST_F(AnimatorTest, ControllerErrorsNameTheFileAndPath) {
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"bad_state", "animators/bad_state.json: layers[0].transitions[0].to: no state \"Run\" in layer \"Base Layer\""},
      {"bad_mode", "animators/bad_mode.json: layers[0].transitions[0].conditions[0].mode: Equals does not apply to the float parameter \"Speed\""},
      {"bad_key", "animators/bad_key.json: clips.walk.curves[0].keys[1]: key times must start at 0 or later and rise"},
      {"bad_clip", "animators/bad_clip.json: layers[0].states[0].clip: no clip \"idle\""},
      {"absent", "animators/absent.json: no such animator file"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a message left by an earlier one can not satisfy the
    // search.
    std::string err;
    EXPECT_FALSE(engine.loadAsset<AnimatorController>(c.name, &err));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(AnimatorTest, SceneEntriesNameTheirAssets) {
  Json doc = Json::parse(R"({"objects": [{"name": "Spinner", "components": [
      {"type": "Animator", "controller": "robot", "speed": 2, "updateMode": "UnscaledTime"}]}]})");
  auto roots = engine.loadObjects(doc, "inline.json");
  auto* loaded = roots.at(0)->getComponent<Animator>();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->controller.name, "robot");
  // Comparing the pointers shows that both animators use the same loaded controller, not equal
  // copies.
  EXPECT_EQ(loaded->controller.get(), anim->controller.get()) << "loaded once, shared";
  EXPECT_EQ(loaded->updateMode, AnimatorUpdateMode::UnscaledTime);

  Json bad = Json::parse(R"({"objects": [{"name": "X", "components": [{"type": "Animator", "controller": "absent"}]}]})");
  // The message joins the place in the scene document to the asset's own error. FAIL returns from
  // the test and does not throw, so the handler below sees real load errors only.
  try {
    engine.loadObjects(bad, "inline.json");
    FAIL() << "expected a load error";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("inline.json: objects[0].components[0].controller: animators/absent.json"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace sx::test
