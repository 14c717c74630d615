// The automatic player's pieces: what counts for an objective, reading the score goal, steering
// round what stands in the way, quick presses, and the screens it presses its way through.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/autoplay/Hands.h"
#include "app/autoplay/KillGoal.h"
#include "app/autoplay/LevelScreens.h"
#include "app/autoplay/ScoreGoal.h"
#include "app/autoplay/Sight.h"
#include "app/autoplay/Steering.h"
#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"

namespace sx {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The one name fills both leading fields of Seen. By default the thing faces +z, which puts +x on
// its right.
Seen at(std::string name, Vector3 p, Vector3 forward = {0, 0, 1}) { return {name, name, p, forward}; }

TEST(AutoplayGoals, KindsOfCharactersByName) {
  struct Case {
    const char* name;
    const char* kind;
  };
  // Clone suffix, number and the space before either are dropped: "Soldier12(Clone)" loses both
  // endings, and "42" is all number, so an empty kind remains.
  const Case cases[] = {{"Soldier3", "Soldier"}, {"Soldier (Clone)", "Soldier"}, {"Soldier12(Clone)", "Soldier"},
                        {"Captain", "Captain"}, {"Robo 2", "Robo"}, {"42", ""}};
  for (const Case& c : cases) EXPECT_EQ(KillGoal::kindOf(c.name), c.kind) << c.name;
}

TEST(AutoplayGoals, TheObjectiveNamesWhatCounts) {
  std::vector<Seen> enemies = {at("Soldier1", {}), at("Ogre", {}), at("Soldier2", {}), at("Robo3", {})};
  struct Case {
    const char* objective;
    std::vector<std::string> counted;
  };
  // Case and a plural "s" do not matter: "robos" finds Robo3. The number word sets no limit, and
  // matches keep the order of `enemies`, since the vectors are compared element by element.
  const Case cases[] = {
      {"Take down the Ogre.", {"Ogre"}},
      {"Wreck the two robos and score 150.", {"Robo3"}},
      {"SMASH THE SOLDIERS", {"Soldier1", "Soldier2"}},
      {"Clear the square.", {"Soldier1", "Ogre", "Soldier2", "Robo3"}},  // names none: all count
      {"", {"Soldier1", "Ogre", "Soldier2", "Robo3"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const Seen& s : KillGoal::counting(enemies, c.objective)) got.push_back(s.name);
    EXPECT_EQ(got, c.counted) << c.objective;
  }
}

TEST(AutoplayGoals, ScorePanelText) {
  struct Case {
    const char* text;
    bool read;
    long long score, goal;
  };
  // The dash needs its spaces and a number on both sides. A score past the goal is read as it
  // stands, while the 20-digit one exceeds a long long (19 digits at most) and must give no
  // result.
  const Case cases[] = {{"120 - 500", true, 120, 500}, {"0 - 0", true, 0, 0}, {"620 - 500", true, 620, 500},
                        {"120-500", false, 0, 0},      {"abc - 500", false, 0, 0}, {"", false, 0, 0},
                        {"120 - ", false, 0, 0},       {"99999999999999999999 - 1", false, 0, 0}};
  for (const Case& c : cases) {
    auto g = ScoreGoal::readGoal(c.text);
    ASSERT_EQ(g.has_value(), c.read) << c.text;
    if (g) {
      EXPECT_EQ(*g, std::make_pair(c.score, c.goal)) << c.text;
    }
  }
}

TEST(AutoplaySteering, HeadingErrorIsSignedDegreesToTheRight) {
  Seen me = at("Rex", {0, 0, 0}, {0, 0, 1});
  struct Case {
    Vector3 target;
    float error;
  };
  // From the origin facing +z, {10, 0, 10} is as far right as ahead, hence 45. The last target is
  // straight behind, and its height of 5 must not change the angle.
  const Case cases[] = {{{0, 0, 10}, 0}, {{10, 0, 10}, 45}, {{-10, 0, 0}, -90}, {{0, 5, -10}, 180}};
  // Only sizes are compared here, because straight behind may come out as 180 or -180; the two
  // checks after the loop settle the sign.
  for (const Case& c : cases) EXPECT_NEAR(std::fabs(Steering::headingError(me, c.target)), std::fabs(c.error), 1e-3f);
  EXPECT_GT(Steering::headingError(me, {10, 0, 10}), 0);
  EXPECT_LT(Steering::headingError(me, {-10, 0, 0}), 0);
}

TEST(AutoplaySteering, TheWayBendsRoundACarInTheWayAndOnlyThen) {
  Seen me = at("Rex", {0, 0, 0});
  Vector3 target{0, 0, 30};
  std::vector<Seen> none;
  Vector3 straight = Steering::wayPoint(me, target, none, none);
  EXPECT_NEAR(straight.x, 0, 1e-4f);
  // A car just ahead and a little to the left: the way goes right of it.
  Vector3 bent = Steering::wayPoint(me, target, {at("car", {-1, 0, 4})}, none);
  EXPECT_GT(bent.x, 1);
  // The same car behind, or beyond the target, changes nothing.
  EXPECT_NEAR(Steering::wayPoint(me, target, {at("car", {-1, 0, -4})}, none).x, 0, 1e-4f);
  // The target is 3 ahead and the car 6 ahead, so the walk ends before reaching it.
  EXPECT_NEAR(Steering::wayPoint(me, {0, 0, 3}, {at("car", {-1, 0, 6})}, none).x, 0, 1e-4f);
  // A building gives more room than a car at the same place.
  Vector3 far{-7, 0, 8};
  // At 7 to the left and 8 ahead, a car leaves the straight path alone, while a building there
  // pushes it more than 0.5 to the right.
  EXPECT_NEAR(Steering::wayPoint(me, target, {at("car", far)}, none).x, 0, 1e-4f);
  EXPECT_GT(Steering::wayPoint(me, target, none, {at("house", far)}).x, 0.5f);
}

// The input source runs inside engine.step(), so what a test asks of `hands` beforehand reaches
// Input during the next step.
class AutoplayOnScreen : public ::testing::Test {
protected:
  Engine engine;
  Hands hands;
  void SetUp() override {
    UISystem::of(engine);
    engine.addInputSource([this](Engine& e) { hands.apply(e); });
  }
};

TEST_F(AutoplayOnScreen, AQuickPressIsDownForOneFrame) {
  hands.tapKey(KeyCode::X);
  // The stick is limited to full tilt: 2 arrives as 1, while -0.5 passes unchanged.
  hands.stick(2, -0.5f);
  engine.step(kFrame);
  EXPECT_TRUE(engine.input().getKeyDown(KeyCode::X));
  EXPECT_FLOAT_EQ(engine.input().getAxis("Horizontal"), 1);
  EXPECT_FLOAT_EQ(engine.input().getAxis("Vertical"), -0.5f);
  engine.step(kFrame);
  // Nothing asked for the release; the tap ends by itself on the second step, which is also the
  // frame that reports the key as up.
  EXPECT_FALSE(engine.input().getKey(KeyCode::X));
  EXPECT_TRUE(engine.input().getKeyUp(KeyCode::X));
  EXPECT_FLOAT_EQ(engine.input().getAxis("Vertical"), -0.5f);  // the stick stays where it is held
}

TEST_F(AutoplayOnScreen, ButtonsArePressedByTheirWordsAfterAMoment) {
  // Two buttons: one that starts, one that cannot be used.
  nlohmann::json doc = {{"objects",
                         {{{"name", "Canvas"},
                           {"components", {{{"type", "Canvas"}}}},
                           {"children",
                            {{{"prefab", "UI/Button"}, {"name", "Go"}, {"set", {{"Label/Text.text", "Start"}, {"Button.onClick", {{{"target", "Flag"}, {"call", "GameObject.SetActive"}, {"arg", false}}}}}}},
                             {{"prefab", "UI/Button"}, {"name", "Dead"}, {"set", {{"Label/Text.text", "Next"}, {"Button.interactable", false}}}}}}},
                          {{"name", "Flag"}}}}};
  EngineConfig c;
  c.content = STOMRAX_SOURCE_CONTENT;
  Engine e(c);
  UISystem::of(e);
  Hands h;
  LevelScreens screens;
  // The order matters: a fresh Sight shows this frame's buttons, act() decides on a press, and
  // apply() then delivers it in the same frame.
  e.addInputSource([&](Engine& en) {
    Sight sight(en, nullptr);
    screens.act(sight, h);
    h.apply(en);
  });
  e.loadObjects(doc, "screens.json");
  {
    Sight sight(e, nullptr);
    ASSERT_EQ(sight.buttons().size(), 1u);  // the unusable one is not offered
    EXPECT_EQ(sight.button("Start")->path, "Canvas/Go");
    EXPECT_EQ(sight.button("Next"), nullptr);
  }
  // The delay comes from the rule table, so the test follows a change to it. With no rule for
  // "Start" it would stay 0, and the assertion stops the test there.
  double wait = 0;
  for (const auto& r : LevelScreens::rules())
    if (std::string(r.label) == "Start") wait = r.after;
  ASSERT_GT(wait, 0);
  int frames = 0;
  std::string pressed;
  // Pressing Start deactivates Flag, after which find() no longer returns it and the loop ends.
  // The cap of 600 frames, 10 seconds of game time, keeps a press that never comes from hanging
  // the test.
  while (e.find("Flag") && frames < 600) {
    e.step(kFrame);
    ++frames;
    // pressed() is empty again on the frame after a press, so the last label seen is kept for the
    // check below.
    if (!screens.pressed().empty()) pressed = screens.pressed();
  }
  EXPECT_FALSE(e.find("Flag"));
  EXPECT_NEAR(frames * kFrame, wait, 2 * kFrame);  // not before a person would
  EXPECT_EQ(pressed, "Start");
  // Start switched off only Flag, so its own button is still showing and could be pressed again on
  // this step.
  e.step(kFrame);
  EXPECT_EQ(screens.pressed(), "") << "one press per showing";
}

}  // namespace
}  // namespace sx
