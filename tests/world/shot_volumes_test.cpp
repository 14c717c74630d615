// Projectiles and hazards: how far a shot flies, the creeping bullet, the secondary volume, the
// damage area, and the gun drivers following the fire button.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Context.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/StatusC.h"
#include "game/world/Bullet.h"
#include "game/world/BulletShotC.h"
#include "game/world/DamageAreaC.h"
#include "game/world/guns/GunFxC.h"
#include "game/world/guns/MinigunInteract.h"

namespace sx::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The engine starts without any loaded scene, and each test builds the few objects it needs in
// code. The helpers look objects up by name, so names within one test should differ.
class Volumes : public ::testing::Test {
protected:
  Engine engine;
  void simulate(double seconds) {
    // Rounded to the nearest step, so 59 * kFrame gives exactly 59 steps despite the error in the
    // floating-point division.
    for (int n = int(seconds / kFrame + 0.5); n > 0; --n) engine.step(kFrame);
  }
  // Destruction is queued, so an object can still be found for a moment after it was told to go.
  // Both states count as gone.
  bool gone(const std::string& name) const {
    GameObject* go = engine.find(name);
    return !go || go->destroyQueued();
  }
  GameObject* trigger(const std::string& name, Vector3 at, Vector3 size) {
    GameObject* go = engine.createObject(name);
    go->transform()->setPosition(at);
    auto* box = go->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    return go;
  }
  // The body is kinematic and has no gravity, so it moves only through its transform, set by the
  // test or by a component. The collider is a solid sphere of radius 0.5, which the distances in
  // the tests build on.
  GameObject* mover(const std::string& name, const std::string& tag, Vector3 at) {
    GameObject* go = engine.createObject(name);
    go->tag = tag;
    go->transform()->setPosition(at);
    auto* body = go->addComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    go->addComponent<SphereCollider>()->radius = 0.5f;
    return go;
  }
  // Places the object in one jump and then steps six frames, so that volumes notice the entry or
  // the exit before anything is checked.
  void moveTo(GameObject* go, Vector3 at) {
    go->transform()->setPosition(at);
    simulate(0.1);
  }
};

TEST_F(Volumes, AShotWithTheDefaultsFliesAboutTwentyUnitsInItsSecond) {
  struct Case {
    Quaternion turn;
    Vector3 relative;
    Vector3 heading;
  };
  // Shows that the direction is taken in the shot's own frame. A quarter turn about y carries
  // local z to world x, and local x to world -z.
  const Case cases[] = {{Quaternion{}, {0, 0, 1}, {0, 0, 1}},
                        {Quaternion::Euler(0, 90, 0), {0, 0, 1}, {1, 0, 0}},
                        {Quaternion::Euler(0, 90, 0), {1, 0, 0}, {0, 0, -1}}};
  int n = 0;
  for (const Case& c : cases) {
    // The running number keeps the names apart, since the shots are looked up by name after the
    // flight. All three start from the same point.
    GameObject* shot = mover("Shot" + std::to_string(n++), "Untagged", {0, 1, 0});
    shot->transform()->setRotation(c.turn);
    shot->addComponent<BulletShotC>()->relativeDirection = c.relative;
  }
  simulate(59 * kFrame);  // its last frame
  n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::string name = "Shot" + std::to_string(n++);
    // Stops before the lookup below would follow a null pointer.
    ASSERT_FALSE(gone(name));
    Vector3 at = engine.find(name)->transform()->position() - Vector3(0, 1, 0);
    // After 59 of 60 frames a shot that covers 20 units in a second has gone about 19.7, which the
    // tolerance of 0.5 allows for.
    EXPECT_NEAR(at.magnitude(), 20, 0.5f);
    // The dot product of two unit vectors is 1 only when they point the same way. A tolerance of
    // 0.001 accepts less than 3 degrees of error.
    EXPECT_NEAR(Vector3::Dot(at.normalized(), c.heading), 1, 1e-3f);
  }
  // Takes the flight to 61 frames, one past the full second.
  simulate(2 * kFrame);
  for (int i = 0; i < n; ++i) EXPECT_TRUE(gone("Shot" + std::to_string(i)));
}

TEST_F(Volumes, ABulletCreepsAFixedStepAndClearsOnlyCubes) {
  GameObject* bullet = mover("Bullet", "Untagged", {0, 1, 0});
  bullet->addComponent<Bullet>();
  // Long and short frames alternate. Thirty steps of 0.1 give z = 3 whatever their length, while a
  // step scaled by frame time would cover uneven distances.
  for (int i = 0; i < 30; ++i) engine.step(i % 2 ? kFrame : 3 * kFrame);  // the step ignores the frame time
  EXPECT_NEAR(bullet->transform()->position().z, 3, 1e-3f);

  // The two volumes have the same shape, so apart from their place only the name differs. With its
  // radius of 0.5 the bullet just touches the crate's near face at z = 3.5.
  trigger("Crate", {0, 1, 3.6f}, {1, 1, 0.2f});
  trigger("Cube", {0, 1, 5}, {1, 1, 0.2f});
  // Ten steps bring the bullet to z = 4, well into the crate, while its front at 4.5 is still
  // short of the cube's near face at 4.9.
  for (int i = 0; i < 10; ++i) engine.step(kFrame);
  EXPECT_FALSE(gone("Crate"));
  EXPECT_FALSE(gone("Bullet"));
  // The cube is reached after about four of these steps, and the contact removes both it and the
  // bullet.
  for (int i = 0; i < 15; ++i) engine.step(kFrame);
  EXPECT_TRUE(gone("Cube"));
  EXPECT_TRUE(gone("Bullet"));

  // This one stands far from the other objects, so only its age can end it. The two checks place
  // that at about 10 s.
  GameObject* idle = mover("Idle", "Untagged", {50, 1, 0});
  idle->addComponent<Bullet>();
  simulate(9.9);
  EXPECT_FALSE(gone("Idle"));
  simulate(0.2);
  EXPECT_TRUE(gone("Idle"));
}

TEST_F(Volumes, ASecondaryVolumeHitsAsHardAsItsMaster) {
  GameObject* blast = engine.createObject("Blast");
  auto* master = blast->addComponent<BulletStatusC>();
  master->Setting(40, 0, "Enemy", nullptr);
  GameObject* splash = engine.createObject("Splash");
  auto* copy = splash->addComponent<BulletStatusC>();
  // The splash gets no damage of its own from the test, so the values compared below must have
  // been taken from the blast.
  splash->addComponent<BulletChildGetDamageC>()->master = blast;
  engine.step(kFrame);
  EXPECT_EQ(copy->totalDamage, master->totalDamage);
  // Without this check the equality above would also hold if both were still zero.
  EXPECT_GT(copy->totalDamage, 0);
  EXPECT_EQ(copy->shooterTag, "Enemy");

  // A volume without a master must report it and let the step go on.
  engine.createObject("Orphan")->addComponent<BulletChildGetDamageC>();
  engine.step(kFrame);
  EXPECT_TRUE(engine.log().contains("Please assign master"));
}

TEST_F(Volumes, ADamageAreaHurtsThePlayerOncePerEntry) {
  GameObject* fire = trigger("Fire", {0, 0, 0}, {4, 4, 4});
  fire->addComponent<DamageAreaC>()->damage = 50;
  GameObject* rex = mover("Rex", "Player", {0, 0, -10});
  auto* status = rex->addComponent<StatusC>();
  // A large pool of health keeps both hits visible, with no chance of reaching zero in between.
  status->maxHealth = status->health = 1000;
  GameObject* soldier = mover("Soldier", "Enemy", {3, 0, -10});
  auto* other = soldier->addComponent<StatusC>();
  other->maxHealth = other->health = 1000;

  moveTo(rex, {0, 0, 0});
  // The soldier enters the same volume while the player stands in it, so only the tag can explain
  // why he keeps his health.
  moveTo(soldier, {0.5f, 0, 0});
  // The cost of one hit is measured instead of written down, so the test does not depend on how
  // damage turns into lost health.
  int once = status->health;
  EXPECT_LT(once, 1000);
  EXPECT_EQ(other->health, 1000) << "only the player is hurt";
  // Two seconds is 120 frames inside, so damage dealt on each frame of contact would show at once.
  simulate(2);  // standing inside
  EXPECT_EQ(status->health, once);
  moveTo(rex, {0, 0, -10});
  EXPECT_EQ(status->health, once);
  moveTo(rex, {0, 0, 0});
  // If one hit took 40, the first reading would be 960 and the total after the second entry 80.
  // Leaving in between must cost nothing.
  EXPECT_EQ(1000 - status->health, 2 * (1000 - once));
}

// The creature carries a body and a trigger shell; stepping into the shipped hazard still hurts
// once, by what one hit of its damage costs.
TEST(DamageArea, TheCreatureSteppingIntoBurningFuelIsHurtOnce) {
  EngineConfig config;
  // The prefabs loaded below come from the source content, so this test follows the shipped values
  // and not ones set in code.
  config.content = STOMRAX_SOURCE_CONTENT;
  Engine engine(config);
  GameObject* fuel = engine.loadPrefab("Level/DamageArea");
  GameObject* creature = engine.loadPrefab("Player/Creature");
  ASSERT_TRUE(fuel && creature);
  engine.instantiate(*fuel, {0, 0, 0}, {});
  GameObject* rex = engine.instantiate(*creature, {0, 0, -20}, {});
  // The twin is made from the same prefab and stands 60 units off to the side, out of reach of the
  // fuel. It serves only to measure what a hit costs.
  GameObject* twin = engine.instantiate(*creature, {60, 0, -20}, {});
  for (int i = 0; i < 3; ++i) engine.step(kFrame);
  auto* status = rex->getComponent<StatusC>();
  auto* reference = twin->getComponent<StatusC>();
  const int full = status->health;
  // Gives the twin one hit directly. The 50 has to agree with the damage in the hazard's prefab,
  // so changing the prefab means changing this figure too.
  reference->OnDamage(50, 0);
  const int oneHit = full - reference->health;
  // If the hit cost nothing, every comparison below would hold without proving anything.
  ASSERT_GT(oneHit, 0);
  auto walkTo = [&](float z) {
    rex->transform()->setPosition({0, 0, z});
    for (int i = 0; i < 10; ++i) engine.step(kFrame);
  };
  walkTo(0);
  // The creature has more than one collider that can enter the volume, so this fails if each of
  // them is charged separately.
  EXPECT_EQ(full - status->health, oneHit);
  walkTo(1);
  EXPECT_EQ(full - status->health, oneHit);
  // Going back to the start is what makes the next step a new entry, and with it a second hit.
  walkTo(-20);
  walkTo(0);
  EXPECT_EQ(full - status->health, 2 * oneHit);
}

// --- guns following the fire button ---

class Guns : public Volumes {
protected:
  // The renderer comes with the effect because the flash shows and hides through it.
  GunFxC* effect(const std::string& name) {
    GameObject* go = engine.createObject(name);
    go->addComponent<MeshRenderer>();
    return go->addComponent<GunFxC>();
  }
  // The button keeps its state until it is set again, so one call holds or releases it over any
  // number of steps.
  void fire(bool down) { engine.input().setButton("Fire1", down); }
};

TEST_F(Guns, AMinigunReleasedHalfwayNeverFiresAndRunsDown) {
  GameObject* gun = engine.createObject("Minigun");
  GameObject* barrels = engine.createObject("Barrels", gun->transform());
  auto* m = gun->addComponent<MinigunInteract>();
  m->Barrels = barrels->transform();
  m->FxShells = effect("Shells");
  m->FxMuzzle = effect("Muzzle");
  engine.step(kFrame);

  fire(true);
  simulate(1);
  EXPECT_NEAR(m->SpinUpTimer, 1, 2 * kFrame);
  // theta is the turn of one frame in degrees, so dividing by kFrame gives degrees per second. One
  // frame of spin-up changes the speed by 12.5, so 30 allows for about two frames.
  EXPECT_NEAR(m->theta / kFrame, 750, 30);  // half of 1500 degrees per second
  EXPECT_FALSE(m->playing);
  fire(false);
  simulate(0.5);
  EXPECT_NEAR(m->theta / kFrame, 375, 30);
  // The run-down has now lasted 1.1 s after a spin-up of 1 s, so the timer must have stopped at
  // exactly zero instead of going negative.
  simulate(0.6);
  EXPECT_EQ(m->SpinUpTimer, 0);
  EXPECT_EQ(m->theta, 0);
  // Each effect counts its starts, so this also catches one that began and ended between the
  // checks.
  EXPECT_EQ(m->FxShells->plays + m->FxMuzzle->plays, 0);
  // The barrels turned about their own z axis only.
  Vector3 e = barrels->transform()->localEulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-2f);
  EXPECT_NEAR(e.y, 0, 1e-2f);

  // Held to full spin the effects start, and stop the moment the button goes.
  fire(true);
  // The spin-up takes 2 s. Checking at 1.9 s and again at 2.1 s brackets the moment the effects
  // start.
  simulate(1.9);
  EXPECT_FALSE(m->playing);
  simulate(0.2);
  EXPECT_TRUE(m->playing);
  EXPECT_TRUE(m->FxShells->isPlaying());
  EXPECT_TRUE(m->FxMuzzle->isPlaying());
  // Without a cap the speed would already be near 1575 here, so the narrow tolerance proves that
  // it is held at 1500.
  EXPECT_NEAR(m->theta / kFrame, 1500, 1);
  fire(false);
  engine.step(kFrame);
  EXPECT_FALSE(m->playing);
  EXPECT_FALSE(m->FxMuzzle->isPlaying());
  // One frame after release the timer has dropped only slightly below 2. The effects stop at once,
  // but the spin does not.
  EXPECT_GT(m->SpinUpTimer, 1.9f);  // the barrels still run down
}

TEST_F(Guns, AGunWithOnlyAMuzzleStillFlashes) {
  struct Case {
    bool minigun;
  };
  // Neither gun gets a shell effect, so the muzzle has to work with that reference left empty.
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.minigun ? "minigun" : "firearm");
    GunFxC* muzzle = effect(c.minigun ? "MiniMuzzle" : "RifleMuzzle");
    GameObject* gun = engine.createObject(c.minigun ? "Minigun" : "Rifle");
    if (c.minigun) {
      auto* m = gun->addComponent<MinigunInteract>();
      m->FxMuzzle = muzzle;
      // Shortened so that holding the button for 0.6 s reaches full spin. The firearm has no such
      // wait.
      m->SpinUpTime = 0.5f;
    } else {
      gun->addComponent<FirearmInteract>()->FxMuzzle = muzzle;
    }
    fire(true);
    simulate(0.6);
    EXPECT_TRUE(muzzle->isPlaying());
    // The button is held for 36 frames, and the effect must be started once and not again on each
    // of them.
    EXPECT_EQ(muzzle->plays, 1);
    fire(false);
    simulate(0.1);
    EXPECT_FALSE(muzzle->isPlaying());
    EXPECT_FALSE(muzzle->getComponent<MeshRenderer>()->enabled()) << "the flash hides when stopped";
    // Both guns listen to the same button, so the first is switched off before the second has its
    // turn.
    gun->setActive(false);
  }
}

TEST_F(Guns, ShellsAreThrownWhileTheEffectPlays) {
  GameObject* shell = engine.createObject("Shell");
  // The original is switched off so that it serves only as something to copy.
  shell->setActive(false);
  GunFxC* fx = effect("Shells");
  fx->piece = shell;
  fx->interval = 0.1f;
  fx->life = 0.5f;
  // Gives the effect its first frame before Play() is called.
  engine.step(kFrame);
  fx->Play();
  simulate(1);
  int thrown = 0;
  for (GameObject* go : engine.sceneObjects()) thrown += go->name == "Shell(Clone)" && !go->destroyQueued();
  // A piece every 0.1 s that lives 0.5 s makes about five at a time. The range leaves room for a
  // piece created or removed right at the moment of counting.
  EXPECT_GE(thrown, 4);  // half a second's worth live at once
  EXPECT_LE(thrown, 7);
  fx->Stop();
  // Longer than the life of a piece, so even one thrown just before the stop is gone, and any that
  // remain were thrown after it.
  simulate(0.6);
  thrown = 0;
  for (GameObject* go : engine.sceneObjects()) thrown += go->name == "Shell(Clone)" && !go->destroyQueued();
  EXPECT_EQ(thrown, 0);
}

TEST_F(Guns, SpinTimesAndEffectRatesOutsideReasonStopTheLoad) {
  struct Case {
    const char* component;
    const char* field;
    double value;
  };
  const Case cases[] = {{"MinigunInteract", "SpinUpTime", 0}, {"MinigunInteract", "SpinUpTime", -1},
                        {"GunFxC", "interval", 0}, {"DamageAreaC", "damage", 1e12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.component) + "." + c.field);
    // Each document holds one object with one component, which fixes the path expected in the
    // message, for example objects[0].components[0].SpinUpTime.
    Json doc = {{"objects", {{{"name", "G"}, {"components", {{{"type", c.component}, {c.field, c.value}}}}}}}};
    // An accepted value leaves this empty, and the search below then fails the case.
    std::string error;
    try {
      engine.loadObjects(doc, "gun.json");
    } catch (const LoadError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(std::string("gun.json: objects[0].components[0].") + c.field), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sx::test
