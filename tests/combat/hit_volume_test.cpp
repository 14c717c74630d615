// What an attack volume does to what it touches: the roll, vehicles, buildings, props, walls,
// enemies, the player's side, drain, popups, the enemy health display and camera shakes.
//
// VehicleHealth, PropsDestroyer, SoundManager, MyPatrollingAIScript and AIfriendC belong to other
// subsystems; the volume reaches them by name, so the small stand-ins below carry only the
// names it uses.
#include <gtest/gtest.h>

#include <set>

#include "CombatHarness.h"
#include "engine/camera/Camera.h"
#include "engine/gui/DrawList.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/AttackTriggerC.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/ShowEnemyHealthC.h"
#include "game/play/QuestManager.h"
#include "platform/CameraShake.h"

namespace sx::test {
namespace {

// Health and CheckHealth are registered because the volume reads and calls them by name. Health
// starts at 50, so the damage dealt is 50 less what remains.
class VehicleHealth : public Behaviour {
public:
  int Health = 50;
  int checks = 0;
  static void describe(Describe<VehicleHealth>& d) { d.SX_FIELD(Health).SX_OP(CheckHealth); }
  void CheckHealth() { ++checks; }
};

// Keeps the argument of each call, so a test can check both how often the prop was broken and with
// which flag.
class PropsDestroyer : public Behaviour {
public:
  std::vector<bool> calls;
  static void describe(Describe<PropsDestroyer>& d) { d.SX_OP(DestroyProp); }
  void DestroyProp(bool explode) { calls.push_back(explode); }
};

// Keeps the requested names in order; the volume asks for the name of the object it hit.
class SoundManager : public Behaviour {
public:
  std::vector<std::string> played;
  static void describe(Describe<SoundManager>& d) { d.SX_OP(PlaySound); }
  void PlaySound(std::string name) { played.push_back(std::move(name)); }
};

// Has no behaviour of its own: the tests look only at whether the volume switched it off.
class MyPatrollingAIScript : public Behaviour {
public:
  static void describe(Describe<MyPatrollingAIScript>&) {}
};

// Only its presence and its enabled flag matter to the volume.
class AIfriendC : public Behaviour {
public:
  static void describe(Describe<AIfriendC>&) {}
};

// Records every "Flinch" message its object receives.
class FlinchEar : public Behaviour {
public:
  std::vector<Vector3> heard;
  static void describe(Describe<FlinchEar>& d) { d.SX_OP(Flinch); }
  void Flinch(Vector3 dir) { heard.push_back(dir); }
};

// None leaves an object with just its collider, which the volume treats differently from one with
// a body.
enum class BodyKind { None, Kinematic, Dynamic };

// Counts log lines that match in full, so "1" does not count a line reading "10". A comparison
// adds 0 or 1.
int linesEqual(Engine& e, const std::string& text) {
  int n = 0;
  for (const auto& l : e.log().lines()) n += l.text == text;
  return n;
}

// Counts live instances of a template. The template itself lacks the "(Clone)" suffix and is left
// out, as are copies already queued for destruction.
int clones(Engine& e, const std::string& name) {
  int n = 0;
  for (GameObject* go : e.sceneObjects()) n += go->name == name + "(Clone)" && !go->destroyQueued();
  return n;
}

// A world with a player, a quest driver for the score, a sound recorder and effect templates.
// Tests build a volume and a target, then call touch. The initialisers use engine, so engine must
// stay the first member.
class HitVolume : public ::testing::Test {
protected:
  Engine engine;
  PhysicsWorld& world = installPhysics(engine);
  QuestManager* quest = nullptr;
  SoundManager* sounds = engine.createObject("Sounds")->addComponent<SoundManager>();
  GameObject* mainCam = engine.createObject("MainCam");
  GameObject* hitFx = effect("HitFx");
  GameObject* burnFx = effect("BurnFx");
  GameObject* popup = effect("Popup");
  StatusC* player = character(engine, "Rex", "Player", 1000);

  void SetUp() override {
    GameObject* driver = engine.createObject("Quest");
    quest = driver->addComponent<QuestManager>();
    engine.step(frame);  // every Start has run
    quest->MainCam = mainCam;  // the driver takes the tagged camera at its start
  }

  // Makes an empty object to serve as a template, parked 100 units below the origin, away from the
  // targets.
  GameObject* effect(const std::string& name) {
    GameObject* go = engine.createObject(name);
    go->transform()->setPosition({0, -100, 0});
    return go;
  }

  // An armed player volume at the origin, its shooter facing +Z.
  BulletStatusC* volume(const std::string& side = "Player", AtkType type = AtkType::Physic) {
    // AttackType is set before Setting, because Setting picks the physical or the magic attack by
    // type when it rolls totalDamage. Both are 40 here, so the choice of type does not change the
    // range of the roll. The shooter is the player object even when the side is "Enemy".
    GameObject* go = engine.createObject("Swipe");
    auto* box = go->addComponent<BoxCollider>();
    box->isTrigger = true;
    auto* b = go->addComponent<BulletStatusC>();
    b->AttackType = type;
    b->hitEffect = hitFx, b->BurnEffect = burnFx, b->Popup = popup;
    b->Setting(40, 40, side, player->gameObject());
    b->Quest = quest;
    return b;
  }

  // Places a tagged object with a collider, by default 2 units ahead of the volume. A Rigidbody is
  // added only when asked for, as some hits depend on it.
  GameObject* thing(const std::string& name, const std::string& tag, BodyKind body, Vector3 at = {0, 0, 2}) {
    GameObject* go = engine.createObject(name);
    go->tag = tag;
    go->transform()->setPosition(at);
    go->addComponent<BoxCollider>();
    if (body != BodyKind::None) go->addComponent<Rigidbody>()->isKinematic = body == BodyKind::Kinematic;
    return go;
  }

  // Calls the trigger handler directly, so the result can be read without a physics step. The
  // target must have a collider, since the lookup is dereferenced.
  void touch(BulletStatusC* b, GameObject* target) { b->OnTriggerEnter(*target->getComponent<Collider>()); }
  // Destruction is only queued by the hit. The volume still exists until the frame ends, which is
  // why tests can go on reading its fields.
  bool gone(BulletStatusC* b) { return b->gameObject()->destroyQueued(); }
  // The camera has no shaker until something shakes it, and that counts as 0.
  int shakes() {
    auto* s = mainCam->getComponent<CameraShaker>();
    return s ? s->activeShakes() : 0;
  }
};

// With an attack of 40 the defaults give totals from 42 to 67. The 3000 rolls are there to make
// both ends turn up. A null shooter is accepted by Setting.
TEST_F(HitVolume, TheRollStaysWithinItsBounds) {
  BulletStatusC* b = volume();
  std::set<int> seen;
  for (int i = 0; i < 3000; ++i) {
    b->Setting(40, 0, "Player", nullptr);
    ASSERT_GE(b->totalDamage, 42);
    ASSERT_LE(b->totalDamage, 67);
    seen.insert(b->totalDamage);
  }
  EXPECT_TRUE(seen.count(42) && seen.count(67)) << "both ends are reachable";

  // The upper damage bound is exclusive, so 7 to 8 always yields 7 and the total is 40 + 7 = 47.
  // No frame has run, so the variance of 0 has not been clamped yet.
  b->variance = 0, b->damage = 7, b->damageMax = 8;  // no spread: exactly attack + damage
  for (int i = 0; i < 50; ++i) {
    b->Setting(40, 0, "Player", nullptr);
    ASSERT_EQ(b->totalDamage, 47);
  }
  // Magic takes the second attack value: 100 + 7 = 107.
  b->AttackType = AtkType::Magic;
  b->Setting(40, 100, "Enemy", nullptr);
  EXPECT_EQ(b->playerAttack, 100);
  EXPECT_EQ(b->totalDamage, 107);
  EXPECT_EQ(b->shooterTag, "Enemy");
}

// The allowed range is 1 to 100: 150 becomes 100, while 0 and -30 become 1.
TEST_F(HitVolume, VarianceIsClampedOnceSpawned) {
  const std::pair<int, int> cases[] = {{150, 100}, {100, 100}, {99, 99}, {2, 2}, {1, 1}, {0, 1}, {-30, 1}};
  for (auto [given, clamped] : cases) {
    BulletStatusC* b = volume();
    b->variance = given;
    // The clamp happens when the new volume first runs, so a value assigned before this step is
    // still corrected.
    engine.step(frame);
    EXPECT_EQ(b->variance, clamped) << given;
  }
}

// A vehicle is damaged only when the volume has a hit effect, yet without one the volume still
// ends and the patrol still stops. A building is damaged either way. The fireball leaves a second
// burn on a vehicle, and a vehicle hit plays two sounds against one for a building.
TEST_F(HitVolume, VehiclesAndBuildingsTakeARollAndPayItAsScore) {
  struct Case {
    const char* why;
    const char* tag;
    AtkType type;
    bool withHitEffect;
    bool damaged;
    int sounds;
    int burns;
    const char* line;
  };
  const Case cases[] = {
      {"vehicle, swipe", "Vehicle", AtkType::Physic, true, true, 2, 1, "3"},
      {"vehicle, fireball", "Vehicle", AtkType::Magic, true, true, 2, 2, "3"},
      {"vehicle without hit effect", "Vehicle", AtkType::Physic, false, false, 0, 0, nullptr},
      {"building", "Building", AtkType::Physic, true, true, 1, 1, "2"},
      {"building without hit effect", "Building", AtkType::Physic, false, true, 1, 1, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    GameObject* car = thing("Taxi", c.tag, BodyKind::Dynamic);
    auto* hp = car->addComponent<VehicleHealth>();
    auto* patrol = car->addComponent<MyPatrollingAIScript>();
    BulletStatusC* b = volume("Player", c.type);
    // An empty Template stands for a volume with no hit effect assigned.
    if (!c.withHitEffect) b->hitEffect = Template();
    quest->currentScore = 0;
    sounds->played.clear();
    // Burns and shakes are compared with their counts before the touch, because those of earlier
    // cases may still be alive.
    int burnsBefore = clones(engine, "BurnFx");
    int shakesBefore = shakes();

    touch(b, car);

    EXPECT_TRUE(gone(b));
    // Only vehicles have their patrol switched off; a building keeps it.
    EXPECT_EQ(patrol->enabled(), std::string(c.tag) != "Vehicle");
    if (c.damaged) {
      int d = 50 - hp->Health;
      // The roll runs from 10 to 19, and the same number is paid as score.
      EXPECT_GE(d, 10);
      EXPECT_LT(d, 20);
      EXPECT_EQ(quest->currentScore, d);
      EXPECT_EQ(hp->checks, 1);
      EXPECT_EQ(shakes(), shakesBefore + 1);
    } else {
      EXPECT_EQ(hp->Health, 50);
      EXPECT_EQ(quest->currentScore, 0);
      EXPECT_EQ(hp->checks, 0);
    }
    EXPECT_EQ(int(sounds->played.size()), c.sounds);
    // The sound is asked for by the object's name, not by its tag.
    for (const auto& s : sounds->played) EXPECT_EQ(s, "Taxi");
    EXPECT_EQ(clones(engine, "BurnFx") - burnsBefore, c.burns);
    if (c.line) {
      EXPECT_EQ(linesEqual(engine, c.line), 1);
    }
    if (c.burns) {
      bool parented = false;
      // The burn has to hang on the target so that it moves and disappears with it.
      for (Transform* t : car->transform()->children()) parented |= t->gameObject()->name == "BurnFx(Clone)";
      EXPECT_TRUE(parented);
    }
    engine.destroy(car);
    // The step completes the destruction, and clearing the log keeps the next case's line count at
    // 1.
    engine.step(frame);
    engine.log().clear();
  }
}

// The cars stand 10 units apart so that they cannot push each other, and gravity is off so that
// only the hit moves them. Index 0 is the swipe, index 1 the fireball.
TEST_F(HitVolume, AFireballPushesAVehicleHarderThanASwipe) {
  float speed[2];
  for (int i = 0; i < 2; ++i) {
    GameObject* car = thing("Car", "Vehicle", BodyKind::Dynamic, {float(i) * 10, 0, 2});
    car->getComponent<Rigidbody>()->useGravity = false;
    touch(volume("Player", i == 0 ? AtkType::Physic : AtkType::Magic), car);
    // The push shows up in the velocity once physics has stepped.
    engine.step(frame);
    Vector3 v = car->getComponent<Rigidbody>()->velocity();
    EXPECT_GT(v.z, 0) << "along the shooter's forward axis";
    speed[i] = v.z;
  }
  EXPECT_GT(speed[1], speed[0]);
}

// The crate starts kinematic and weightless, so the hit has to change both settings before it can
// fly. Without a body the cone is neither broken nor does it use up the volume.
TEST_F(HitVolume, PropsFlyOffAndBreakOnlyWithABody) {
  GameObject* crate = thing("Crate", "Props", BodyKind::Kinematic);
  auto* breaker = crate->addComponent<PropsDestroyer>();
  auto* body = crate->getComponent<Rigidbody>();
  body->useGravity = false;
  BulletStatusC* b = volume();
  touch(b, crate);
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(body->useGravity);
  EXPECT_EQ(breaker->calls, std::vector<bool>{true});
  EXPECT_EQ(sounds->played, std::vector<std::string>{"Crate"});
  EXPECT_EQ(shakes(), 1);
  EXPECT_TRUE(gone(b));

  GameObject* cone = thing("Cone", "Props", BodyKind::None, {5, 0, 0});
  auto* coneBreaker = cone->addComponent<PropsDestroyer>();
  BulletStatusC* other = volume();
  touch(other, cone);
  EXPECT_TRUE(coneBreaker->calls.empty());
  EXPECT_FALSE(gone(other)) << "a prop without a body is not a hit";
}

// The static flag marks the wall here, as its tag is "Untagged". The volume survives the touch, so
// the loop destroys it itself. Every touch logs "1" and leaves one burn.
TEST_F(HitVolume, MagicOnAStaticWallBurnsAndPaysTwoToNine) {
  GameObject* wall = thing("Wall", "Untagged", BodyKind::None);
  wall->isStatic = true;
  std::set<int> paid;
  for (int i = 0; i < 200; ++i) {
    quest->currentScore = 0;
    BulletStatusC* b = volume("Player", AtkType::Magic);
    touch(b, wall);
    paid.insert(quest->currentScore);
    EXPECT_FALSE(gone(b));
    engine.destroy(b->gameObject());
  }
  // A set is sorted, so its first and last entries are the smallest and largest payments; 200
  // touches are enough to expect both ends.
  EXPECT_EQ(*paid.begin(), 2);
  EXPECT_EQ(*paid.rbegin(), 9);
  EXPECT_EQ(linesEqual(engine, "1"), 200);
  EXPECT_EQ(clones(engine, "BurnFx"), 200);

  quest->currentScore = 0;
  touch(volume("Player", AtkType::Physic), wall);
  EXPECT_EQ(quest->currentScore, 0) << "only magic burns walls";
}

// Follows one hit through all its results: the rolled total leaves the ogre's health and becomes
// the popup's text, the popup appears where the ogre stands, and the display on the shooter
// receives the ogre's name and maximum health.
TEST_F(HitVolume, AnEnemyHitDamagesShowsAndFlinches) {
  StatusC* ogre = character(engine, "Ogre", "Enemy", 500);
  ogre->transform()->setPosition({0, 0, 3});
  ogre->gameObject()->addComponent<BoxCollider>();
  auto* ear = ogre->gameObject()->addComponent<FlinchEar>();
  auto* display = player->gameObject()->addComponent<ShowEnemyHealthC>();
  // Lets the newly added components start before the hit reaches them.
  engine.step(frame);
  BulletStatusC* b = volume();
  b->flinch = true;
  touch(b, ogre->gameObject());
  EXPECT_EQ(ogre->health, 500 - b->totalDamage);
  EXPECT_EQ(b->popDamage, std::to_string(b->totalDamage));
  EXPECT_EQ(clones(engine, "Popup"), 1);
  EXPECT_EQ(engine.find("Popup(Clone)")->transform()->position(), Vector3(0, 0, 3));
  EXPECT_TRUE(display->show);
  EXPECT_EQ(display->maxHp, 500);
  EXPECT_EQ(display->enemyName, "Ogre");
  EXPECT_EQ(display->target.get(), ogre->gameObject());
  ASSERT_EQ(ear->heard.size(), 1u);
  // The flinch carries a direction, here +Z, away from the shooter.
  EXPECT_EQ(ear->heard[0], Vector3(0, 0, 1));
  EXPECT_TRUE(gone(b));
}

// The kind is found as a part of the name, and the order of the checks matters: "VanRobo" contains
// both words and counts as a van. A recognised kind gets the burn instead of the hit effect; other
// names get the hit effect alone.
TEST_F(HitVolume, TheHitEffectFollowsTheEnemysName) {
  const std::pair<const char*, const char*> cases[] = {{"RedVan", "hit van"},  {"Bighouse", "hit house"},
                                                       {"Robo2", "hit robo"},  {"Heli", "hit heli"},
                                                       {"VanRobo", "hit van"}, {"Soldier", "hit else"}};
  for (auto [name, line] : cases) {
    SCOPED_TRACE(name);
    // Two cases expect "hit van", so the log has to start empty for the count to be 1.
    engine.log().clear();
    StatusC* e = character(engine, name, "Enemy", 100000);
    e->gameObject()->addComponent<BoxCollider>();
    int hits = clones(engine, "HitFx"), burns = clones(engine, "BurnFx");
    touch(volume(), e->gameObject());
    EXPECT_EQ(linesEqual(engine, line), 1);
    bool burn = std::string(line) != "hit else";
    EXPECT_EQ(clones(engine, "BurnFx") - burns, burn ? 1 : 0);
    EXPECT_EQ(clones(engine, "HitFx") - hits, burn ? 0 : 1);
  }
}

// Enemies stand at z = 4, 7 and 10. The ball travels 120 x 0.25 = 30 units through real physics
// steps rather than touch, so its overlaps last for several frames and must still hurt only once.
TEST_F(HitVolume, APenetratingFireballHurtsEveryEnemyItPassesOnce) {
  std::vector<StatusC*> row;
  for (int i = 0; i < 3; ++i) {
    StatusC* e = character(engine, "Soldier" + std::to_string(i), "Enemy", 1000);
    e->transform()->setPosition({0, 0, 4.0f + 3.0f * float(i)});
    e->gameObject()->addComponent<BoxCollider>();
    row.push_back(e);
  }
  BulletStatusC* ball = volume("Player", AtkType::Magic);
  ball->penetrate = true;
  ball->BurnEffect = Template();  // no wall burns on the way
  auto* body = ball->gameObject()->addComponent<Rigidbody>();
  body->isKinematic = true;
  engine.step(frame);
  // The total is rolled once for the volume, so all three enemies lose the same amount.
  const int dealt = ball->totalDamage;
  for (int f = 0; f < 120; ++f) {
    body->MovePosition(body->position() + Vector3(0, 0, 0.25f));
    engine.step(frame);
  }
  // Guards against an empty success: the ball must really have passed the last enemy.
  ASSERT_GT(ball->transform()->position().z, 12);
  for (StatusC* e : row) EXPECT_EQ(e->health, 1000 - dealt) << e->gameObject()->name;
  EXPECT_FALSE(gone(ball));
}

// The heal is a percentage of the dealt number, and at least 1 if anything was dealt: 10% of 5 is
// 0.5 and gives 1. A text that is not wholly a number, such as "12abc" or "Guard", gives 0, as
// does a percentage of 0. The last case must not overflow while it multiplies the largest int by
// 100.
TEST(Drain, GivesBackAShareOfWhatWasDealt) {
  struct Case {
    const char* answer;
    int percent;
    int heal;
  };
  const Case cases[] = {{"5", 10, 1},      {"250", 10, 25},    {"99", 1, 1},      {"100", 1, 1},
                        {"1000", 50, 500}, {"Guard", 10, 0},   {"Evaded", 10, 0}, {"Invulnerable", 10, 0},
                        {"Miss", 10, 0},   {"", 10, 0},        {"12abc", 10, 0},  {"250", 0, 0},
                        {"2147483647", 100, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(drainHeal(c.answer, c.percent), c.heal) << c.answer << " " << c.percent;
}

TEST_F(HitVolume, DrainHealsTheShooterFromItsHit) {
  // Well below the maximum of 1000, so there is room for the heal to show.
  player->health = 100;
  StatusC* e = character(engine, "Soldier", "Enemy", 10000);
  e->gameObject()->addComponent<BoxCollider>();
  e->def = 1000;  // every hit deals 1
  BulletStatusC* b = volume();
  // 10% of the 1 dealt is raised to 1, taking the player from 100 to 101.
  b->drainHp = 10;
  touch(b, e->gameObject());
  EXPECT_EQ(b->popDamage, "1");
  EXPECT_EQ(player->health, 101);
  // At 100 the guard holds every time; the answer is then a word, so nothing is drained.
  e->hiddenStatus.autoGuard = 100;
  BulletStatusC* guarded = volume();
  guarded->drainHp = 10;
  touch(guarded, e->gameObject());
  EXPECT_EQ(guarded->popDamage, "Guard");
  EXPECT_EQ(player->health, 101);
  EXPECT_TRUE(gone(guarded)) << "a refusal still ends the volume";
}

// The shake goes to the camera tagged "MainCamera", not to the one the quest driver holds. The hit
// also sets the flinch flag and knock direction on the player's attack component, and the flag has
// cleared itself a quarter of a second later.
TEST_F(HitVolume, EnemyAttacksHurtThePlayersSide) {
  GameObject* cam = engine.createObject("Camera");
  cam->tag = "MainCamera";
  cam->addComponent<Camera>();
  player->gameObject()->addComponent<BoxCollider>();
  auto* attacks = player->gameObject()->addComponent<AttackTriggerC>();
  auto* ear = player->gameObject()->addComponent<FlinchEar>();
  player->transform()->setPosition({0, 0, 2});
  engine.step(frame);
  BulletStatusC* shot = volume("Enemy");
  shot->flinch = true;
  // The player is hurt even though no hit effect is assigned.
  shot->hitEffect = Template();
  touch(shot, player->gameObject());
  EXPECT_EQ(player->health, 1000 - shot->totalDamage);
  EXPECT_TRUE(attacks->flinch);
  EXPECT_EQ(attacks->knock, Vector3(0, 0, 1));
  EXPECT_EQ(ear->heard.size(), 1u);
  ASSERT_TRUE(cam->getComponent<CameraShaker>());
  EXPECT_EQ(cam->getComponent<CameraShaker>()->activeShakes(), 1);
  EXPECT_TRUE(gone(shot));
  simulate(engine, 0.25);
  EXPECT_FALSE(attacks->flinch);
}

// Two separate conditions apply: the AI component has to be present for the ally to be hurt, and
// also enabled for it to hear the flinch. A skipped ally does not use up the volume.
TEST_F(HitVolume, AlliesAreHurtThroughTheirAIAndStatusOnly) {
  struct Case {
    const char* why;
    bool ai, aiEnabled, status;
    bool hurt, heard;
  };
  const Case cases[] = {
      {"ally with its AI", true, true, true, true, true},
      {"ally with its AI switched off: hurt, no flinch message", true, false, true, true, false},
      {"ally without AI is skipped", false, false, true, false, false},
      {"ally without status is skipped", true, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    GameObject* pet = engine.createObject("Pet");
    pet->tag = "Ally";
    pet->addComponent<BoxCollider>();
    StatusC* s = nullptr;
    if (c.status) {
      s = pet->addComponent<StatusC>();
      s->maxHealth = s->health = 300;
    }
    if (c.ai) pet->addComponent<AIfriendC>()->setEnabled(c.aiEnabled);
    auto* ear = pet->addComponent<FlinchEar>();
    // Also completes the destruction of the previous case's ally.
    engine.step(frame);
    BulletStatusC* shot = volume("Enemy");
    shot->flinch = true;
    touch(shot, pet);
    if (s) {
      EXPECT_EQ(s->health < 300, c.hurt);
    }
    EXPECT_EQ(!ear->heard.empty(), c.heard);
    EXPECT_EQ(gone(shot), c.hurt);
    engine.destroy(pet);
  }
}

// A volume must pass through its own side without ending, or attacks would be lost on friends.
// Enemy volumes ignore props as well. The targets have a status and a collider, so only the tag
// protects them.
TEST_F(HitVolume, SidesOnlyHurtTheOtherSide) {
  struct Case {
    const char* side;
    const char* tag;
  };
  for (const Case c : {Case{"Player", "Player"}, Case{"Player", "Ally"}, Case{"Enemy", "Enemy"}, Case{"Enemy", "Props"}}) {
    SCOPED_TRACE(std::string(c.side) + " on " + c.tag);
    StatusC* s = character(engine, "Someone", c.tag, 300);
    s->gameObject()->addComponent<BoxCollider>();
    BulletStatusC* b = volume(c.side);
    touch(b, s->gameObject());
    EXPECT_EQ(s->health, 300);
    EXPECT_FALSE(gone(b));
  }
  GameObject* shell = thing("Shell", "Enemy", BodyKind::None);
  BulletStatusC* b = volume();
  touch(b, shell);  // an enemy without a status: nothing to hurt
  EXPECT_FALSE(gone(b));
  EXPECT_EQ(clones(engine, "Popup"), 0);
}

// A display with no enemy yet, and distinct names for its border and bar so that the bar can be
// found among the draw commands.
class EnemyHealth : public ::testing::Test {
protected:
  Engine engine;
  ShowEnemyHealthC* display = engine.createObject("Rex")->addComponent<ShowEnemyHealthC>();

  void SetUp() override {
    display->border = "frame";
    display->hpBar = "bar";
    engine.step(frame);
  }
  // -1 means that no bar was drawn, which differs from a bar drawn with width 0.
  float barWidth() {
    for (const DrawCommand& d : engine.gui())
      if (d.text == "bar") return d.rect.width;
    return -1;
  }
};

// The width is 180 times health over maximum: 33 of 100 gives 59.4. The maximum comes with GetHP,
// while the current health is read from the target.
TEST_F(EnemyHealth, TheBarIsTheEnemysShareOfHealth) {
  EXPECT_FLOAT_EQ(display->hpBarWidth, 180);
  const std::pair<int, float> cases[] = {{100, 180}, {50, 90}, {33, 1.8f * 33}, {1, 1.8f}, {0, 0}};
  for (auto [health, width] : cases) {
    StatusC* e = character(engine, "Ogre", "Enemy", 100);
    engine.step(frame);
    e->health = health;
    display->GetHP(100, e->gameObject(), "Ogre");
    engine.step(frame);
    EXPECT_NEAR(barWidth(), width, 1e-3) << health;
    const DrawCommand* name = engine.gui().findText("Ogre");
    ASSERT_TRUE(name);
    // 90 is half of the full 180, so the name keeps its place however short the bar becomes.
    EXPECT_FLOAT_EQ(name->rect.x, 640 - 90);
    EXPECT_FLOAT_EQ(name->rect.y, 28);
  }
  display->GetHP(0, nullptr, "Nobody");
  engine.step(frame);
  EXPECT_EQ(barWidth(), 0) << "no maximum shows an empty bar";
}

// The display must cope with its target disappearing: it stays up with an empty bar until its time
// runs out. About 6.8 s after the hit it is still shown; at about 7.1 s it is gone.
TEST_F(EnemyHealth, AGoneTargetShowsAnEmptyBarUntilSevenSecondsAfterTheHit) {
  StatusC* e = character(engine, "Ogre", "Enemy", 100);
  engine.step(frame);
  display->GetHP(100, e->gameObject(), "Ogre");
  engine.step(frame);
  EXPECT_FLOAT_EQ(barWidth(), 180);
  engine.destroy(e->gameObject());
  simulate(engine, 1);
  EXPECT_EQ(barWidth(), 0);
  EXPECT_TRUE(display->show);
  simulate(engine, 5.8);
  EXPECT_TRUE(display->show);
  simulate(engine, 0.3);
  EXPECT_FALSE(display->show);
  EXPECT_EQ(barWidth(), -1) << "nothing drawn once it times out";
}

// Ten seconds after the first hit the display is still up, because the second hit restarted the
// seven seconds. The bar follows the new target: 50 of 200 gives 45.
TEST_F(EnemyHealth, ANewHitSwitchesTargetsAndRestartsTheTime) {
  StatusC* a = character(engine, "Ogre", "Enemy", 100);
  StatusC* b = character(engine, "Robo", "Enemy", 200);
  engine.step(frame);
  b->health = 50;
  display->GetHP(100, a->gameObject(), "Ogre");
  simulate(engine, 5);
  display->GetHP(200, b->gameObject(), "Robo");
  simulate(engine, 5);
  EXPECT_TRUE(display->show);
  EXPECT_EQ(display->hp, 50);
  EXPECT_FLOAT_EQ(barWidth(), 45);
  EXPECT_TRUE(engine.gui().findText("Robo"));
  // Now 7.1 s after the second hit.
  simulate(engine, 2.1);
  EXPECT_FALSE(display->show);
}

}  // namespace
}  // namespace sx::test
