// When a monster offers its skill: first 3.5 s after it starts, then every 4 s, with its cast
// effect for the cast time; never while frozen or while the whole scene is held.
#include <gtest/gtest.h>

#include "CombatHarness.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/skills/MonsterSkillC.h"

#include <nlohmann/json.hpp>

#include "game/combat/BulletStatusC.h"

namespace sx::test {
namespace {

struct Attempts {
  std::vector<double> starts;
  std::vector<double> effectSeen;
};

Attempts watch(Engine& e, MonsterSkillC* m, double seconds) {
  Attempts a;
  bool was = false;
  for (int i = 0; i < int(seconds / frame); ++i) {
    e.step(frame);
    if (m->onSkill && !was) a.starts.push_back(e.time().time());
    if (m->eff) a.effectSeen.push_back(e.time().time());
    was = m->onSkill;
  }
  return a;
}

TEST(MonsterSkill, OffersASkillAfterThreeAndAHalfSecondsThenEveryFour) {
  Engine engine;
  StatusC* ogre = character(engine, "Ogre", "Enemy", 500);
  GameObject* glow = engine.createObject("Glow");
  glow->setActive(false);
  auto* m = ogre->gameObject()->addComponent<MonsterSkillC>();
  m->skillSet[0].castEffect = glow;
  Attempts a = watch(engine, m, 12.5);
  ASSERT_EQ(a.starts.size(), 3u);
  const double expected[] = {3.5, 7.5, 11.5};
  // Each wait is checked once a frame, so every cycle may run a frame or two long.
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(a.starts[i], expected[i], 4 * frame * double(i + 1)) << "attempt " << i;
  // The effect is there for the cast time of each attempt only.
  ASSERT_FALSE(a.effectSeen.empty());
  EXPECT_NEAR(double(a.effectSeen.size()) * frame, 3 * 0.5, 4 * frame);
}

TEST(MonsterSkill, AFrozenMonsterOrAHeldSceneSkipsTheAttempt) {
  struct Case {
    bool frozen;
    bool freezeAll;
  } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frozen ? "frozen" : "freezeAll");
    Engine engine;
    StatusC* ogre = character(engine, "Ogre", "Enemy", 500);
    ogre->freeze = c.frozen;
    GlobalConditionC::freezeAll = c.freezeAll;
    auto* m = ogre->gameObject()->addComponent<MonsterSkillC>();
    Attempts a = watch(engine, m, 8);
    GlobalConditionC::freezeAll = false;
    EXPECT_TRUE(a.starts.empty());
  }
}

}  // namespace
}  // namespace sx::test

namespace sx::test {
namespace {

// The city's ogre, the creature beside it: within a few seconds the ogre slams the ground and
// the slam hurts the creature's side.
TEST(MonsterSkill, TheOgreSlamsTheGroundBesideTheCreature) {
  Engine engine(realContent());
  nlohmann::json doc = {{"objects",
                         {{{"name", "Ground"}, {"position", {0, -0.5, 0}}, {"components", {{{"type", "BoxCollider"}, {"size", {200, 1, 200}}}}}},
                          {{"name", "Rex"}, {"tag", "Player"}, {"position", {0, 0, 4}},
                           {"components", {{{"type", "StatusC"}, {"maxHealth", 100000}, {"health", 100000}},
                                           {{"type", "CapsuleCollider"}, {"center", {0, 1, 0}}, {"height", 2}}}}},
                          {{"prefab", "Level/Ogre"}, {"name", "Ogre"}, {"position", {0, 0, 0}}}}}};
  engine.loadObjects(doc, "slam.json");
  bool slammed = false;
  for (int i = 0; i < 60 * 12 && !slammed; ++i) {
    engine.step(frame);
    slammed = named(engine, "OgreQuake(Clone)") != nullptr;
  }
  ASSERT_TRUE(slammed);
  GameObject* slam = named(engine, "OgreQuake(Clone)");
  auto* volume = slam->getComponent<BulletStatusC>();
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->shooterTag, "Enemy");
  simulate(engine, 0.1);
  EXPECT_LT(engine.find("Rex")->getComponent<StatusC>()->health, 100000);
}

}  // namespace
}  // namespace sx::test
