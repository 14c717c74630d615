// One creature per level: spawning it or moving the one that came over, the single camera, the
// stored position, the aim-mode switch and the pet summons.
#include <gtest/gtest.h>

#include "CombatHarness.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "game/combat/AIfriendC.h"
#include "game/combat/ARPGcameraC.h"
#include "game/combat/AttackTriggerC.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/SpawnPlayerC.h"

namespace sx::test {
namespace {

// Checks how a level ends up with one creature, one camera and one pet. A spawner either copies
// its template or places the creature already there, and the position it settles on is read back
// from the preferences, where -1 stands for a value never stored. The later tests share a fixture
// with a ready creature, its camera and its attack component. The components act as the engine
// steps, so each scene has to be complete before its first step.
Vector3 stored(Engine& e) {
  const Prefs& p = e.prefs();
  return {p.getFloat("PlayerX", -1), p.getFloat("PlayerY", -1), p.getFloat("PlayerZ", -1)};
}

GameObject* spawner(Engine& e, Vector3 at, GameObject* player) {
  GameObject* go = e.createObject("PlayerSpawner");
  go->transform()->setPosition(at);
  go->addComponent<SpawnPlayerC>()->player = player;
  return go;
}

TEST(PlayerSpawn, AnEmptySceneGetsTheCreatureAtTheSpawnerWithTheCameraOnIt) {
  Engine engine;
  GameObject* creature = engine.createObject("Creature");
  creature->tag = "Untagged";  // the template itself is not a creature in the scene
  creature->setActive(false);
  GameObject* cam = engine.createObject("Main Camera");
  cam->tag = "MainCamera";
  auto* rig = cam->addComponent<ARPGcameraC>();
  spawner(engine, {3, 0, 4}, creature);
  engine.step(frame);
  GameObject* made = named(engine, "Creature(Clone)");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->transform()->position(), Vector3(3, 0, 4));
  EXPECT_EQ(rig->target.get(), made->transform());
  EXPECT_EQ(stored(engine), Vector3(3, 0, 4));
  EXPECT_EQ(engine.input().cursorLock(), CursorLockMode::Locked);
  EXPECT_FALSE(engine.input().cursorVisible);
}

TEST(PlayerSpawn, ACreatureThatCameOverGoesToItsSpawnPointUnlessAGameWasLoaded) {
  struct Case {
    const char* pointName;
    bool loaded;
    // The creature moves only if an object with the stored name exists and no game was loaded. In
    // the other two cases it stays at (1, 0, 1), and that position is stored instead.
    Vector3 at;
  } cases[] = {{"Gate", false, {10, 0, 20}}, {"Nowhere", false, {1, 0, 1}}, {"Gate", true, {1, 0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pointName) + (c.loaded ? " loaded" : ""));
    Engine engine;
    StatusC* rex = character(engine, "Rex", "Player", 100);
    rex->transform()->setPosition({1, 0, 1});
    rex->spawnPointName = c.pointName;
    engine.createObject("Gate")->transform()->setPosition({10, 0, 20});
    // Static, so every case sets it anew. The spawner has to clear it, or the next level would be
    // treated as loaded too.
    SpawnPlayerC::onLoadGame = c.loaded;
    // No template is given, since a creature is already in the scene and nothing has to be copied.
    spawner(engine, {}, nullptr);
    engine.step(frame);
    EXPECT_EQ(rex->transform()->position(), c.at);
    EXPECT_EQ(stored(engine), c.at);
    EXPECT_FALSE(SpawnPlayerC::onLoadGame);
  }
}

// Members are initialised in the order they are declared: engine has to stay first, because the
// others create their objects in it, and cam has to come before rig.
class Creature : public ::testing::Test {
protected:
  Engine engine;
  StatusC* rex = character(engine, "Rex", "Player", 1000);
  GameObject* cam = engine.createObject("Rig");
  ARPGcameraC* rig = cam->addComponent<ARPGcameraC>();
  GameObject* zoom = engine.createObject("ZoomPoint");
  AttackTriggerC* attack = nullptr;

  void SetUp() override {
    cam->tag = "MainCamera";
    attack = rex->gameObject()->addComponent<AttackTriggerC>();
    attack->Maincam = cam->transform();
    attack->cameraZoomPoint = zoom->transform();
  }
};

TEST_F(Creature, OnlyTheCreaturesOwnCameraStays) {
  GameObject* other = engine.createObject("Main Camera");
  other->tag = "MainCamera";
  spawner(engine, {}, nullptr);
  engine.step(frame);
  engine.step(frame);
  int cameras = 0;
  // Objects already queued for destruction are left out, as they can still be listed in the scene.
  for (GameObject* go : engine.sceneObjects()) cameras += go->tag == "MainCamera" && !go->destroyQueued();
  EXPECT_EQ(cameras, 1);
  EXPECT_NE(engine.find("Rig"), nullptr);
}

TEST_F(Creature, PTwiceComesBackToTheFreeAimWithItsCameraHeight) {
  rex->gameObject()->addComponent<SwitchAimModeC>();
  bool press = false;
  engine.addInputSource([&press](Engine& e) { e.input().setKey(KeyCode::P, press); });
  // Runs one frame with P up, so the component has started and the first press is a real change.
  engine.step(frame);
  struct Step {
    AimType mode;
    Transform* target;
    float height;
    // The first press aims from the zoom point with the camera locked on; the second returns to
    // the creature with a height of 1.6.
    bool lockOn;
  } steps[] = {{AimType::Raycast, zoom->transform(), 1.2f, true}, {AimType::Normal, rex->transform(), 1.6f, false}};
  for (const auto& s : steps) {
    press = true;
    engine.step(frame);
    press = false;
    engine.step(frame);
    EXPECT_EQ(attack->aimingType, s.mode);
    EXPECT_EQ(rig->target.get(), s.target);
    EXPECT_FLOAT_EQ(rig->targetHeight, s.height);
    EXPECT_EQ(rig->lockOn, s.lockOn);
  }
}

TEST_F(Creature, SummoningTwiceLeavesOnePetAndTheFirstDiesItsFullDeath) {
  GameObject* body = engine.createObject("PetBody");
  body->setActive(false);
  GameObject* petTemplate = engine.createObject("Pet");
  auto* petStatus = petTemplate->addComponent<StatusC>();
  petStatus->maxHealth = petStatus->health = 50;
  petStatus->deathBody = body;
  petTemplate->addComponent<AIfriendC>();  // active, so its copies start; it has no master and idles
  // Each summon names the creature as its source, which is how the pet finds its master and ends
  // up in attack->pet. The step at the end lets the summon do its work before the checks.
  auto summon = [&](Vector3 at) {
    GameObject* v = engine.createObject("Summon");
    v->transform()->setPosition(at);
    v->addComponent<BulletStatusC>()->Setting(10, 10, "Player", rex->gameObject());
    v->addComponent<SpawnPetC>()->petPrefab = petTemplate;
    engine.step(frame);
  };
  summon({2, 0, 0});
  GameObject* first = attack->pet.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->transform()->position(), Vector3(2, 0.3f, 0));
  EXPECT_EQ(first->getComponent<AIfriendC>()->master.get(), rex->transform());
  summon({4, 0, 0});
  // A further frame for the first pet to finish dying.
  engine.step(frame);
  EXPECT_EQ(live(engine, "Pet(Clone)"), 1);
  // The body shows that the first pet really died; simply removing it would leave none.
  EXPECT_EQ(live(engine, "PetBody(Clone)"), 1);
  EXPECT_EQ(live(engine, "Summon"), 0);
  ASSERT_NE(attack->pet.get(), nullptr);
  EXPECT_EQ(attack->pet->transform()->position(), Vector3(4, 0.3f, 0));
}

}  // namespace
}  // namespace sx::test
