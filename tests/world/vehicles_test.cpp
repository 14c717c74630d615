// Vehicles and buildings: what a destruction pays and counts, how a building collapses, routes
// along way points, and the delayed removal of a wreck.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "game/combat/BulletStatusC.h"
#include "game/play/QuestManager.h"
#include "game/world/vehicles/DestroyObjectC.h"
#include "game/world/vehicles/Effects.h"
#include "game/world/vehicles/Shaker.h"
#include "game/world/vehicles/VehicleDriver.h"
#include "game/world/vehicles/VehicleHealth.h"
#include "game/world/vehicles/VehicleMovement.h"
#include "platform/CameraShake.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The wanderer of the characters, reached by name from a wreck.
class PatrollingAiC : public Behaviour {
public:
  // Has no fields to load and no code to run; a test reads just its enabled flag, to see that the
  // wreck switched it off.
  static void describe(Describe<PatrollingAiC>&) {}
};

class Vehicles : public ::testing::Test {
protected:
  // Must stay the first member: world, cam and shooter are initialised from it, in declaration
  // order.
  Engine engine;
  PhysicsWorld& world = engine.physics();
  QuestManager* quest = nullptr;
  GameObject* cam = engine.createObject("MainCam");
  GameObject* shooter = engine.createObject("Rex");

  void SetUp() override {
    quest = engine.createObject("Quest")->addComponent<QuestManager>();
    engine.step(kFrame);
    quest->MainCam = cam;
  }
  void simulate(double seconds) {
    for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) engine.step(kFrame);
  }
  // Through a handle: a destroyed object reads as missing instead of dangling.
  static bool gone(const Ref<GameObject>& go) { return !go || go->destroyQueued(); }
  // The fixture puts no CameraShaker on the camera, so this reads 0 until something adds one.
  // Compare counts before and after an event, since the camera is shared by all cases of a test.
  int shakes() const {
    auto* s = cam->getComponent<CameraShaker>();
    return s ? s->activeShakes() : 0;
  }
  int clones(const std::string& name) const {
    int n = 0;
    // Adds a bool as 0 or 1. The suffix leaves the template itself out, and a copy already queued
    // for removal no longer counts.
    for (GameObject* go : engine.sceneObjects()) n += go->name == name + "(Clone)" && !go->destroyQueued();
    return n;
  }
  GameObject* target(const std::string& name, const std::string& tag, int health, Vector3 at = {0, 0, 3}) {
    GameObject* go = engine.createObject(name);
    go->tag = tag;
    go->transform()->setPosition(at);
    auto* box = go->addComponent<BoxCollider>();
    box->size = {4, 4, 4};
    box->center = {0, 2, 0};
    auto* body = go->addComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    go->addComponent<VehicleHealth>()->Health = health;
    return go;
  }
  // The player's attack volume with a roll of exactly `roll`, touching the target.
  void hit(GameObject* target, int roll) {
    GameObject* go = engine.createObject("Swipe");
    go->addComponent<BoxCollider>()->isTrigger = true;
    auto* b = go->addComponent<BulletStatusC>();
    b->hitEffect = cam;  // any template: a hit without one does no harm to vehicles
    // The roll stays below damageMax, so the range from 20 to 21 can only give 20 and the scores
    // can be exact.
    b->damage = roll, b->damageMax = roll + 1;
    b->Setting(10, 10, "Player", shooter);
    b->Quest = quest;
    // Called directly instead of waiting for physics to report the contact, so the damage and the
    // score can be read right after hit() returns.
    b->OnTriggerEnter(*target->getComponent<Collider>());
  }
};

TEST_F(Vehicles, AWreckPaysItsDamageAndFiftyAndCountsOnce) {
  Ref<GameObject> car = target("taxi", "Vehicle", 50);
  auto* removal = car->addComponent<DestroyObjectC>();
  removal->duration = 4;
  // Its clock must not run yet. The killing hit switches it on, and the 4 s count from there.
  removal->setEnabled(false);
  auto* patrol = car->addComponent<PatrollingAiC>();
  engine.step(kFrame);

  struct Hit {
    int roll, score, destroyed;
    bool wrecked;
  };
  // Scores are running totals. The last hit brings 40 + 15 + 50 = 105, and health goes 50, 30, 10,
  // -5; it is not held at 0.
  const Hit hits[] = {{20, 20, 0, false}, {20, 40, 0, false}, {15, 105, 1, true}};
  for (const Hit& h : hits) {
    SCOPED_TRACE("roll " + std::to_string(h.roll));
    hit(car, h.roll);
    EXPECT_EQ(quest->currentScore, h.score);
    EXPECT_EQ(quest->objectDestroyed, h.destroyed);
    EXPECT_EQ(car->getComponent<VehicleHealth>()->temp, h.wrecked);
    EXPECT_EQ(removal->enabled(), h.wrecked);
    EXPECT_EQ(patrol->enabled(), !h.wrecked);
  }
  EXPECT_EQ(car->getComponent<VehicleHealth>()->Health, -5);

  // A wreck still takes the damage of later hits as score, never the 50 or the count again.
  hit(car, 10);
  EXPECT_EQ(quest->currentScore, 115);
  EXPECT_EQ(quest->objectDestroyed, 1);

  // No step has run since the wreck, so 3.9 s and then 4.1 s bracket the duration of 4.
  simulate(3.9);
  EXPECT_FALSE(gone(car));
  simulate(0.2);
  EXPECT_TRUE(gone(car)) << "the wreck goes after its removal's duration";
}

TEST_F(Vehicles, ABuildingCountsOnlyWithAMarkerAndPaysOnce) {
  struct Case {
    const char* why;
    bool marked;
    int destroyed;
  };
  // Both houses pay 150, but the count of destroyed objects goes up just for the one with a
  // PointingTarget.
  const Case cases[] = {{"without a marker", false, 0}, {"with a marker", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    quest->currentScore = 0, quest->objectDestroyed = 0;
    Ref<GameObject> house = target("house", "Building", 0, {0, 0, 30});
    auto* health = house->getComponent<VehicleHealth>();
    Ref<GameObject> marker;
    if (c.marked) {
      marker = engine.createObject("Marker");
      health->PointingTarget = marker;
    }
    engine.step(kFrame);
    int shakesBefore = shakes();

    // The second call finds the house already destroyed and must add nothing: the score, the shake
    // and the log line below are all expected once.
    for (int i = 0; i < 2; ++i) health->CheckHealth();
    EXPECT_EQ(quest->currentScore, 150);
    EXPECT_EQ(quest->objectDestroyed, c.destroyed);
    EXPECT_EQ(shakes(), shakesBefore + 1);
    EXPECT_EQ(engine.log().count("6"), 1);
    // The log is kept by the engine across cases, so it is cleared for the next house to count
    // from 0.
    engine.log().clear();

    // The checks fall just before and just after each deadline, at 2.45 and 2.55 s for the marker
    // and at 6.95 and 7.05 s for the house.
    simulate(2.45);
    EXPECT_FALSE(gone(house));
    if (marker) {
      EXPECT_FALSE(gone(marker));
    }
    simulate(0.1);
    if (marker) {
      EXPECT_TRUE(gone(marker)) << "the marker goes 2.5 s after the collapse";
    }
    simulate(4.4);
    EXPECT_FALSE(gone(house));
    simulate(0.1);
    EXPECT_TRUE(gone(house)) << "the building goes 7 s after the collapse";
    engine.step(kFrame);
  }
}

TEST_F(Vehicles, ABuildingSinksAndShakesWithItsDust) {
  GameObject* dust = engine.createObject("Dust");
  dust->setActive(false);
  GameObject* house = target("apartment", "Building", 0, {5, 0, 40});
  auto* health = house->getComponent<VehicleHealth>();
  health->DustStorm = dust;
  engine.step(kFrame);
  auto* shaker = house->getComponent<Shaker>();
  ASSERT_TRUE(shaker) << "a building without its own shaker gets one";
  EXPECT_FLOAT_EQ(shaker->shakeMagnitude, 1.5f);
  EXPECT_FALSE(shaker->enabled());
  EXPECT_NE(house->getComponent<Rigidbody>()->collisionDetectionMode, CollisionDetectionMode::Discrete);
  simulate(0.5);
  EXPECT_EQ(house->transform()->position(), (Vector3{5, 0, 40})) << "it stands until destroyed";

  health->CheckHealth();
  EXPECT_TRUE(shaker->enabled());
  EXPECT_FALSE(house->getComponent<BoxCollider>()->enabled());
  // target() makes the body kinematic and free of gravity, so the collapse itself has to release
  // it. With the collider off as well, no ground can hold the building up.
  EXPECT_FALSE(house->getComponent<Rigidbody>()->isKinematic);
  EXPECT_EQ(clones("Dust"), 1);
  simulate(1.0);
  Vector3 at = house->transform()->position();
  EXPECT_LT(at.y, -1) << "it falls into the ground";
  // The height is left out on both sides, so sinking alone does not count as wandering.
  EXPECT_GT(Vector3::Distance({at.x, 0, at.z}, {5, 0, 40}), 0.1f) << "and wanders while it shakes";
  simulate(2.1);
  EXPECT_EQ(clones("Dust"), 0) << "the dust goes after 3 s";
}

// An effect that is a bare holder of puffs goes with its last puff, whole, so its pooled copy
// burns again from the start as the first one did.
TEST_F(Vehicles, AnEffectGoesWithItsLastPuffAndBurnsAgainAsNew) {
  GameObject* cloud = engine.createObject("Puffs");
  // One puff ends early and two last longer, so the test can look at 1.1 s, when part of the
  // effect is done, and at 3.1 s, when nothing shows.
  for (float lifetime : {1.0f, 3.0f, 3.0f}) {
    GameObject* puff = engine.createObject("Puff", cloud->transform());
    puff->addComponent<MeshRenderer>();
    auto* p = puff->addComponent<EffectPuff>();
    p->lifetime = lifetime;
    p->grow = 2.4f;
  }
  cloud->setActive(false);  // a template
  // Gives one number a child, in child order, with -1 for a hidden one, so a single comparison
  // covers both the size and whether it shows.
  auto scales = [](GameObject* effect) {
    std::vector<float> out;
    for (Transform* t : effect->transform()->children())
      out.push_back(t->gameObject()->activeSelf() ? t->localScale().x : -1);
    return out;
  };
  std::vector<std::vector<float>> uses;
  for (int use = 0; use < 2; ++use) {
    SCOPED_TRACE(use);
    Ref<GameObject> effect = engine.instantiatePooled(*cloud, {0, 0, 0}, Quaternion{});
    ASSERT_TRUE(effect);
    effect->setActive(true);
    // Holds on both passes: the first makes a new copy, and the second takes the one that went
    // back, which leaves the pool empty again.
    EXPECT_EQ(engine.pooledCount(*cloud), 0u);
    simulate(0.5);
    std::vector<float> seen = scales(effect.get());
    simulate(0.6);
    ASSERT_TRUE(effect) << "the effect stays while a puff shows";
    std::vector<float> later = scales(effect.get());
    EXPECT_EQ(later[0], -1) << "the short puff is done";
    EXPECT_GT(later[1], 0);
    simulate(2.0);
    // The object lives on in the pool, yet the Ref reads as missing once the copy has been given
    // back.
    EXPECT_FALSE(effect) << "and the effect goes with the last one";
    EXPECT_EQ(engine.pooledCount(*cloud), 1u) << "whole, back in its pool";
    seen.insert(seen.end(), later.begin(), later.end());
    uses.push_back(seen);
  }
  // Compared exactly, which works because both uses run the same number of equal steps. A scale,
  // age or hidden child carried over from the first use would show up as a difference.
  EXPECT_EQ(uses[1], uses[0]) << "the second use grows and ends as the first did";
  EXPECT_GT(uses[0][0], 1) << "grown on the way";
}

// The wreck's fire as shipped: flames, smoke and sparks, each an emitter. The sparks fly once
// and hide; the effect goes with its last emitter, whole, and its pooled copy plays as new.
TEST_F(Vehicles, AFireOfEmittersGoesWithItsLastOneAndBurnsAgainAsNew) {
  GameObject* fire = engine.loadPrefab("Level/VehicleFire");
  ASSERT_TRUE(fire);
  auto counts = [](GameObject* effect) {
    std::vector<int> out;
    for (Transform* t : effect->transform()->children()) {
      auto* e = t->gameObject()->getComponent<ParticleEmitter>();
      out.push_back(t->gameObject()->activeSelf() && e ? int(e->particles().size()) : -1);
    }
    return out;
  };
  std::vector<std::vector<int>> uses;
  for (int use = 0; use < 2; ++use) {
    SCOPED_TRACE(use);
    Ref<GameObject> effect = engine.instantiatePooled(*fire, {3, 0, 5}, Quaternion{});
    ASSERT_TRUE(effect);
    simulate(0.3);
    std::vector<int> seen = counts(effect.get());
    ASSERT_EQ(seen.size(), 3u);
    for (int n : seen) EXPECT_GT(n, 0) << "each shows at once";
    simulate(1.0);
    std::vector<int> later = counts(effect.get());
    // Goes by position: the sparks have to be the third child of the prefab. The -1 comes from
    // counts() finding the child hidden.
    EXPECT_EQ(later[2], -1) << "the sparks are done";
    EXPECT_GT(later[0], 0);
    simulate(6.0);
    EXPECT_FALSE(effect) << "the fire goes with its last flame";
    EXPECT_EQ(engine.pooledCount(*fire), 1u) << "whole, back in its pool";
    seen.insert(seen.end(), later.begin(), later.end());
    uses.push_back(seen);
  }
  EXPECT_EQ(uses[1], uses[0]) << "the second fire burns as the first did";
}

TEST_F(Vehicles, OnlyVehiclesAndBuildingsAreDestroyed) {
  GameObject* wall = target("wall", "Wall", 0);
  engine.step(kFrame);
  wall->getComponent<VehicleHealth>()->CheckHealth();
  EXPECT_TRUE(wall->getComponent<VehicleHealth>()->temp);
  EXPECT_EQ(quest->currentScore, 0);
  EXPECT_EQ(quest->objectDestroyed, 0);
  // Longer than the 7 s after which a building goes, so the wall was not just slow to be removed.
  // Its temp flag is set all the same.
  simulate(8);
  EXPECT_FALSE(gone(wall));

  // Health left: nothing happens at all.
  GameObject* car = target("car", "Vehicle", 1);
  engine.step(kFrame);
  // Health counts as spent at 0 or below, so 1 point is enough to make the call do nothing.
  car->getComponent<VehicleHealth>()->CheckHealth();
  EXPECT_FALSE(car->getComponent<VehicleHealth>()->temp);
  EXPECT_EQ(quest->objectDestroyed, 0);
}

class Routes : public Vehicles {
protected:
  GameObject* vehicle = nullptr;
  VehicleMovement* route = nullptr;

  // Fills wayPoints in driving order. The default start lies away from the routes: with two or
  // more points the vehicle is put at the first one as it begins, and with fewer it keeps its
  // start.
  void build(const std::vector<Vector3>& points, Vector3 start = {50, 0, 50}) {
    vehicle = engine.createObject("bus");
    vehicle->transform()->setPosition(start);
    route = vehicle->addComponent<VehicleMovement>();
    for (size_t i = 0; i < points.size(); ++i) {
      GameObject* p = engine.createObject("Point" + std::to_string(i));
      p->transform()->setPosition(points[i]);
      route->wayPoints.push_back(p->transform());
    }
  }
};

TEST_F(Routes, WayPointsATenthApartAreReachedOneAFrame) {
  std::vector<Vector3> points;
  for (int i = 0; i < 6; ++i) points.push_back({float(i) * 0.1f, 0, 0});
  build(points);
  auto* driver = vehicle->addComponent<VehicleDriver>();
  // One gap of 0.1 a frame, which is 6 units/s, so the vehicle comes within reach of a new point
  // on every step.
  driver->speed = 0.1f / kFrame;
  driver->loop = false;
  // Each frame the route finds its point within reach and turns to the next; the driver closes up.
  for (int frame = 1; frame <= 5; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    engine.step(kFrame);
    EXPECT_EQ(route->step, frame + 1);
    // Reaching the last point ends the route before the driver moves, so in frame 5 the step goes
    // to 6 while x stays at 0.4.
    EXPECT_NEAR(vehicle->transform()->position().x, 0.1f * float(std::min(frame, 4)), 1e-4f) << "the last point ends the drive";
  }
  EXPECT_TRUE(engine.log().contains("Point1")) << "the first destination is named";
  EXPECT_FALSE(route->begin) << "the last way point ends the route";
  EXPECT_EQ(engine.log().count("function"), 5);
}

TEST_F(Routes, ADriverFollowsTheCornersAndTurnsAtEach) {
  build({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}});
  auto* driver = vehicle->addComponent<VehicleDriver>();
  driver->speed = 5;
  driver->loop = false;
  simulate(1.0);  // halfway up the first side
  EXPECT_EQ(route->step, 1);
  EXPECT_NEAR(vehicle->transform()->position().x, 0, 1e-3f);
  EXPECT_NEAR(vehicle->transform()->position().z, 5, 0.2f);
  // In all 2.2 s at 5 units/s is 11 units, just past the corner at 10, so step names the third
  // point.
  simulate(1.2);
  EXPECT_EQ(route->step, 2);
  EXPECT_GT(vehicle->transform()->forward().x, 0.99f) << "turned towards the second corner on arrival";
  simulate(4.0);
  EXPECT_EQ(route->step, 4);
  EXPECT_FALSE(route->begin);
  Vector3 end = vehicle->transform()->position();
  // A point counts as reached within kArrival, so the vehicle may stop a little short and not on
  // the point itself.
  EXPECT_LT(Vector3::Distance(end, {10, 0, 0}), VehicleMovement::kArrival);
  simulate(1.0);
  EXPECT_EQ(vehicle->transform()->position(), end) << "a finished route without a loop stops";
  EXPECT_LE(engine.log().count("moving"), 3) << "one line a leg, not one a frame";
}

TEST_F(Routes, ALoopingDriverGoesRoundAgainAndAWreckStops) {
  build({{0, 0, 0}, {0, 0, 6}, {6, 0, 6}});
  auto* driver = vehicle->addComponent<VehicleDriver>();
  driver->speed = 6;
  auto* health = vehicle->addComponent<VehicleHealth>();
  vehicle->tag = "Vehicle";
  // loop is left at its default. The round is 20.5 units and 3.6 s at 6 units/s covers 21.6, so
  // the vehicle is about 1 unit into its second lap.
  simulate(3.6);  // 6 + 6 + back 8.5 to the start
  EXPECT_TRUE(route->begin);
  EXPECT_EQ(route->step, 1) << "round again from the first way point";
  health->Health = 0;
  health->CheckHealth();
  Vector3 at = vehicle->transform()->position();
  simulate(1);
  EXPECT_EQ(vehicle->transform()->position(), at);
}

TEST_F(Routes, FewerThanTwoWayPointsLeaveTheVehicleWhereItStands) {
  for (int n : {0, 1}) {
    SCOPED_TRACE(std::to_string(n) + " way points");
    engine.log().clear();
    std::vector<Vector3> points(size_t(n), Vector3{3, 0, 3});
    build(points, {20, 0, 20});
    vehicle->addComponent<VehicleDriver>();
    simulate(0.5);
    EXPECT_EQ(vehicle->transform()->position(), (Vector3{20, 0, 20}));
    EXPECT_FALSE(route->begin);
    // Half a second is 30 frames, so the warning has to be given once and not each frame.
    EXPECT_EQ(engine.log().count("Please assign"), 1);
    EXPECT_EQ(engine.log().count("function"), 0);
    engine.destroy(vehicle);
  }
}

TEST_F(Vehicles, ARemovalWithoutEffectGoesAtTheEndOfItsFrame) {
  GameObject* go = engine.createObject("wreck");
  go->addComponent<DestroyObjectC>();  // duration 0
  engine.step(kFrame);
  EXPECT_EQ(engine.find("wreck"), nullptr) << "removed at the end of the frame it started in";
}

TEST_F(Vehicles, ARemovalWithEffectBurnsThenDropsItsColliderThenGoes) {
  GameObject* fire = engine.createObject("Fire");
  fire->setActive(false);
  Ref<GameObject> go = engine.createObject("wreck");
  go->transform()->setPosition({7, 0, 7});
  auto* box = go->addComponent<BoxCollider>();
  auto* removal = go->addComponent<DestroyObjectC>();
  removal->DestroyEffect = fire;
  removal->duration = 100;  // not used on this path
  removal->setEnabled(false);
  simulate(5);
  EXPECT_EQ(clones("Fire"), 0) << "a disabled removal waits to be switched on";
  // The stages run from here, not from the 5 s spent disabled: the fire at 3 s, the collider off
  // at 6 s and the object gone at 9 s, each checked 0.05 s to either side.
  removal->setEnabled(true);
  simulate(2.95);
  EXPECT_EQ(clones("Fire"), 0);
  simulate(0.1);
  EXPECT_EQ(clones("Fire"), 1);
  simulate(2.9);
  EXPECT_TRUE(box->enabled());
  simulate(0.1);
  EXPECT_FALSE(box->enabled());
  simulate(2.9);
  EXPECT_FALSE(gone(go));
  simulate(0.1);
  EXPECT_TRUE(gone(go));
}

TEST_F(Vehicles, ImpossibleNumbersInAFileAreRefusedByName) {
  struct Case {
    const char* component;
    const char* field;
    const char* value;
  };
  const Case cases[] = {{"Shaker", "shakeMagnitude", "-1"},
                        {"DestroyObjectC", "duration", "-0.5"},
                        {"VehicleDriver", "speed", "-3"},
                        {"EffectPuff", "flicker", "2"},
                        {"EffectPuff", "lifetime", "-1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.component) + "." + c.field);
    std::string error = loadSceneText(engine, std::string(R"({"objects": [{"name": "Bad", "components": [{"type": ")") +
                                                  c.component + R"(", ")" + c.field + R"(": )" + c.value + "}]}]}");
    // The message has to name both the file and the field, so that whoever wrote the number can
    // find it.
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
  // Zero is the lowest value allowed and must load, so the limit on shakeMagnitude is 0 or more,
  // not above 0.
  EXPECT_EQ(loadSceneText(engine, R"({"objects": [{"name": "Fine", "components": [{"type": "Shaker", "shakeMagnitude": 0}]}]})"), "");
}

TEST_F(Vehicles, AMarkerMakesItsBuildingCountOnceItIsShown) {
  struct Case {
    const char* why;
    bool shownFirst;
    int destroyed;
  };
  const Case cases[] = {{"knocked down before the quest shows the marker", false, 0},
                        {"knocked down after", true, 1}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    quest->objectDestroyed = 0;
    GameObject* house = target("house", "Building", 0, {x += 30, 0, 60});
    GameObject* marker = engine.createObject("Marker");
    marker->setActive(false);
    marker->addComponent<AudioSource>();
    marker->addComponent<TargetMarker>()->target = house->getComponent<VehicleHealth>();
    engine.step(kFrame);
    // No step follows before the building falls, so the marker has to link itself to its target as
    // it becomes active, not in a later frame.
    if (c.shownFirst) marker->setActive(true);
    house->getComponent<VehicleHealth>()->CheckHealth();
    EXPECT_EQ(quest->objectDestroyed, c.destroyed);
    EXPECT_EQ(house->getComponent<VehicleHealth>()->PointingTarget.get(), c.shownFirst ? marker : nullptr);
    EXPECT_EQ(house->getComponent<VehicleHealth>()->source.get() != nullptr, c.shownFirst) << "the marker's sound is played at the collapse";
  }
}

TEST_F(Vehicles, DriversQueueBehindWhatIsAheadInTheirLane) {
  // A straight road north with a stopped car at z 20; cars come up behind it and beside it.
  auto driver = [&](const std::string& name, Vector3 from, Vector3 to, float speed) {
    GameObject* go = engine.createObject(name);
    auto* route = go->addComponent<VehicleMovement>();
    for (Vector3 p : {from, to}) {
      GameObject* point = engine.createObject(name + "Point");
      point->transform()->setPosition(p);
      route->wayPoints.push_back(point->transform());
    }
    auto* d = go->addComponent<VehicleDriver>();
    d->speed = speed;
    d->loop = false;
    return go;
  };
  // Speed 0 keeps it at its first way point, z 20, as an obstacle that is still a driver.
  GameObject* stopped = driver("stopped", {0, 0, 20}, {0, 0, 200}, 0);
  GameObject* behind = driver("behind", {0, 0, 0}, {0, 0, 200}, 8);
  GameObject* beside = driver("beside", {3, 0, 0}, {3, 0, 200}, 8);        // the next lane
  // It is only half a unit to the side, so its heading and not its distance is what lets it pass.
  GameObject* oncoming = driver("oncoming", {0.5f, 0, 40}, {0.5f, 0, -200}, 8);  // the other way
  simulate(5);
  // Unhindered it would be at z 40 after 5 s; it stops 7 units short of the car at 20.
  EXPECT_NEAR(behind->transform()->position().z, 20 - 7, 0.2f) << "waits its gap behind";
  EXPECT_GT(beside->transform()->position().z, 35) << "the next lane is free";
  EXPECT_LT(oncoming->transform()->position().z, 0) << "oncoming traffic passes";
  EXPECT_EQ(stopped->transform()->position().z, 20);

  engine.destroy(stopped);
  // From z 13 at 8 units/s this second reaches about 21.
  simulate(1);
  EXPECT_GT(behind->transform()->position().z, 18) << "drives on once the way is clear";
}

}  // namespace
}  // namespace sx::test
