// The creature's body in the street: props it walks into are knocked forward (once), sound off
// and break; food is eaten only in the first quest; the objective tray's toggle slides it and
// swaps its picture after the slide.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/combat/StatusC.h"
#include "game/play/GamePlay.h"
#include "game/play/QuestManager.h"
#include "game/world/props/Props.h"

namespace sx::test {
namespace {

// Steps an engine at a fixed frame length and checks what the creature's body sets off in a small
// street: pushed and broken props, sounds, score, healing and eaten food. The Street fixture
// builds the scene, stores the quest first when one is given, and feeds its vertical field to the
// input on each frame, so a test walks the creature by setting that field and simulating. The tray
// test uses the same fixture but presses a button, and the display model runs in a bare engine.
// Outcomes are read from components, from the driver's score and from the recorded sound plays.
constexpr float kFrame = 1.0f / 60.0f;

// A street with the creature at the origin facing +z, a sound manager and a quest driver.
struct Street {
  std::unique_ptr<Engine> engine;
  // Forward input from 0 to 1, read again by the input source on each step, so a change takes
  // effect from the next frame.
  float vertical = 0;
  // Owned by the engine and valid only as long as it lives.
  QuestManager* quest = nullptr;

  explicit Street(const nlohmann::json& extra, std::optional<int> storedQuest = std::nullopt) {
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    engine = std::make_unique<Engine>(c);
    // Written before any object is loaded. Without a value the key stays absent, which is a
    // different case from a stored 0.
    if (storedQuest) engine->prefs().setInt("currentQuest", *storedQuest);
    // The callback keeps a pointer to this Street, so the object must not be moved or copied after
    // construction.
    engine->addInputSource([this](Engine& e) { e.input().setAxis("Vertical", vertical); });
    nlohmann::json doc = {
        {"objects",
         {{{"name", "Ground"}, {"position", {0, -0.5, 0}}, {"static", true}, {"components", {{{"type", "BoxCollider"}, {"size", {200, 1, 200}}}}}},
          {{"prefab", "Player/CameraRig"}, {"name", "Main Camera"}},
          {{"prefab", "Player/Creature"}, {"name", "Player"}, {"components", {{{"type", "AttackTriggerC"}, {"Maincam", "Main Camera"}}}}},
          {{"name", "Sounds"},
           {"components", {{{"type", "AudioSource"}, {"playOnAwake", false}}, {{"type", "SoundManager"}, {"WoodSound", {"wood_knock"}}}}}}}}};
    for (const auto& e : extra) doc["objects"].push_back(e);
    engine->loadObjects(doc, "street.json");
    // The driver is created bare, without quest lists, because these tests only need it to hold
    // the score and the current quest.
    quest = engine->createObject("Quest")->addComponent<QuestManager>();
    engine->step(kFrame);
  }
  void simulate(double seconds) {
    // Rounds to the nearest whole frame. Adding 0.5 keeps 0.3 s at 18 frames even if the division
    // comes out slightly below 18.
    for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) engine->step(kFrame);
  }
  GameObject* find(const std::string& path) const { return engine->find(path); }
  StatusC* player() const { return find("Player")->getComponent<StatusC>(); }
  int woodPlays() const {
    int n = 0;
    // Counts over the whole life of the engine, so a test interested in one event has to compare
    // the count before and after it.
    for (const auto& p : AudioSystem::of(*engine).recording()->plays) n += p.clip == "wood_knock";
    return n;
  }
};

nlohmann::json bench(const std::string& name, float x, float z, nlohmann::json set = nlohmann::json::object()) {
  // These two values replace any the caller put in the set. With no tolerance a break is worth
  // exactly 10, which lets a test work out the score from the number of contacts.
  set["PropsDestroyer.gainTolerance"] = 0;
  set["PropsDestroyer.Gain"] = 10;
  return {{"prefab", "Level/Bench"}, {"name", name}, {"position", {x, 0, z}}, {"set", set}};
}

TEST(BodyTrigger, AKinematicPropFliesForwardADynamicOneIsNotPushedBothSoundAndBreak) {
  struct Case {
    const char* what;
    bool kinematic;
    float leastAhead, mostAhead;  // metres the bench ends up beyond where it stood
  };
  // A launched bench must end at least 3 m further on. A dynamic one may be nudged by the
  // creature's body, but by no more than 1.5 m.
  const Case cases[] = {{"kinematic", true, 3, 1000}, {"dynamic", false, -1, 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json set = {{"Rigidbody.isKinematic", c.kinematic}, {"Rigidbody.useGravity", !c.kinematic}};
    Street s(nlohmann::json::array({bench("bench", 0, 6, set)}));
    s.simulate(0.3);
    // Score and health are set after the scene has settled, so what happened during those 0.3 s
    // does not count.
    s.quest->currentScore = 0;
    s.player()->health = 500;
    s.vertical = 1;
    s.simulate(1.2);
    s.vertical = 0;
    // The creature has stopped, and the bench gets half a second to fly on before it is measured.
    s.simulate(0.5);
    GameObject* b = s.find("bench");
    ASSERT_TRUE(b);
    float ahead = b->transform()->position().z - 6;
    EXPECT_GE(ahead, c.leastAhead);
    EXPECT_LE(ahead, c.mostAhead);
    EXPECT_FALSE(b->getComponent<Rigidbody>()->isKinematic);
    // Every contact plays the bench's sound and breaks it once more.
    ASSERT_GE(s.woodPlays(), 1);
    // The number of contacts is not fixed, so the score is tied to the sound count: three plays
    // must have earned 30.
    EXPECT_EQ(s.quest->currentScore, 10 * s.woodPlays());
    EXPECT_GT(s.player()->health, 500);
  }
}

TEST(BodyTrigger, APropKeptForAttacksOnlySoundsAndOneWithoutABodyIsLeftAlone) {
  // The sign has a collider but no Rigidbody, and stands 30 m to the side where the walk cannot
  // touch it.
  Street s({bench("sturdy bench", 0, 6, {{"PropsDestroyer.destroyWithAttack", true}}),
            {{"name", "bench sign"}, {"tag", "Props"}, {"position", {30, 0.5, 0}},
             {"components", {{{"type", "BoxCollider"}}, {{"type", "PropsDestroyer"}, {"popUp", "bench sign"}, {"Gain", 10}}}}}});
  s.simulate(0.3);
  s.quest->currentScore = 0;
  s.player()->health = 500;
  s.vertical = 1;
  s.simulate(1.2);
  EXPECT_GE(s.woodPlays(), 1);
  EXPECT_EQ(s.quest->currentScore, 0);
  EXPECT_EQ(s.player()->health, 500);

  // No body: no push, no sound, no break, whoever reports the touch.
  int plays = s.woodPlays();
  // The handler is called directly, since the creature never reaches the sign. The sound count
  // taken just before excludes the plays from the bench.
  s.find("Player")->getComponent<GamePlay>()->OnTriggerEnter(*s.find("bench sign")->getComponent<Collider>());
  EXPECT_EQ(s.woodPlays(), plays);
  EXPECT_EQ(s.quest->currentScore, 0);
}

TEST(FoodScript, TheCreatureEatsOnlyDuringTheFirstQuest) {
  struct Case {
    std::optional<int> stored;
    bool eats;
  };
  const Case cases[] = {{std::nullopt, true}, {0, true}, {1, false}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? "currentQuest " + std::to_string(*c.stored) : "nothing stored");
    Street s({{{"name", "meat"}, {"position", {0, 0, 8}},
               {"components",
                {{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 1}},
                 {{"type", "Animation"}, {"clips", "food"}, {"playAutomatically", false}},
                 {{"type", "FoodScript"}}}}}},
             c.stored);
    auto* eat = s.find("meat")->getComponent<Animation>();
    // The scene names no animation for the food script, so it must have found the one on its own
    // object.
    ASSERT_EQ(s.find("meat")->getComponent<FoodScript>()->Eat.get(), eat);
    s.simulate(0.3);
    EXPECT_FALSE(eat->IsPlaying(FoodScript::kEatClip));
    s.vertical = 1;
    bool played = false;
    // Looks after every frame, for up to 90 frames or 1.5 s, and stops at the first sight of the
    // clip. A single look at the end could miss a clip that had already finished.
    for (int i = 0; i < 90 && !played; ++i) {
      s.simulate(kFrame);
      played = eat->IsPlaying(FoodScript::kEatClip);
    }
    EXPECT_EQ(played, c.eats);
  }
}

TEST(ObjectiveTray, TwoQuickPressesSlideOutAndBackAndEndOnTheFirstPicture) {
  Street s(nlohmann::json::parse(R"([
    {"name": "Tray", "components": [{"type": "Animator", "controller": "quest_tray"},
                                    {"type": "questOpenClose", "questTray": ["arrow", "star"], "openCloseBtn": "Canvas/Toggle"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Toggle", "rect": {"anchor": "TopLeft", "pos": [40, -40], "size": [60, 60]},
       "components": [{"type": "Image", "sprite": "arrow"},
                      {"type": "Button", "onClick": [{"target": "Tray", "call": "questOpenClose.OpenClose"}]}]}]}])"));
  auto* tray = s.find("Tray")->getComponent<questOpenClose>();
  auto* animator = s.find("Tray")->getComponent<Animator>();
  auto* button = s.find("Canvas/Toggle")->getComponent<Button>();
  // Reads the picture anew on each call, because the component replaces it while the test runs.
  auto sprite = [&] { return s.find("Canvas/Toggle")->getComponent<Image>()->sprite; };
  ASSERT_TRUE(tray->isOpen);
  ASSERT_EQ(tray->anim.get(), animator);

  // Goes through the button's onClick entry, so the link from the scene to OpenClose is tested as
  // well.
  ASSERT_TRUE(button->press());
  EXPECT_FALSE(tray->isOpen);
  EXPECT_TRUE(animator->currentState().isName("QuestSlide"));
  s.simulate(0.5);
  // Comes while the first press is still waiting to change the picture, so two waits now overlap.
  ASSERT_TRUE(button->press());
  EXPECT_TRUE(tray->isOpen);
  EXPECT_TRUE(animator->currentState().isName("QuestSlideR"));

  s.simulate(0.85);  // 1.35 s after the first press
  EXPECT_EQ(sprite(), "arrow");
  s.simulate(0.3);  // the first press's wait is over: the tray-in picture
  // The tray is open again by now, yet the picture for the closed tray appears. The wait therefore
  // uses the state chosen at its own press, and the second press does not cancel it.
  EXPECT_EQ(sprite(), "star");
  s.simulate(0.5);  // 1.65 s after the second: back to the tray-out picture
  EXPECT_EQ(sprite(), "arrow");
  // Both waits have ended, so the picture must not change any more.
  s.simulate(2);
  EXPECT_EQ(sprite(), "arrow");
}

}  // namespace
}  // namespace sx::test

namespace sx::test {
namespace {

TEST(DisplayModel, StaysInItsStandWhateverElseAsksAndKeepsPlayingIt) {
  EngineConfig c;
  c.content = STOMRAX_SOURCE_CONTENT;
  Engine engine(c);
  engine.loadObjects(nlohmann::json::parse(R"({"objects": [{"name": "Rex", "components": [
      {"type": "Animator", "controller": "display_rex"}, {"type": "playAnimation"}]}]})"),
                     "display.json");
  auto* animator = engine.find("Rex")->getComponent<Animator>();
  for (int i = 0; i < 30; ++i) engine.step(kFrame);
  EXPECT_TRUE(animator->currentState().isName(playAnimation::kState));
  float before = animator->currentState().normalizedTime;
  // A state started afresh on each frame would stay near zero, whereas half a second of play has
  // to pass a tenth of the clip.
  EXPECT_GT(before, 0.1f) << "the stand runs on rather than restarting every frame";
  // Forces another state from outside; a single frame must be enough for the component to return
  // to its own.
  animator->Play("Rex|Roar");
  engine.step(kFrame);
  EXPECT_TRUE(animator->currentState().isName(playAnimation::kState));
}

}  // namespace
}  // namespace sx::test
