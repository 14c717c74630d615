// Timed status effects and buffs, healing and the level-up routine.
#include <gtest/gtest.h>

#include "CombatHarness.h"
#include "game/combat/DamagePopupC.h"
#include "game/combat/GlobalConditionC.h"
#include "game/play/GamePlay.h"

namespace sx::test {
namespace {

TEST(StatusEffects, PoisonTakesTwoPercentATickButNeverTheLastPoint) {
  struct Case {
    int maxHealth, health, ticks, after;
  };
  // A tick takes 2 percent of the maximum, not of current health: with 100 it takes 2, so three
  // ticks bring 50 to 44, and with 1000 one tick takes 20. From 2 the loss stops at 1. With a
  // maximum of 40 the 2 percent is 0.8, which truncates to 0, so health stays at 30.
  const Case cases[] = {{100, 50, 3, 44}, {100, 2, 3, 1}, {100, 1, 2, 1}, {40, 30, 2, 30}, {1000, 500, 1, 480}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxHealth) + "/" + std::to_string(c.health));
    Engine engine;
    StatusC* s = character(engine, "Target", "Enemy", c.maxHealth);
    s->health = c.health;
    GameObject* fx = engine.createObject("PoisonFx");
    s->poisonEffect = fx;
    s->ApplyAbnormalStat(0, float(c.ticks) + 0.9f);  // the tick count is the duration rounded down
    EXPECT_TRUE(s->poison);
    EXPECT_EQ(childrenNamed(*s->gameObject(), "PoisonFx(Clone)"), 1) << "one effect object per tick";
    // A tick lasts 0.7 s, so three take 2.1 s, and the extra 0.05 s covers frame rounding.
    simulate(engine, 0.7 * c.ticks + 0.05);
    EXPECT_EQ(s->health, c.after);
    EXPECT_FALSE(s->poison);
    // The last effect object is looked for one frame later, once its removal has gone through.
    engine.step(frame);
    EXPECT_EQ(childrenNamed(*s->gameObject(), "PoisonFx(Clone)"), 0);
  }
}

TEST(StatusEffects, TimedEffectsHoldTheirFlagsForTheirDuration) {
  struct Case {
    const char* name;
    int id;
    bool StatusC::*flag;
    bool freezes;
    int Resist::*resist;
  };
  // Pointers to members let one loop body check each effect through its own flag and resistance
  // field. Silence is the only row that leaves the character free to move.
  const Case cases[] = {{"silence", 1, &StatusC::silence, false, &Resist::silenceResist},
                        {"stun", 2, &StatusC::stun, true, &Resist::stunResist},
                        {"web", 3, &StatusC::web, true, &Resist::webResist}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    StatusC* s = character(engine, "Target", "Enemy", 100);
    s->ApplyAbnormalStat(c.id, 1.0f);
    EXPECT_TRUE(s->*c.flag);
    EXPECT_EQ(s->freeze, c.freezes);
    simulate(engine, 0.9);
    EXPECT_TRUE(s->*c.flag);
    // This call comes at 0.9 s and asks for 5 s more. The check after it falls at 1.05 s, where
    // the flag is down only if the first duration of 1 s still counts.
    s->ApplyAbnormalStat(c.id, 5.0f);  // no stacking, no extension
    simulate(engine, 0.15);
    EXPECT_FALSE(s->*c.flag);
    EXPECT_FALSE(s->freeze);

    // Full resistance: the effect never takes hold.
    s->statusResist.*c.resist = 100;
    // The resistance was written straight into the field, so the totals are recalculated before
    // the next effect is tried.
    s->CalculateStatus();
    s->ApplyAbnormalStat(c.id, 1.0f);
    EXPECT_FALSE(s->*c.flag);
  }
}

TEST(StatusEffects, NothingStartsWhileThePlayerIsFrozen) {
  Engine engine;
  StatusC* s = character(engine, "Target", "Enemy", 100);
  // The switch is static and outlives this engine, so it is put back before the check; left on, it
  // would block effects in later tests of the same process. The target is tagged Enemy, which
  // shows that the switch holds back effects on others too.
  GlobalConditionC::freezePlayer = true;
  for (int id = 0; id <= 4; ++id) s->ApplyAbnormalStat(id, 2);
  GlobalConditionC::freezePlayer = false;
  EXPECT_FALSE(s->poison || s->silence || s->stun || s->web || s->iced || s->freeze);
}

TEST(StatusEffects, IceCanKillAndThenLeavesOneHealthWithTheCharacterStillDead) {
  Engine engine(realContent());
  StatusC* s = character(engine, "Yeti", "Untagged", 100);
  s->health = 3;
  s->Popup = engine.loadPrefab("Level/ScorePopup");
  engine.step(frame);
  s->ApplyAbnormalStat(4, 2.5f);  // two ticks
  EXPECT_TRUE(s->iced);
  EXPECT_TRUE(s->freeze);
  // The first tick falls within these 0.85 s and the second within the 0.8 s that follow, so each
  // can be checked by itself.
  simulate(engine, 0.85);
  EXPECT_TRUE(s->dead) << "the cold's magic hit of 5 to 24 kills at 3 health";
  EXPECT_EQ(s->health, 1);
  // `popDamage` is text and can hold an answer such as "Guard", so the conversion also proves that
  // a number was dealt.
  int dealt = std::stoi(s->popDamage);
  EXPECT_GE(dealt, 5);
  EXPECT_LT(dealt, 25);
  auto popups = engine.findObjectsOfType<DamagePopupC>();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0]->damage, s->popDamage);
  simulate(engine, 0.8);
  // The second tick hits a dead character: its raw amount, and health stays at 1.
  EXPECT_GE(std::stoi(s->popDamage), 5);
  EXPECT_EQ(s->health, 1);
  EXPECT_TRUE(s->dead);
  EXPECT_FALSE(s->iced);
  EXPECT_FALSE(s->freeze);
  EXPECT_TRUE(engine.log().contains("end"));
}

TEST(StatusEffects, ABuffOfAKindDoesNotStackOrExtend) {
  struct Case {
    const char* name;
    int id;
    bool StatusC::*flag;
    int StatusC::*field;
    int StatusC::*total;  // the total it moves, if any
  };
  // The two barriers have no total to watch because their amount is subtracted when a hit arrives,
  // which the end of this test checks. Brave and faith are added into the attack totals straight
  // away.
  const Case cases[] = {{"barrier", 1, &StatusC::barrier, &StatusC::buffDef, nullptr},
                        {"magic barrier", 2, &StatusC::mbarrier, &StatusC::buffMdef, nullptr},
                        {"brave", 3, &StatusC::brave, &StatusC::buffAtk, &StatusC::addAtk},
                        {"faith", 4, &StatusC::faith, &StatusC::buffMatk, &StatusC::addMatk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    StatusC* s = character(engine, "Rex", "Player", 100);
    s->atk = 20, s->matk = 8;
    // The totals are brought up to date before `base` is read, so the later difference of 10 comes
    // from the buff alone.
    s->CalculateStatus();
    int base = c.total ? s->*c.total : 0;
    s->ApplyBuff(c.id, 10, 1.0f);
    EXPECT_TRUE(s->*c.flag);
    EXPECT_EQ(s->*c.field, 10);
    if (c.total) {
      EXPECT_EQ(s->*c.total, base + 10);
    }
    simulate(engine, 0.5);
    // The second buff, of 50 for 5 s, arrives halfway through the first. At 1.05 s the flag and
    // the field must both be back to nothing.
    s->ApplyBuff(c.id, 50, 5.0f);
    EXPECT_EQ(s->*c.field, 10) << "the second one changes nothing";
    simulate(engine, 0.55);
    EXPECT_FALSE(s->*c.flag) << "and does not extend the first";
    EXPECT_EQ(s->*c.field, 0);
    if (c.total) {
      EXPECT_EQ(s->*c.total, base);
    }
  }
  // The barrier acts through the damage calls.
  Engine engine;
  StatusC* s = character(engine, "Rex", "Player", 100);
  s->ApplyBuff(1, 10, 1.0f);
  // The barrier of 10 turns 50 into 40. Below it the magic barrier of 20 turns 50 into 30, with
  // the physical one still running and not counted.
  EXPECT_EQ(s->OnDamage(50, 0), "40");
  s->ApplyBuff(2, 20, 1.0f);
  EXPECT_EQ(s->OnMagicDamage(50, 0), "30");
}

TEST(StatusHealing, HealStopsAtTheLimitsAndIgnoresDeath) {
  struct Case {
    const char* why;
    int health;
    float mana;
    bool dead;
    int hp, mp;
    int health2;
    float mana2;
  };
  // In the capped row 90 + 30 and 95 + 15 both pass 100 and are cut there. In the last row the
  // numbers still rise from 0 to 30 and 5 while the death flag stays set.
  const Case cases[] = {{"plain", 40, 20, false, 30, 15, 70, 35},
                        {"capped", 90, 95, false, 30, 15, 100, 100},
                        {"dead", 0, 0, true, 30, 5, 30, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Engine engine;
    StatusC* s = character(engine, "Rex", "Player", 100);
    s->health = c.health, s->mana = c.mana, s->dead = c.dead;
    s->Heal(c.hp, c.mp);
    EXPECT_EQ(s->health, c.health2);
    EXPECT_FLOAT_EQ(s->mana, c.mana2);
    EXPECT_EQ(s->dead, c.dead) << "healing never revives";
  }
}

TEST(StatusHealing, LevelUpRaisesTheLimitsAndAnnouncesThemInTurn) {
  Engine engine(realContent());
  auto* gameplay = engine.createObject("Rex")->addComponent<GamePlay>();
  gameplay->PopUpsPrefab = engine.loadPrefab("Level/ScorePopup");
  StatusC* s = character(engine, "Rex", "Player", 100);
  s->health = 20;
  s->mana = 3;
  engine.step(frame);
  // The routine is started by name, not as a direct C++ call. It also refills: health goes from 20
  // to the new limit of 110 and mana from 3 to 105.
  s->call("LevelUp", Value(0));
  EXPECT_EQ(s->maxHealth, 110);
  EXPECT_EQ(s->health, 110);
  EXPECT_EQ(s->maxMana, 105);
  EXPECT_FLOAT_EQ(s->mana, 105);
  EXPECT_EQ(s->level, 1);
  std::vector<std::string> seen;
  // A popup stays for several frames, so each text is noted only when first seen. The list then
  // holds the order of appearance, and comparing it whole also rules out extra messages.
  for (int i = 0; i < 6 * 60; ++i) {
    engine.step(frame);
    for (auto* p : engine.findObjectsOfType<DamagePopupC>())
      if (std::find(seen.begin(), seen.end(), p->damage) == seen.end()) seen.push_back(p->damage);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Level Up +1", "Health +10", "Stamina +5"}));
}

}  // namespace
}  // namespace sx::test
