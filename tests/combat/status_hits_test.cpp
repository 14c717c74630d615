// What a hit does to a character: defences, the element table, refusals, guards and death.
#include <gtest/gtest.h>

#include <algorithm>

#include "CombatHarness.h"
#include "engine/camera/Camera.h"
#include "engine/gui/DrawList.h"
#include "engine/random/Random.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/DamagePopupC.h"
#include "game/play/GamePlay.h"
#include "game/play/QuestManager.h"

namespace sx::test {
namespace {

// Deals hits to characters and checks the text each call answers, the health left and what a death
// sets off. OnDamage and OnMagicDamage return the damage as a number or a word such as "Evaded",
// and health has to agree with that answer. Tests that count kills first make a QuestManager
// through emptyQuest; tests that need bodies or score popups load them from the real content.
// Timing matters around a death: the own components hear of it during the hit, while the body is
// checked one frame later.
TEST(StatusHits, DefenceAndTheElementTableShapeEveryHit) {
  struct Case {
    const char* why;
    bool magic;
    // The three defences are added up and taken from the amount: 50 - (5 + 3 + 2) = 40. When
    // nothing is left, as with 10 - 10 or 5 - 10, the hit still deals 1.
    int amount, base, total, buff;  // defence fields of the hit's kind
    // The table's value is a percentage applied after the defences: (50 - 10) * 200 / 100 = 80.
    // Fractions are cut off, so 3 * 150 / 100 gives 4, and a result of 0, from an immune element
    // or from 1 * 50 / 100, is raised to 1.
    int element, effective;
    int expected;
  };
  const Case cases[] = {
      {"plain", false, 50, 10, 0, 0, 0, 100, 40},
      {"all three defences", false, 50, 5, 3, 2, 0, 100, 40},
      {"amount equal to the defences", false, 10, 4, 3, 3, 0, 100, 1},
      {"amount below the defences", false, 5, 10, 0, 0, 0, 100, 1},
      {"immune element", false, 50, 0, 0, 0, 1, 0, 1},
      {"double damage element", false, 50, 10, 0, 0, 3, 200, 80},
      {"truncated", false, 13, 10, 0, 0, 2, 150, 4},
      {"product below 100", false, 2, 1, 0, 0, 4, 50, 1},
      {"magic", true, 50, 10, 0, 0, 0, 100, 40},
      {"magic with barrier", true, 50, 5, 3, 2, 1, 50, 20},
      {"magic element", true, 30, 0, 0, 0, 2, 300, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Engine engine;
    StatusC* s = character(engine, "Target", "Enemy", 1000);
    // The other kind's defences are huge: each call reads only its own.
    if (c.magic) {
      s->mdef = c.base, s->addMdef = c.total, s->buffMdef = c.buff, s->def = 1000;
    } else {
      s->def = c.base, s->addDef = c.total, s->buffDef = c.buff, s->mdef = 1000;
    }
    s->elementEffective[size_t(c.element)].effective = c.effective;
    std::string dealt = c.magic ? s->OnMagicDamage(c.amount, c.element) : s->OnDamage(c.amount, c.element);
    EXPECT_EQ(dealt, std::to_string(c.expected));
    EXPECT_EQ(s->health, 1000 - c.expected);
  }
}

TEST(StatusHits, AnElementOutsideTheTableHitsInFullAndAsksForSetup) {
  // The table's rows run from 0 to 4: 5 is the first index past its end, 9 lies further out and -1
  // lies before its start. With no percentage to apply, 50 - 10 stays 40.
  for (int element : {5, 9, -1}) {
    SCOPED_TRACE(element);
    Engine engine;
    StatusC* s = character(engine, "Target", "Enemy", 100);
    s->def = 10;
    EXPECT_EQ(s->OnDamage(50, element), "40");
    EXPECT_EQ(s->health, 60);
    // Stops the test here if nothing was logged, since back() on an empty list is undefined.
    ASSERT_FALSE(engine.log().lines().empty());
    // rfind with position 0 can match only at the very start, so this tests for a prefix; the rest
    // of the message is free to change.
    EXPECT_EQ(engine.log().lines().back().text.rfind("Please assign", 0), 0u) << engine.log().lines().back().text;
  }
}

TEST(StatusHits, RefusalsComeBeforeAnyDamage) {
  struct Case {
    const char* why;
    // The order of the checks is dead, then dodge, then immortal. The last row sets all three and
    // still gets "70", so death must be looked at first.
    bool dodge, immortal, dead;
    const char* answer;
  };
  const Case cases[] = {{"dodging", true, false, false, "Evaded"},
                        {"immortal", false, true, false, "Invulnerable"},
                        {"dodging beats immortal", true, true, false, "Evaded"},
                        {"already dead: the raw amount", true, true, true, "70"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Engine engine;
    StatusC* s = character(engine, "Target", "Enemy", 100);
    s->dodge = c.dodge, s->immortal = c.immortal, s->dead = c.dead;
    EXPECT_EQ(s->OnDamage(70, 0), c.answer);
    EXPECT_EQ(s->OnMagicDamage(70, 0), c.answer);
    EXPECT_EQ(s->health, 100);
  }
}

TEST(StatusHits, GuardRefusesWhenTheDrawIsAtMostTheChance) {
  for (int guard : {0, 1, 50, 99, 100}) {
    SCOPED_TRACE(guard);
    Engine engine;
    // Enough health for 300 hits of 5, 1500 at most, so the character never dies; a dead one would
    // answer with the raw amount and never "Guard".
    StatusC* s = character(engine, "Target", "Enemy", 1'000'000);
    s->hiddenStatus.autoGuard = guard;
    engine.random().setSeed(1234);
    // A second generator with the same seed foretells every draw. This holds only while a hit
    // takes exactly one number from the engine's generator; one more draw per hit would put the
    // two sequences out of step.
    Random same(1234);
    int guarded = 0;
    for (int i = 0; i < 300; ++i) {
      // A guard of 0 is off altogether, although a draw of 0 would be at most 0. A guard of 50
      // stops the draws 0 to 50, 51 in a hundred.
      bool expect = guard >= 1 && same.range(0, 100) <= guard;
      std::string r = s->OnDamage(5, 0);
      ASSERT_EQ(r == "Guard", expect) << "hit " << i;
      guarded += r == "Guard";
    }
    if (guard == 0) {
      EXPECT_EQ(guarded, 0);
    }
    if (guard >= 99) {
      EXPECT_EQ(guarded, 300) << "every draw from 0 to 99 is at most 99";
    }
  }
}

// A quest driver with nothing to play, so deaths have a quest to count for.
QuestManager* emptyQuest(Engine& engine, int questIndex) {
  auto* q = engine.createObject("QuestManager")->addComponent<QuestManager>();
  engine.step(frame);
  // Set after the first frame, so that nothing the manager does when it starts can overwrite it.
  q->currentQuest = questIndex;
  return q;
}

TEST(StatusHits, AHitToExactlyZeroKillsOnceAndLaterHitsChangeNothing) {
  Engine engine;
  QuestManager* q = emptyQuest(engine, 0);
  StatusC* s = character(engine, "Soldier", "Enemy", 30);
  s->def = 5;
  engine.step(frame);
  // 35 less a defence of 5 is 30, exactly the health left: reaching zero is enough to die.
  EXPECT_EQ(s->OnDamage(35, 0), "30");
  EXPECT_TRUE(s->dead);
  EXPECT_EQ(s->health, 0);
  // A dead character answers with the raw amount; its defence of 5 is no longer taken off.
  EXPECT_EQ(s->OnDamage(50, 0), "50");
  EXPECT_EQ(s->OnMagicDamage(60, 0), "60");
  EXPECT_EQ(s->health, 0);
  EXPECT_EQ(engine.log().count("enemy Dead"), 1);
  EXPECT_EQ(q->enemyDead, 1);
  // One kill scores at least 75 and the total stays below 150, so a kill scored twice could not
  // pass.
  EXPECT_GE(q->currentScore, 75);
  EXPECT_LT(q->currentScore, 150);
}

TEST(StatusHits, AMagicDeathSwitchesTheStatusOff) {
  Engine engine;
  StatusC* s = character(engine, "Soldier", "Untagged", 10);
  engine.step(frame);
  s->OnMagicDamage(100, 0);
  EXPECT_TRUE(s->dead);
  EXPECT_FALSE(s->enabled());
  // The same health and the same hit by the other call: a death by OnDamage leaves the component
  // enabled, a death by OnMagicDamage does not.
  StatusC* t = character(engine, "Soldier", "Untagged", 10);
  t->OnDamage(100, 0);
  EXPECT_TRUE(t->enabled());
}

TEST(StatusHits, EachQuestCountsOnlyTheKillsOfItsFilter) {
  struct Case {
    // Quests 13 and 15 count names that contain "Ogre", in that exact case, so "BigOgre2" and
    // "Ogre(Clone)" count and "ogre" does not. Quests 14 and 24 look for "Robo" in the same way.
    // Quest 27 wants the whole name to be "Heli". The other quests listed take the names they are
    // given.
    int quest;
    const char* name;
    bool counts;
  };
  const Case cases[] = {
      {13, "Ogre", true},       {13, "BigOgre2", true},  {15, "Ogre(Clone)", true}, {13, "Soldier", false},
      {15, "ogre", false},      {14, "Robo", true},      {24, "Robot3", true},      {14, "Ogre", false},
      {27, "Heli", true},       {27, "Heli2", false},    {27, "Helicopter", false}, {0, "Anything", true},
      {16, "Heli2", true},      {26, "Robo", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.quest) + " " + c.name);
    EXPECT_EQ(killCountsForQuest(c.quest, c.name), c.counts);
  }
  // Through real deaths: both score, one counts.
  Engine engine;
  QuestManager* q = emptyQuest(engine, 27);
  StatusC* heli = character(engine, "Heli", "Enemy", 10);
  StatusC* heli2 = character(engine, "Heli2", "Enemy", 10);
  engine.step(frame);
  heli->OnDamage(100, 0);
  int afterOne = q->currentScore;
  heli2->OnDamage(100, 0);
  EXPECT_EQ(q->enemyDead, 1);
  EXPECT_GT(q->currentScore, afterOne);
}

// Counts the death messages that reach a component on the dying character's own object.
class Mourner : public Behaviour {
public:
  int calls = 0;
  // Publishes OnDied under its name; the text in sendMsgWhenDead has to match it for the message
  // to arrive.
  static void describe(Describe<Mourner>& d) { d.SX_OP(OnDied); }
  void OnDied() { ++calls; }
};
SX_COMPONENT(Mourner);

TEST(StatusHits, DeathLeavesTheBodyTellsTheOwnComponentsAndShowsTheScore) {
  Engine engine(realContent());
  QuestManager* q = emptyQuest(engine, 0);
  auto* gameplay = engine.createObject("Rex")->addComponent<GamePlay>();
  gameplay->PopUpsPrefab = engine.loadPrefab("Level/ScorePopup");
  ASSERT_TRUE(gameplay->PopUpsPrefab);
  StatusC* s = character(engine, "Soldier", "Enemy", 10);
  s->transform()->setPosition({3, 0, 4});
  s->deathBody = engine.loadPrefab("Level/SoldierBody");
  s->sendMsgWhenDead = "OnDied";
  auto* mourner = s->gameObject()->addComponent<Mourner>();
  // The Ref turns false once the object is destroyed, which a plain pointer could not show.
  Ref<GameObject> soldier = s->gameObject();
  engine.step(frame);
  s->OnDamage(100, 0);
  // Read before the next step, because the mourner goes together with the soldier and its pointer
  // is dead afterwards.
  EXPECT_EQ(mourner->calls, 1);
  engine.step(frame);
  EXPECT_FALSE(soldier) << "replaced by its body";
  GameObject* body = engine.find("SoldierBody(Clone)");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->transform()->position(), Vector3(3, 0, 4));
  auto popups = engine.findObjectsOfType<DamagePopupC>();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0]->damage, "100");
  EXPECT_EQ(q->enemyDead, 1);

  // Without a body, or untagged, the character stays and the log says why.
  StatusC* bare = character(engine, "Crate", "Enemy", 10);
  StatusC* untagged = character(engine, "Ghost", "Untagged", 10);
  untagged->deathBody = engine.loadPrefab("Level/SoldierBody");
  engine.step(frame);
  bare->OnDamage(100, 0);
  untagged->OnDamage(100, 0);
  engine.step(frame);
  EXPECT_NE(engine.find("Crate"), nullptr);
  EXPECT_NE(engine.find("Ghost"), nullptr);
  EXPECT_EQ(engine.log().count("no death body"), 2);
}

// Corpses come from copies made with their characters: each death must leave a body of its own,
// where and as the character fell, drawn as a fresh copy of the same template would be.
TEST(StatusHits, EveryDeathLeavesItsOwnBodyAsAFreshCopyWouldBe) {
  Engine engine(realContent());
  emptyQuest(engine, 0);
  GameObject* corpse = engine.loadPrefab("Level/SoldierBody");
  ASSERT_TRUE(corpse);
  struct Case {
    Vector3 at;
    float turn;
    bool bodyGivenLate;  // set after its first frame: no copy was made ahead for it
  };
  // The places lie far apart and the turns differ, so a body can be matched to its soldier and a
  // wrong turn shows.
  const Case cases[] = {{{3, 0, 4}, 0, false}, {{-6, 0, 2}, 90, false}, {{10, 0, -5}, 200, true}};
  std::vector<StatusC*> soldiers;
  for (const Case& c : cases) {
    StatusC* s = character(engine, "Soldier", "Enemy", 10);
    s->transform()->setPositionAndRotation(c.at, Quaternion::Euler(0, c.turn, 0));
    if (!c.bodyGivenLate) s->deathBody = corpse;
    soldiers.push_back(s);
  }
  engine.step(frame);
  EXPECT_EQ(engine.pooledCount(*corpse), 2u) << "one body waits for each soldier that has one";
  for (size_t i = 0; i < soldiers.size(); ++i)
    if (cases[i].bodyGivenLate) soldiers[i]->deathBody = corpse;
  // All three fall within one frame with only two bodies waiting, so the third has to be made on
  // the spot.
  for (StatusC* s : soldiers) s->OnDamage(100, 0);
  engine.step(frame);
  EXPECT_EQ(engine.pooledCount(*corpse), 2u) << "the late one found none waiting: its own, and a spare for each out";

  std::vector<GameObject*> bodies;
  for (GameObject* r : engine.rootObjects())
    if (r->name == "SoldierBody(Clone)") bodies.push_back(r);
  // Waiting spares must not show up among the root objects, or there would be more bodies than
  // deaths.
  ASSERT_EQ(bodies.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    // Matched by place, since nothing promises that the roots are listed in the order of the
    // deaths.
    auto it = std::find_if(bodies.begin(), bodies.end(),
                           [&](GameObject* b) { return Vector3::Distance(b->transform()->position(), c.at) < 1e-4f; });
    ASSERT_NE(it, bodies.end()) << "a body where the soldier fell";
    GameObject* body = *it;
    GameObject* fresh = engine.instantiate(*corpse, c.at, Quaternion::Euler(0, c.turn, 0));
    // Gives the fresh copy a frame of its own before its drawing is compared with the body's.
    engine.step(frame);
    ASSERT_EQ(body->transform()->childCount(), fresh->transform()->childCount());
    auto* drawn = body->getComponentInChildren<MeshRenderer>();
    auto* expected = fresh->getComponentInChildren<MeshRenderer>();
    ASSERT_TRUE(drawn && expected);
    EXPECT_TRUE(drawn->isActiveAndEnabled());
    EXPECT_EQ(drawn->model.name, expected->model.name);
    EXPECT_EQ(drawn->color, expected->color);
    MeshRenderer::Drawn a = drawn->drawn(), b = expected->drawn();
    ASSERT_TRUE(a.mesh && b.mesh);
    // The bounds also catch a body at the wrong place or turn, which the model name and the colour
    // would not.
    EXPECT_LT(Vector3::Distance(a.bounds.min, b.bounds.min), 1e-3f);
    EXPECT_LT(Vector3::Distance(a.bounds.max, b.bounds.max), 1e-3f);
    engine.destroy(fresh);
  }
}

TEST(StatusHits, ExperienceOnlyAccumulates) {
  Engine engine(realContent());
  auto* gameplay = engine.createObject("Rex")->addComponent<GamePlay>();
  gameplay->PopUpsPrefab = engine.loadPrefab("Level/ScorePopup");
  StatusC* s = character(engine, "Rex", "Player", 100);
  engine.step(frame);
  for (int i = 0; i < 7; ++i) s->gainEXP(20);
  EXPECT_EQ(s->exp, 140);
  EXPECT_EQ(s->level, 1) << "past maxExp, no level is gained";
  auto popups = engine.findObjectsOfType<DamagePopupC>();
  // No step runs between the gains, so no popup has time to go and there is one for each.
  ASSERT_EQ(popups.size(), 7u);
  EXPECT_EQ(popups[0]->damage, "20");
}

TEST(StatusHits, ThePopupRisesThreePixelsEveryHundredthOfASecondAndGoes) {
  Engine engine(realContent());
  GameObject* cam = engine.createObject("Main Camera");
  cam->tag = "MainCamera";
  cam->addComponent<Camera>();
  GameObject* popup = engine.instantiate(*engine.loadPrefab("Level/ScorePopup"), Vector3(0, 0, 10), Quaternion());
  auto* label = popup->getComponent<DamagePopupC>();
  label->damage = "120";
  Ref<GameObject> alive = popup;
  engine.step(frame);
  const DrawCommand* first = engine.gui().findText("120");
  ASSERT_NE(first, nullptr);
  // Copied out now, because the draw list that first points into changes with later frames.
  float y0 = first->rect.y;
  simulate(engine, 0.3);
  // The glide starts at 50, and 0.3 s holds 30 rises of 3 pixels, so about 140 is expected; the
  // slack of 6 is two rises.
  EXPECT_NEAR(label->glide, 50 + 90, 6);
  ASSERT_NE(engine.gui().findText("120"), nullptr);
  EXPECT_LT(engine.gui().findText("120")->rect.y, y0 - 80) << "drawn higher up the screen";
  // 0.3 and 0.25 s together pass the half second the popup lives.
  simulate(engine, 0.25);
  EXPECT_FALSE(alive) << "gone after its half second";
}

}  // namespace
}  // namespace sx::test
