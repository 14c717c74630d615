// One volume strikes one character once, whichever of its colliders it touches: a target built
// as the creature is (a controller capsule and a larger trigger shell around it) takes a volume
// of 20 against a defence of 8 as 12, never 24, from every kind of volume there is. A piercing
// shot flies on through a row of such characters and strikes each of them once.
#include <gtest/gtest.h>

#include "CombatHarness.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/skills/AbnormalStatAttackC.h"
#include "game/combat/skills/AreaDamageSkillC.h"
#include "game/world/BulletShotC.h"
#include "game/world/DamageAreaC.h"

namespace sx::test {
namespace {

constexpr int kHealth = 100, kDefence = 8, kVolume = 20;

// Tagged as a side, with the creature's two colliders: the capsule that walks and the trigger
// shell that reaches a little further round it.
StatusC* twoColliderCharacter(Engine& e, const std::string& name, const std::string& tag, Vector3 at) {
  StatusC* s = character(e, name, tag, kHealth);
  s->def = kDefence;
  GameObject* go = s->gameObject();
  go->transform()->setPosition(at);
  auto* cc = go->addComponent<CharacterController>();
  cc->center = {0, 1, 0};
  auto* shell = go->addComponent<CapsuleCollider>();
  shell->isTrigger = true;
  shell->center = {0, 1, 0.2f};
  shell->radius = 0.8f;
  shell->height = 2.4f;
  return s;
}

enum class Kind { Melee, Shot, Area, Hazard };

GameObject* volume(Engine& e, Kind kind, const std::string& side, GameObject* shooter, Vector3 at) {
  GameObject* go = e.createObject("Volume");
  go->transform()->setPosition(at);
  go->setActive(false);
  if (kind == Kind::Hazard) {
    auto* box = go->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {4, 4, 4};
    go->addComponent<DamageAreaC>()->damage = kVolume;
    go->setActive(true);
    return go;
  }
  if (kind != Kind::Area) {
    auto* body = go->addComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    auto* sphere = go->addComponent<SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 0.6f;
  }
  auto* v = go->addComponent<BulletStatusC>();
  v->variance = 1;  // an area skill rolls its pulses with the volume's spread: 19 or 20
  if (kind == Kind::Melee) go->addComponent<BulletSetParentC>()->duration = 0.5f;
  if (kind == Kind::Shot) go->addComponent<BulletShotC>();  // 20 units a second along +Z
  if (kind == Kind::Area) {
    auto* area = go->addComponent<AreaDamageSkillC>();
    area->radius = 4;
  }
  go->setActive(true);
  v->Setting(0, 0, side, shooter);
  v->totalDamage = kVolume;
  return go;
}

TEST(OneStrike, EachKindOfVolumeHurtsATwoColliderCharacterOnce) {
  struct Case {
    const char* why;
    Kind kind;
    const char* side;
    const char* shooterTag;  // who fired it
    bool web = false;        // carries a status effect besides its damage
    bool penetrate = false;
  };
  const Case cases[] = {
      {"the creature's bite", Kind::Melee, "Player", "Player"},
      {"an enemy's punch on the creature", Kind::Melee, "Enemy", "Enemy"},
      {"the pup's bite", Kind::Melee, "Player", "Ally"},
      {"the creature's fireball", Kind::Shot, "Player", "Player"},
      {"the piercing energy ball", Kind::Shot, "Player", "Player", false, true},
      {"a soldier's shot at the creature", Kind::Shot, "Enemy", "Enemy"},
      {"a piercing enemy shot", Kind::Shot, "Enemy", "Enemy", false, true},
      {"the web ball skill", Kind::Shot, "Player", "Player", true},
      {"the quake skill's first pulse", Kind::Area, "Player", "Player"},
      {"an enemy's area skill", Kind::Area, "Enemy", "Enemy"},
      {"a damage area on the ground", Kind::Hazard, "Enemy", "Enemy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Engine engine;
    engine.physics();
    const std::string targetTag = std::string(c.side) == "Player" ? "Enemy" : "Player";
    StatusC* target = twoColliderCharacter(engine, "Target", targetTag, {0, 0, 0});
    GameObject* shooter = character(engine, "Shooter", c.shooterTag, kHealth)->gameObject();
    shooter->transform()->setPosition({30, 0, -30});
    simulate(engine, 0.1);  // the target settles on nothing: it floats, which is all the same here

    // A shot starts short of the target and flies through both colliders on later steps; the
    // others appear over it, touching both on the same step.
    Vector3 at = c.kind == Kind::Shot ? Vector3{0, 1, -3} : Vector3{0, 1, 0};
    GameObject* v = volume(engine, c.kind, c.side, shooter, at);
    if (auto* hit = v->getComponent<BulletStatusC>()) hit->penetrate = c.penetrate;
    if (c.web) {
      auto* web = v->addComponent<AbnormalStatAttackC>();
      web->inflictStatus = AbStat::Poison;
      web->statusDuration = 1;  // one tick, 0.7 s on: after the damage is read
    }
    simulate(engine, 0.5);

    const int lost = kHealth - target->health;
    if (c.kind == Kind::Area) {
      EXPECT_TRUE(lost == 11 || lost == 12) << "one pulse of 19 or 20 against 8, lost " << lost;
    } else {
      EXPECT_EQ(lost, kVolume - kDefence);
    }
    if (c.kind == Kind::Shot && !c.penetrate) {
      EXPECT_EQ(engine.find("Volume"), nullptr) << "used up by its hit";
    }
  }
}

TEST(OneStrike, APiercingShotStrikesThreeInARowOnceEach) {
  struct Case {
    const char* why;
    const char* side;
    bool penetrate;
    int struck;  // how many of the row it hurts
  };
  const Case cases[] = {
      {"the energy ball flies on through the row", "Player", true, 3},
      {"a fireball stops at the first", "Player", false, 1},
      {"an enemy's piercing shot through the creature and its pups", "Enemy", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Engine engine;
    engine.physics();
    const std::string tag = std::string(c.side) == "Player" ? "Enemy" : "Player";
    StatusC* row[3];
    for (int i = 0; i < 3; ++i) row[i] = twoColliderCharacter(engine, "Target" + std::to_string(i), tag, {0, 0, 4.0f * i});
    GameObject* shooter = character(engine, "Shooter", c.side, kHealth)->gameObject();
    shooter->transform()->setPosition({30, 0, -30});
    simulate(engine, 0.1);
    GameObject* v = volume(engine, Kind::Shot, c.side, shooter, {0, 1, -3});
    v->getComponent<BulletStatusC>()->penetrate = c.penetrate;
    simulate(engine, 1.2);  // 20 units in its second: past the row, then gone
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(kHealth - row[i]->health, i < c.struck ? kVolume - kDefence : 0);
    }
    EXPECT_EQ(engine.find("Volume"), nullptr) << "its lifetime still ends it";
  }
}

}  // namespace
}  // namespace sx::test
