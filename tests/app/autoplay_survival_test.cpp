// The automatic player keeping itself alive: low health with an armed enemy close means fire or
// a step back; bystanders, far enemies and a full health bar leave it to the quest.
#include <gtest/gtest.h>

#include "app/autoplay/Hands.h"
#include "app/autoplay/Sight.h"
#include "app/autoplay/Survival.h"
#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

namespace sx {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The whole text has to be two numbers around a slash with a maximum above zero: a trailing space
// or a stray letter refuses it. Whether an enemy is harmless is judged from its name alone,
// whatever number or letter follows the kind.
TEST(AutoplaySurvival, ReadsABarAndRefusesAnythingElse) {
  EXPECT_EQ(Survival::bar("640/1000"), (std::pair{640, 1000}));
  EXPECT_EQ(Survival::bar("0/100"), (std::pair{0, 100}));
  for (const char* bad : {"", "640", "640/", "/1000", "64x/1000", "640/0", "640/1000 "}) EXPECT_FALSE(Survival::bar(bad)) << bad;
  EXPECT_TRUE(Survival::harmless("Civilian3"));
  EXPECT_TRUE(Survival::harmless("CivilianB2"));
  EXPECT_TRUE(Survival::harmless("DogA1"));
  EXPECT_FALSE(Survival::harmless("Soldier2"));
  EXPECT_FALSE(Survival::harmless("Ogre"));
}

// Builds the few objects the goal looks at: a creature tagged Player and a canvas with
// Health/Value and Mana/Value texts. Tests set the creature's state by writing those texts, as no
// component here computes health or mana.
class AutoplaySurvivalOnScreen : public ::testing::Test {
protected:
  Engine engine;
  Hands hands;
  GameObject* creature = nullptr;
  Text* health = nullptr;
  Text* mana = nullptr;

  void SetUp() override {
    UISystem::of(engine);
    // What a goal puts into hands reaches the engine's input on the next step, so a test must step
    // once between act and reading a button.
    engine.addInputSource([this](Engine& e) { hands.apply(e); });
    creature = engine.createObject("Creature");
    creature->tag = "Player";
    GameObject* canvas = engine.createObject("MainCanvas");
    health = engine.createObject("Value", engine.createObject("Health", canvas->transform())->transform())->addComponent<Text>();
    mana = engine.createObject("Value", engine.createObject("Mana", canvas->transform())->transform())->addComponent<Text>();
  }
  // The tag makes it an enemy; the name decides whether it counts as armed or as a bystander.
  GameObject* enemy(const std::string& name, Vector3 at) {
    GameObject* go = engine.createObject(name);
    go->tag = "Enemy";
    go->transform()->setPosition(at);
    return go;
  }
};

TEST_F(AutoplaySurvivalOnScreen, FightsOrBacksOffOnlyWhenLowAndAnArmedEnemyIsClose) {
  struct Case {
    const char* what;
    const char* health;
    const char* mana;
    const char* enemy;
    Vector3 at;
    bool wanted;
    bool casts;
  };
  // Each row changes one thing against the low case that casts. With 300/1000 health an enemy at 8
  // units is close and one at 30 is not; 100 mana pays for a cast and 10 does not, which leaves
  // turning away. Zero health counts as dead, not as low.
  const Case cases[] = {
      {"healthy", "900/1000", "100/100", "Soldier1", {0, 0, 8}, false, false},
      {"low, enemy ahead, mana", "300/1000", "100/100", "Soldier1", {0, 0, 8}, true, true},
      {"low, no mana", "300/1000", "10/100", "Soldier1", {0, 0, 8}, true, false},
      {"low, enemy far", "300/1000", "100/100", "Soldier1", {0, 0, 30}, false, false},
      {"low, only a bystander", "300/1000", "100/100", "Civilian1", {0, 0, 4}, false, false},
      {"dead", "0/1000", "100/100", "Ogre", {0, 0, 5}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    health->text = c.health;
    mana->text = c.mana;
    GameObject* e = enemy(c.enemy, c.at);
    engine.step(kFrame);
    // A new goal for each case, since a goal remembers its bout and its rest and would carry them
    // into the next row.
    Survival goal{engine.random()};
    Sight sight(engine, creature);
    ASSERT_EQ(goal.wanted(sight), c.wanted);
    if (c.wanted) {
      goal.act(sight, hands);
      engine.step(kFrame);
      EXPECT_EQ(engine.input().getButtonDown("Fire2"), c.casts);
      if (!c.casts) {
        EXPECT_NE(hands.horizontal(), 0.0f) << "turns away from the enemy ahead";
      }
    }
    // Hands and engine serve all the rows, so the controls are let go and the enemy removed before
    // the next one begins.
    hands.relax();
    engine.destroy(e);
    engine.step(kFrame);
  }
}

// The first call of wanted starts the bout, and the later answers depend on the time since then as
// well as on health, so the same goal object must be asked throughout.
TEST_F(AutoplaySurvivalOnScreen, ABoutEndsAndTheQuestGetsItsTurn) {
  health->text = "300/1000";
  mana->text = "100/100";
  enemy("Soldier1", {0, 0, 8});
  engine.step(kFrame);
  Survival goal{engine.random()};
  ASSERT_TRUE(goal.wanted(Sight(engine, creature)));
  // Health back up during the bout: the bout still runs to its end.
  health->text = "900/1000";
  // Stops about 0.2 s before the bout ends; the 0.4 s stepped further down then lands about 0.2 s
  // after its end.
  for (double t = 0; t < Survival::kBout - 0.2; t += kFrame) engine.step(kFrame);
  EXPECT_TRUE(goal.wanted(Sight(engine, creature)));
  for (double t = 0; t < 0.4; t += kFrame) engine.step(kFrame);
  // Health is low again before the question, so a refusal can come only from the rest and not from
  // a healthy bar.
  health->text = "300/1000";
  EXPECT_FALSE(goal.wanted(Sight(engine, creature))) << "a rest follows every bout";
  // The rest is already about 0.2 s old here, so another full kRest of steps carries the clock
  // past its end.
  for (double t = 0; t < Survival::kRest; t += kFrame) engine.step(kFrame);
  EXPECT_TRUE(goal.wanted(Sight(engine, creature)));
}

}  // namespace
}  // namespace sx
