// Enemies entering a level: the batch dropped near the player, the spawners sharing one stop,
// the enemies switched on by time, the respawn near a spawn point and the activator volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Context.h"
#include "engine/scene/SceneLoader.h"
#include "game/play/QuestManager.h"
#include "game/world/ai/AIsetC.h"
#include "game/world/spawn/ActiveEnemyAfterTime.h"
#include "game/world/spawn/EnemyActivator.h"
#include "game/world/spawn/EnemySpawnerScript.h"
#include "game/world/spawn/RespawnMonsterC.h"
#include "game/world/spawn/spawnEnemy.h"

namespace sx::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One small scene per case, stepped at 60 frames per second.
struct World {
  Engine engine;
  // Moves on only in step(), so a test that reads it has to step through this struct and not call
  // the engine directly.
  double clock = 0;

  void step() {
    engine.step(kFrame);
    clock += kFrame;
  }
  void simulate(double seconds) {
    for (int n = int(seconds / kFrame + 0.5); n > 0; --n) step();
  }
  // A switched-off object to copy from, as a prefab would be.
  GameObject* enemyTemplate(const std::string& name, const std::string& tag = "Enemy") {
    GameObject* go = engine.createObject(name);
    go->tag = tag;
    // Being switched off keeps the original from acting in the scene, and it also hides it from a
    // search by name.
    go->setActive(false);
    return go;
  }
  // Copies carry the (Clone) suffix, so the original is never counted, and copies already queued
  // for destruction are left out.
  std::vector<GameObject*> copiesOf(const std::string& name) const {
    std::vector<GameObject*> out;
    for (GameObject* go : engine.sceneObjects())
      if (go->name == name + "(Clone)" && !go->destroyQueued()) out.push_back(go);
    return out;
  }
  GameObject* player(Vector3 at) {
    GameObject* p = engine.createObject("Player");
    p->tag = "Player";
    p->transform()->setPosition(at);
    return p;
  }
  void ground(Vector3 centre, Vector3 size) {
    GameObject* g = engine.createObject("Ground");
    g->transform()->setPosition(centre);
    g->addComponent<BoxCollider>()->size = size;
  }
  // A new spawner already holds one entry, and this fills that one. Clearing the list is left to
  // the test that needs it empty.
  EnemySpawnerScript* batchSpawner(std::vector<Template> enemies, float radius = 60, float delay = 2) {
    GameObject* go = engine.createObject("Spawner");
    auto* s = go->addComponent<EnemySpawnerScript>();
    s->enemyToSpawn.front().Enemies = std::move(enemies);
    s->enemyToSpawn.front().Radius = radius;
    s->enemyToSpawn.front().delay = delay;
    return s;
  }
  // Spawners created earlier also take their turn earlier within a frame, which matters when
  // several share the stop.
  spawnEnemy* waveSpawner(const std::string& name, std::vector<Template> enemies, std::vector<Ref<Transform>> points,
                          float every, int limit) {
    GameObject* go = engine.createObject(name);
    auto* s = go->addComponent<spawnEnemy>();
    s->enemy = std::move(enemies);
    s->spawnPoints = std::move(points);
    s->spawnTime = every;
    s->SpawnLimit = limit;
    return s;
  }
  Transform* point(const std::string& name, Vector3 at, const std::string& tag = "Untagged") {
    GameObject* go = engine.createObject(name);
    go->tag = tag;
    go->transform()->setPosition(at);
    return go->transform();
  }
};

// --- the batch near the player ---

TEST(Spawning, ABatchIsFiveEnemiesOneEveryDelay) {
  struct Case {
    float delay;
    std::vector<double> times;
  };
  // The first enemy comes after one full delay and not at once.
  const Case cases[] = {{2, {2, 4, 6, 8, 10}}, {0.5f, {0.5, 1, 1.5, 2, 2.5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    World w;
    w.player({0, 0, 0});
    w.batchSpawner({w.enemyTemplate("Grunt")}, 60, c.delay);
    std::vector<double> seen;
    size_t had = 0;
    // Runs to three times the expected end, 30 s and 7.5 s, so that a sixth enemy or a second
    // batch would be seen.
    while (w.clock < 3 * c.times.back()) {
      w.step();
      // Adds one entry for each copy that is new since the last frame. Two arriving together would
      // be recorded as two entries with the same time.
      for (size_t n = w.copiesOf("Grunt").size(); had < n; ++had) seen.push_back(w.clock);
    }
    ASSERT_EQ(seen.size(), c.times.size());
    // One and a half frames, or 25 ms, covers the rounding of a delay to whole frames.
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.times[i], 1.5 * kFrame) << "enemy " << i;
  }
}

TEST(Spawning, ABatchLandsOnTheGroundAheadOfThePlayerOrHangsOverAGap) {
  struct Case {
    const char* what;
    bool ground;
  };
  for (const Case& c : {Case{"street", true}, Case{"gap", false}}) {
    SCOPED_TRACE(c.what);
    World w;
    // None of the three coordinates is zero, so an enemy placed relative to the world origin
    // instead of the player would miss the expected range.
    const Vector3 from{10, 3, -5};
    w.player(from);
    // The street lies 2 below the player; the gap has nothing under it for 1000 units.
    if (c.ground) w.ground({0, 0.5f, 0}, {1000, 1, 1000});
    // With a radius of 80 each enemy lands 50 to 80 units from the player along both x and z. Here
    // that means x from 60 to 90 and z from 45 to 75.
    w.batchSpawner({w.enemyTemplate("Grunt")}, 80, 1);
    w.simulate(6);
    auto grunts = w.copiesOf("Grunt");
    ASSERT_EQ(grunts.size(), 5u);
    for (GameObject* g : grunts) {
      Vector3 at = g->transform()->position();
      EXPECT_GE(at.x - from.x, 50 - 1e-3f);
      EXPECT_LE(at.x - from.x, 80 + 1e-3f);
      EXPECT_GE(at.z - from.z, 50 - 1e-3f);
      EXPECT_LE(at.z - from.z, 80 + 1e-3f);
      // The street's top is at 0.5 + 0.5 = 1, and the enemy is set down on it. With no ground to
      // find it stays 20 above the player, at 23.
      EXPECT_NEAR(at.y, c.ground ? 1.0f : from.y + 20, 0.01f);  // the ground box's collision margin
    }
  }
}

TEST(Spawning, EveryTemplateOfABatchCanComeUp) {
  struct Case {
    std::vector<std::string> kinds;
    int spawners;
  };
  // Twelve batches of five draw each of three kinds; one kind fills a batch by itself.
  const Case cases[] = {{{"Grunt", "Gunner", "Brute"}, 12}, {{"Grunt"}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds.size());
    World w;
    w.player({0, 0, 0});
    std::vector<Template> templates;
    for (const std::string& k : c.kinds) templates.push_back(w.enemyTemplate(k));
    for (int i = 0; i < c.spawners; ++i) w.batchSpawner(templates, 60, 1);
    // Five enemies at one per second need 5 s, so every batch is complete by now.
    w.simulate(8);
    size_t total = 0;
    for (const std::string& k : c.kinds) {
      size_t n = w.copiesOf(k).size();
      // Sixty draws among three kinds make it practically impossible to miss one if the choice is
      // even. If the spawner could never pick the first or the last template, it would show here.
      EXPECT_GT(n, 0u) << k << " never came";
      total += n;
    }
    EXPECT_EQ(total, size_t(5 * c.spawners));
  }
}

TEST(Spawning, ABatchWithNothingToSpawnSaysSoAndSpawnsNothing) {
  // Two ways to be empty: an entry without templates, and no entry at all, where reading the first
  // one would already go wrong.
  for (bool noEntry : {false, true}) {
    SCOPED_TRACE(noEntry ? "no entry" : "no templates");
    World w;
    w.player({0, 0, 0});
    EnemySpawnerScript* s = w.batchSpawner({});
    if (noEntry) s->enemyToSpawn.clear();
    // Longer than the 10 s a full batch takes at a delay of 2 s, so a message repeated on each
    // turn would be counted more than once.
    w.simulate(12);
    EXPECT_EQ(w.engine.log().count("Please assign"), 1);
    EXPECT_EQ(w.engine.sceneObjects().size(), 2u);  // the player and the spawner
  }
}

// --- waves from spawn points ---

TEST(Spawning, TheFirstSpawnerAtItsLimitStopsTheOthersUntilOneStarts) {
  World w;
  GameObject* grunt = w.enemyTemplate("Grunt");
  // The points lie at z = 20 and z = -20, so the distance check below accepts either one and
  // nothing else.
  std::vector<Ref<Transform>> points{w.point("North", {0, 0, 20}), w.point("South", {0, 0, -20})};
  // Created first, so it acts first in each frame. Its limit of 3 is the one that will be reached.
  spawnEnemy* few = w.waveSpawner("Few", {grunt}, points, 1, 3);
  spawnEnemy* many = w.waveSpawner("Many", {grunt}, points, 1, 10);
  w.simulate(2.5);
  EXPECT_EQ(few->count, 2);
  EXPECT_EQ(many->count, 2);
  // Ten more seconds would be plenty for the second spawner to reach its own limit of 10 if the
  // stop did not hold it.
  w.simulate(10);
  // At 3 s the first one reached its limit before the second's turn came.
  EXPECT_EQ(few->count, 3);
  EXPECT_EQ(many->count, 2);
  // The flag belongs to the class and not to one spawner, so it also outlasts a single scene. It
  // is the start of a spawner that clears it.
  EXPECT_TRUE(spawnEnemy::stopEnemy);
  // Spawns are children of their spawner, on one of its points.
  EXPECT_EQ(few->transform()->childCount() + many->transform()->childCount(), 5u);
  for (GameObject* g : w.copiesOf("Grunt")) EXPECT_NEAR(std::abs(g->transform()->position().z), 20, 1e-3f);

  // A spawner that starts later clears the shared stop for all: the second one goes on to its own
  // limit, and the first, already past its own, spawns beside it until then.
  w.waveSpawner("Late", {grunt}, points, 100, 1);
  // Eight more turns take the second from 2 to 10. The first acts before it on each of them and
  // goes from 3 to 11, and passing 4 to 11 does not raise the stop again although its limit is 3.
  w.simulate(12);
  EXPECT_EQ(many->count, 10);
  EXPECT_EQ(few->count, 11);
  // The second spawner reaching its limit raised the shared stop again, so neither count moves any
  // more.
  w.simulate(5);
  EXPECT_EQ(many->count, 10);
  EXPECT_EQ(few->count, 11);
}

TEST(Spawning, ASpawnerWithNothingToSpawnSaysSoOnce) {
  // Each round leaves out one of the two things a spawner needs and supplies the other, so the
  // message can only be about the missing one.
  for (int missing = 0; missing < 2; ++missing) {
    SCOPED_TRACE(missing == 0 ? "no templates" : "no spawn points");
    World w;
    std::vector<Template> templates;
    std::vector<Ref<Transform>> points;
    if (missing == 0) points.push_back(w.point("P", {}));
    else templates.push_back(w.enemyTemplate("Grunt"));
    spawnEnemy* s = w.waveSpawner("S", templates, points, 1, 3);
    // Five turns would have come by now, and the complaint must still appear only once.
    w.simulate(5.5);
    EXPECT_EQ(s->count, 0);
    EXPECT_EQ(w.engine.log().count("Please assign"), 1);
    EXPECT_TRUE(w.copiesOf("Grunt").empty());
  }
}

TEST(Spawning, InsectsGetTheirBodyColliderOnlyInQuestsTwentyAndTwentyOne) {
  struct Case {
    int quest;
    bool solid;
  };
  // Tests both edges of the range: 19 and 22 lie just outside it, and 0 stands for a number far
  // from it.
  const Case cases[] = {{19, false}, {20, true}, {21, true}, {22, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quest);
    World w;
    auto* quests = w.engine.createObject("QuestManager")->addComponent<QuestManager>();
    // The quest manager gets its first frame before the number is set, so that nothing it does on
    // starting can replace it.
    w.step();
    quests->currentQuest = c.quest;
    GameObject* bug = w.enemyTemplate("Bug", "insect");
    // The insect's collider sits on a child, so the spawner has to look below the copied object to
    // find it. The grunt carries its own directly.
    GameObject* legs = w.engine.createObject("Legs", bug->transform());
    legs->addComponent<CapsuleCollider>()->setEnabled(false);
    GameObject* grunt = w.enemyTemplate("Grunt");
    grunt->addComponent<CapsuleCollider>()->setEnabled(false);
    w.waveSpawner("Bugs", {bug}, {w.point("P", {})}, 1, 5);
    w.waveSpawner("Grunts", {grunt}, {w.point("Q", {})}, 0.5f, 5);
    // At 1.25 s the first spawner has had one turn and the second, at every 0.5 s, two. The checks
    // below rely on these counts.
    w.simulate(1.25);
    ASSERT_EQ(w.copiesOf("Bug").size(), 1u);
    ASSERT_EQ(w.copiesOf("Grunt").size(), 2u);
    // The argument makes the search include inactive objects, so the collider is found whatever
    // state the copy is in.
    EXPECT_EQ(w.copiesOf("Bug")[0]->getComponentInChildren<CapsuleCollider>(true)->enabled(), c.solid);
    // Holds in quests 20 and 21 as well, where the insect's collider is switched on.
    for (GameObject* g : w.copiesOf("Grunt")) EXPECT_FALSE(g->getComponent<CapsuleCollider>()->enabled()) << "only insects";
  }
}

// --- enemies switched on by time ---

TEST(Spawning, EnemiesSwitchOnOneByOneAndMissingOnesTakeTheirTurn) {
  World w;
  std::vector<Ref<GameObject>> list;
  std::map<std::string, double> on;
  const char* names[] = {"A", "B", "Gone", "Awake", "E"};
  for (const char* n : names) {
    GameObject* go = w.engine.createObject(n);
    // One entry is already on before its turn comes, and another is destroyed below, so the list
    // has two turns that switch nothing on.
    go->setActive(std::string(n) == "Awake");
    list.push_back(go);
  }
  w.engine.destroy(list[2].get());
  auto* timer = w.engine.createObject("Timer")->addComponent<ActiveEnemyAfterTime>();
  timer->Activetime = 5;
  timer->Enemy = list;
  // Runs well past the last turn at 25 s, so that going beyond the end of the list would show up.
  while (w.clock < 40) {
    w.step();
    // Only the first time each enemy is seen on is kept. The one that was awake from the start is
    // left out because its time would mean nothing.
    for (const auto& r : list)
      if (r && r->activeSelf() && r->name != "Awake" && !on.count(r->name)) on[r->name] = w.clock;
  }
  EXPECT_NEAR(on["A"], 5, 1.5 * kFrame);
  EXPECT_NEAR(on["B"], 10, 1.5 * kFrame);
  EXPECT_NEAR(on["E"], 25, 1.5 * kFrame);  // the missing and the awake one had 15 and 20
  EXPECT_EQ(on.size(), 3u);
  // The index ends just past the five entries and stays there, so skipped turns were counted like
  // the others.
  EXPECT_EQ(timer->i, 5);
}

TEST(Spawning, FourEnemiesSwitchOnAtFiveTenFifteenAndTwenty) {
  World w;
  std::vector<Ref<GameObject>> list;
  for (int i = 0; i < 4; ++i) {
    GameObject* go = w.engine.createObject("Soldier" + std::to_string(i));
    go->setActive(false);
    list.push_back(go);
  }
  auto* timer = w.engine.createObject("Timer")->addComponent<ActiveEnemyAfterTime>();
  timer->Activetime = 5;
  timer->Enemy = list;
  // Looked at just before and just after each turn.
  for (int turn = 1; turn <= 4; ++turn) {
    // Taking off the clock aims each wait at an absolute time, so rounding does not add up from
    // turn to turn. It stops two frames before the turn, and the next wait ends two frames after
    // it.
    w.simulate(5 * turn - 2 * kFrame - w.clock);
    // Before turn 3, for example, enemies 0 and 1 are on and 2 and 3 are off. After it, 2 has
    // joined them.
    for (int j = 0; j < 4; ++j) EXPECT_EQ(list[size_t(j)]->activeSelf(), j < turn - 1) << "at " << w.clock << " s, enemy " << j;
    w.simulate(4 * kFrame);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(list[size_t(j)]->activeSelf(), j < turn) << "at " << w.clock << " s, enemy " << j;
  }
}

// --- one enemy back near a spawn point ---

TEST(Spawning, ARespawnComesBackNearAPointByItsOwnNameAndTheCarrierGoes) {
  World w;
  GameObject* grunt = w.enemyTemplate("Grunt");
  // The component is given no point directly. It has to find this one by its tag.
  w.point("Gate", {30, 0, 30}, "SpawnPoint");
  GameObject* body = w.engine.createObject("Body");
  auto* r = body->addComponent<RespawnMonsterC>();
  r->enemy = grunt;
  r->delay = 2;
  w.simulate(1.4);
  // The original has this name too, but it is switched off and the search passes over it, so a hit
  // here would mean an early copy.
  EXPECT_EQ(w.engine.find("Grunt"), nullptr);
  w.simulate(0.2);
  // The copy drops the usual suffix and has the same name as the original, so the two are told
  // apart by address.
  GameObject* back = nullptr;
  for (GameObject* go : w.engine.sceneObjects())
    if (go->name == "Grunt" && go != grunt) back = go;
  ASSERT_TRUE(back) << "no copy named exactly Grunt";
  Vector3 at = back->transform()->position();
  // The copy is offset from the point by 0 to 10 units along x and z, while its height stays that
  // of the point.
  EXPECT_GE(at.x, 30);
  EXPECT_LE(at.x, 40);
  EXPECT_GE(at.z, 30);
  EXPECT_LE(at.z, 40);
  EXPECT_FLOAT_EQ(at.y, 0);
  w.simulate(1.8);
  // At 3.4 s the carrier must still be there, and by 3.7 s it must be gone, so it outlives the
  // respawn by about the 2 s set as its delay.
  EXPECT_FALSE(body->destroyQueued());
  w.simulate(0.3);
  EXPECT_TRUE(w.engine.find("Body") == nullptr);
}

TEST(Spawning, ARespawnWithoutSpawnPointsCreatesNothingAndGoesLater) {
  World w;
  GameObject* grunt = w.enemyTemplate("Grunt");
  auto* r = w.engine.createObject("Body")->addComponent<RespawnMonsterC>();
  r->enemy = grunt;  // delay 1.5: it goes after 2.5 s
  w.simulate(2.4);
  EXPECT_TRUE(w.engine.find("Body"));
  w.simulate(0.2);
  EXPECT_FALSE(w.engine.find("Body"));
  size_t copies = 0;
  // Tests whether the name begins with Grunt, so a copy is caught with the suffix or without it.
  // Only the original is left out.
  for (GameObject* go : w.engine.sceneObjects()) copies += go->name.rfind("Grunt", 0) == 0 && go != grunt;
  EXPECT_EQ(copies, 0u);
}

// --- the activator volume ---

TEST(Spawning, AnEnemyCrossingTheActivatorWakesAndSleepsItsAi) {
  World w;
  GameObject* gate = w.engine.createObject("Activator");
  auto* box = gate->addComponent<BoxCollider>();
  box->isTrigger = true;
  // The volume reaches from z = -5 to 5, so -10 and 20 are outside it and 0 is inside.
  box->size = {10, 4, 10};
  auto* activator = gate->addComponent<EnemyActivator>();

  // The walkers are kinematic, so the test can move them by their transforms. Both are tagged as
  // enemies, and only one gets an AI.
  auto walker = [&](const std::string& name, bool withAi, float x) {
    GameObject* go = w.engine.createObject(name);
    go->tag = "Enemy";
    go->transform()->setPosition({x, 1, -20});
    auto* body = go->addComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    go->addComponent<CapsuleCollider>();
    if (withAi) go->addComponent<AIsetC>()->isAuto = false;  // waits for an activator
    return go;
  };
  GameObject* soldier = walker("Soldier", true, 0);
  GameObject* crate = walker("Crate", false, 2);
  // Moves both walkers along z only and steps six frames, so that the volume can notice the
  // crossing.
  auto walk = [&](float z) {
    for (GameObject* go : {soldier, crate}) {
      Vector3 p = go->transform()->position();
      go->transform()->setPosition({p.x, p.y, z});
    }
    w.simulate(0.1);
  };
  walk(-10);
  // Off from the start because it is not set to wake by itself, and the missing log line shows
  // that the activator has not touched it yet.
  EXPECT_FALSE(soldier->getComponent<AIsetC>()->enabled());
  EXPECT_FALSE(w.engine.log().contains("ENABLED!"));
  walk(0);
  EXPECT_TRUE(soldier->getComponent<AIsetC>()->enabled());
  EXPECT_EQ(activator->enemy.get(), soldier->getComponent<AIsetC>());
  EXPECT_EQ(w.engine.log().count("Soldier ENABLED!"), 1);
  // Leaves by the far side. Any exit puts the AI back to sleep, not only a return the way it came.
  walk(20);
  EXPECT_FALSE(soldier->getComponent<AIsetC>()->enabled());
  EXPECT_EQ(w.engine.log().count("Soldier DISABLED!"), 1);
  walk(0);  // any number of times
  EXPECT_EQ(w.engine.log().count("Soldier ENABLED!"), 2);
  EXPECT_TRUE(soldier->getComponent<AIsetC>()->enabled());
  // The crate crossed with the soldier each time and has the right tag, but without an AI there is
  // nothing to switch and nothing to report.
  EXPECT_FALSE(w.engine.log().contains("Crate"));
}

// --- content that cannot work ---

TEST(Spawning, TimesAndDistancesOutsideReasonStopTheLoad) {
  struct Case {
    Json component;
    const char* path;  // empty: it loads
  };
  // The paths show that the message leads down to the entry in a list: in the fifth case the first
  // entry is fine and the second, at index 1, is named. A delay of 0 is accepted for a respawn,
  // while a spawn time of 0 is not.
  const Case cases[] = {
      {{{"type", "spawnEnemy"}, {"spawnTime", 0}}, "components[0].spawnTime: must be a number of seconds above 0"},
      {{{"type", "spawnEnemy"}, {"spawnTime", 0.5}}, ""},
      {{{"type", "ActiveEnemyAfterTime"}, {"Activetime", -5}}, "components[0].Activetime"},
      {{{"type", "EnemySpawnerScript"}, {"enemyToSpawn", {{{"Radius", 1e30}}}}}, "components[0].enemyToSpawn[0].Radius"},
      {{{"type", "EnemySpawnerScript"}, {"enemyToSpawn", {{{"Radius", 80}}, {{"delay", -1}}}}}, "components[0].enemyToSpawn[1].delay"},
      {{{"type", "RespawnMonsterC"}, {"randomPoint", -1}}, "components[0].randomPoint"},
      {{{"type", "RespawnMonsterC"}, {"delay", 0}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component.dump());
    // A new engine for each case keeps a load that failed halfway from affecting the next one.
    Engine engine;
    // The object is switched off, so an accepted component does nothing, yet its values are still
    // checked on loading.
    Json doc = {{"objects", {{{"name", "S"}, {"active", false}, {"components", {c.component}}}}}};
    std::string error;
    try {
      engine.loadObjects(doc, "spawn.json");
    } catch (const LoadError& e) {
      error = e.what();
    }
    // Tests the first character, so an empty path marks a case that has to load without an error.
    if (*c.path) {
      EXPECT_NE(error.find(std::string("spawn.json: objects[0].") + c.path), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "");
    }
  }
}

TEST(Spawning, ARadiusBelowFiftyIsReadAsFiftyAndSaysSo) {
  World w;
  w.player({0, 0, 0});
  // A radius of 20 lies below the nearest distance of 50. Read as 50 it leaves a range of zero
  // width, so with the player at the origin each enemy lands at exactly 50 on both axes.
  w.batchSpawner({w.enemyTemplate("Grunt")}, 20, 1);
  w.simulate(6);
  // Five enemies have been placed by now, so the warning is given once and not for each of them.
  EXPECT_EQ(w.engine.log().count("Radius is below 50"), 1);
  for (GameObject* g : w.copiesOf("Grunt")) {
    EXPECT_NEAR(g->transform()->position().x, 50, 1e-3f);
    EXPECT_NEAR(g->transform()->position().z, 50, 1e-3f);
  }
}

}  // namespace
}  // namespace sx::test
