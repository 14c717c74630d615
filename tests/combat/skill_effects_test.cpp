// What the skill volumes and the regeneration do: heals with their roll and popup, buffs, area
// pulses and their sides, status chances, volleys, and regeneration steps.
#include <gtest/gtest.h>

#include "CombatHarness.h"
#include "engine/camera/Camera.h"
#include "engine/gui/DrawList.h"
#include "engine/physics/Collider.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/DamagePopupC.h"
#include "game/combat/skills/AbnormalStatAttackC.h"
#include "game/combat/skills/AreaDamageSkillC.h"
#include "game/combat/skills/BulletMultipleSpawnC.h"
#include "game/combat/skills/HealingSkillC.h"
#include "game/combat/skills/HpMpRegenC.h"

namespace sx::test {
namespace {

// Runs skill volumes and regeneration through whole engine frames and checks what they leave on
// characters. The fixture keeps one caster and one inactive popup template; volume() builds an
// armed bullet object and target() a character that can be hit. A test adds the skill component
// under test to a volume, sets its fields, then steps the engine so that it starts with them.
// Tests that loop over cases share one engine, so they reset the caster or destroy what a case
// made before the next begins.
class Skills : public ::testing::Test {
protected:
  Engine engine;
  StatusC* caster = character(engine, "Rex", "Player", 1000);
  GameObject* popup = engine.createObject("Popup");

  void SetUp() override {
    popup->addComponent<DamagePopupC>();
    // Switched off, the template itself plays no part; the tests look for its copies under the
    // name "Popup(Clone)".
    popup->setActive(false);
    caster->gameObject()->addComponent<BoxCollider>();
  }

  // A volume armed by `shooter` for `side`, at `at`.
  GameObject* volume(GameObject* shooter, const std::string& side, Vector3 at = {}) {
    GameObject* go = engine.createObject("Volume");
    go->transform()->setPosition(at);
    auto* b = go->addComponent<BulletStatusC>();
    b->Popup = popup;
    b->damage = 0, b->damageMax = 1;
    // Hands the volume its side and shooter; the volley test reads the same two back from a
    // released shot as shooterTag and shooter.
    b->Setting(20, 20, side, shooter);
    return go;
  }

  StatusC* target(const std::string& name, const std::string& tag, Vector3 at) {
    // Health is large enough that repeated pulses never kill the target. A dead character's health
    // no longer moves, and the pulse test sees a pulse only as a drop in health.
    StatusC* s = character(engine, name, tag, 100000);
    s->transform()->setPosition(at);
    s->gameObject()->addComponent<BoxCollider>();
    return s;
  }
};

TEST_F(Skills, HealingRollsAroundItsAmountShowsItAndBuffsEvenWithoutHealing) {
  struct Case {
    int hpRestore;
    bool healed;
  } cases[] = {{100, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hpRestore);
    // Both cases use the same caster, so health and brave go back to known values; a brave left
    // over from the first case would let the second pass without any buff. Starting at 100 of 1000
    // also keeps the health limit from trimming the heal.
    caster->health = 100;
    caster->brave = false;
    volume(caster->gameObject(), "Player");
    auto* heal = engine.find("Volume")->addComponent<HealingSkillC>();
    heal->hpRestore = c.hpRestore;
    heal->Popup = popup;
    heal->buffs = buff::Brave;
    heal->statusAmount = 5;
    // One frame is enough for the heal, the buff, the popup and the removal of the volume.
    engine.step(frame);
    EXPECT_EQ(live(engine, "Volume"), 0);
    EXPECT_TRUE(caster->brave);
    GameObject* shown = named(engine, "Popup(Clone)");
    if (c.healed) {
      int healed = caster->health - 100;
      // For an amount of 100 the gain may be 15 below to 14 above, both ends included, as with a
      // whole-number draw whose upper end, 115, is left out.
      EXPECT_GE(healed, 85);
      EXPECT_LE(healed, 114);
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->getComponent<DamagePopupC>()->damage, std::to_string(healed));
      // The next case expects no popup at all, so this copy has to go first; the step that ends
      // the loop lets the removal take effect.
      engine.destroy(shown);
    } else {
      EXPECT_EQ(caster->health, 100);
      EXPECT_EQ(shown, nullptr);
    }
    engine.step(frame);
  }
}

TEST_F(Skills, AreaPulsesAtItsStartThenAboutOnceASecondUntilItGoes) {
  StatusC* enemy = target("Soldier", "Enemy", {2, 0, 0});
  GameObject* v = volume(caster->gameObject(), "Player");
  v->addComponent<AreaDamageSkillC>();
  std::vector<double> pulses;
  int last = enemy->health;
  // The loop normally ends when the volume goes; the frame count only stops a volume that stays
  // from running the test forever.
  for (int i = 0; i < 240 && live(engine, "Volume"); ++i) {
    engine.step(frame);
    if (enemy->health < last) pulses.push_back(engine.time().time());
    last = enemy->health;
  }
  // Three intervals of slightly over a second fit into the volume's 3.1 s after the first pulse
  // and a fourth does not, which gives four pulses.
  ASSERT_EQ(pulses.size(), 4u);
  // Each interval runs a frame or two past the second: the timer is checked before it is added to.
  for (size_t i = 1; i < pulses.size(); ++i) {
    // The half-frame margins sort whole frames: an interval one or two frames over the second
    // passes, none or three over fails.
    EXPECT_GT(pulses[i] - pulses[i - 1], 1.0 + 0.5 * frame);
    EXPECT_LT(pulses[i] - pulses[i - 1], 1.0 + 2.5 * frame);
  }
  EXPECT_NEAR(engine.time().time() - pulses[0], 3.1, 2 * frame);  // gone 3.1 s after the first pulse
}

TEST_F(Skills, AreaHurtsOnlyTheOtherSideAndNeverItsShooter) {
  struct Case {
    const char* side;
    const char* tag;
    // The volume was armed by the target itself. These rows use side and tag pairs that do hurt in
    // the rows without it, so only the shooter rule can spare the target.
    bool shooter;
    bool hurt;
  } cases[] = {{"Player", "Enemy", false, true},  {"Player", "Player", false, false},
               {"Player", "Ally", false, false},  {"Enemy", "Player", false, true},
               {"Enemy", "Ally", false, true},    {"Enemy", "Enemy", false, false},
               {"Enemy", "Player", true, false},  {"Player", "Enemy", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.side) + " on " + c.tag + (c.shooter ? " (shooter)" : ""));
    StatusC* t = target("Target", c.tag, {1, 0, 0});
    StatusC* other = character(engine, "Other", "Untagged", 10);
    GameObject* v = volume(c.shooter ? t->gameObject() : other->gameObject(), c.side);
    v->addComponent<AreaDamageSkillC>();
    engine.step(frame);
    EXPECT_EQ(t->health < t->maxHealth, c.hurt);
    engine.destroy(v);
    engine.destroy(t->gameObject());
    engine.destroy(other->gameObject());
    engine.step(frame);
  }
}

TEST_F(Skills, StatusChanceZeroNeverInflictsAndAHundredAlways) {
  struct Case {
    int chance;
    bool poisoned;
  } cases[] = {{0, false}, {100, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chance);
    StatusC* enemy = target("Soldier", "Enemy", {0, 0, 0});
    GameObject* v = volume(caster->gameObject(), "Player");
    v->addComponent<BoxCollider>()->isTrigger = true;
    auto* inflict = v->addComponent<AbnormalStatAttackC>();
    inflict->chance = c.chance;
    engine.step(frame);
    // Called directly and repeatedly, so that a zero chance has twenty draws in which to fail.
    for (int i = 0; i < 20; ++i) inflict->InflictAbnormalStats(enemy->gameObject());
    EXPECT_EQ(enemy->poison, c.poisoned);
    engine.destroy(v);
    engine.destroy(enemy->gameObject());
    engine.step(frame);
  }
}

// A draw passes when it is at most the chance: 50 lets 0 to 50 through, 51 draws, and 1 lets 0 and
// 1 through. Zero is a case of its own, or a draw of 0 would pass it. At 99 all hundred draws
// already pass, so 100 adds none.
TEST(SkillChance, OfTheHundredPossibleDrawsAChanceOfNPassesNPlusOne) {
  struct Case {
    int chance;
    int passing;
  } cases[] = {{50, 51}, {0, 0}, {1, 2}, {100, 100}, {99, 100}};
  for (const auto& c : cases) {
    int n = 0;
    for (int draw = 0; draw < 100; ++draw) n += AbnormalStatAttackC::inflicts(c.chance, draw);
    EXPECT_EQ(n, c.passing) << "chance " << c.chance;
  }
}

TEST_F(Skills, AStatusVolumeInflictsOnlyWhatItsSideMayHurt) {
  StatusC* ally = target("Pet", "Ally", {0, 0, 0});
  StatusC* enemy = target("Soldier", "Enemy", {0, 0, 0});
  GameObject* v = volume(caster->gameObject(), "Player");
  auto* inflict = v->addComponent<AbnormalStatAttackC>();
  engine.step(frame);
  // The volume has no collider here, so the contacts handed in by the test are the only ones.
  inflict->OnTriggerEnter(*ally->getComponent<Collider>());
  inflict->OnTriggerEnter(*enemy->getComponent<Collider>());
  EXPECT_FALSE(ally->poison);
  EXPECT_TRUE(enemy->poison);
}

TEST_F(Skills, AVolleyReleasesThreeArmedVolumesHalfASecondApartThenGoes) {
  GameObject* shot = engine.createObject("Shot");
  shot->addComponent<BulletStatusC>();
  shot->setActive(false);
  GameObject* v = volume(caster->gameObject(), "Player", {0, 0, 5});
  v->addComponent<BulletMultipleSpawnC>()->spawnPrefab = shot;
  std::vector<double> released;
  int last = 0;
  for (int i = 0; i < 150; ++i) {
    engine.step(frame);
    int now = live(engine, "Shot(Clone)");
    // A rise in the number of living copies marks a release; the template is named "Shot" and is
    // not counted.
    if (now > last) released.push_back(engine.time().time());
    last = now;
  }
  ASSERT_EQ(released.size(), 3u);
  // Each wait may overrun by a few frames and the overruns add up, so the tolerance grows from 2.5
  // frames at 0.5 s to 7.5 frames at 1.5 s.
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(released[i], 0.5 * double(i + 1), 2.5 * frame * double(i + 1));
  EXPECT_EQ(live(engine, "Volume"), 0);
  GameObject* one = named(engine, "Shot(Clone)");
  ASSERT_NE(one, nullptr);
  auto* armed = one->getComponent<BulletStatusC>();
  EXPECT_EQ(armed->shooter.get(), caster->gameObject());
  EXPECT_EQ(armed->shooterTag, "Player");
  EXPECT_EQ(one->transform()->position(), Vector3(0, 0, 5));  // the empty point releases from the volume
}

TEST_F(Skills, RegenerationStepsAPercentOfTheLimitAtLeastOne) {
  struct Case {
    int maxMana;
    // Three percent of 100 is 3; of 20 it is 0.6, which is raised to the minimum of 1.
    float gained;
  } cases[] = {{100, 3}, {20, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxMana);
    StatusC* s = character(engine, "Mage", "Enemy", 100);
    s->maxMana = c.maxMana;
    s->mana = 0;
    s->health = 50;
    s->gameObject()->addComponent<HpMpRegenC>();  // hpRegen 0: health stays
    // Long enough for exactly one step; the second run brings exactly one more.
    simulate(engine, 3.1);
    EXPECT_FLOAT_EQ(s->mana, c.gained);
    EXPECT_EQ(s->health, 50);
    simulate(engine, 3.1);
    EXPECT_FLOAT_EQ(s->mana, 2 * c.gained);
    engine.destroy(s->gameObject());
  }
}

TEST_F(Skills, HealthRegenerationStopsAtTheLimit) {
  StatusC* s = character(engine, "Troll", "Enemy", 100);
  s->health = 95;
  auto* regen = s->gameObject()->addComponent<HpMpRegenC>();
  // A step of 10 would take 95 to 105; the limit holds it at 100.
  regen->hpRegen = 10;
  simulate(engine, 3.1);
  EXPECT_EQ(s->health, 100);
}

}  // namespace
}  // namespace sx::test

namespace sx::test {
namespace {

// A popup rises from where it was made; in the top bar (health, coins, goals) it is no longer
// drawn, so it never covers what the player reads there.
TEST(DamagePopup, ItIsNotDrawnOverTheTopBar) {
  Engine engine;
  GameObject* cam = engine.createObject("Camera");
  cam->tag = "MainCamera";
  cam->addComponent<Camera>();
  GameObject* at = engine.createObject("Popup");
  at->transform()->setPosition({0, 0, 10});  // straight ahead: the middle of the screen
  auto* popup = at->addComponent<DamagePopupC>();
  popup->damage = "+75";
  popup->duration = 100;
  engine.step(1.0f / 60);
  auto drawn = [&] {
    for (const DrawCommand& d : engine.gui())
      if (d.text == "+75") return true;
    return false;
  };
  // Proves the popup is drawn at first, so that its later absence comes from its height and not
  // from a missing camera or text.
  EXPECT_TRUE(drawn());
  popup->glide = 300;  // risen to the top bar
  engine.step(1.0f / 60);
  EXPECT_FALSE(drawn());
}

}  // namespace
}  // namespace sx::test
