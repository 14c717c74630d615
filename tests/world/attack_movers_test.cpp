// Attack volumes that fly straight or ride with their shooter, and how long they last.
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/reflect/Context.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/BulletStatusC.h"
#include "game/world/BulletShotC.h"

namespace sx::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Builds volumes and characters in an empty engine and steps it by hand, so each test decides how
// much game time passes.
class Movers : public ::testing::Test {
protected:
  Engine engine;
  // Adding 0.5 rounds to the nearest frame. The float 1/60 is a hair above the true value, so 0.5
  // s comes to 29.999998 steps, and plain truncation would run 29 instead of 30.
  void simulate(double seconds) {
    for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) engine.step(kFrame);
  }
  bool gone(const std::string& name) const {
    GameObject* go = engine.find(name);
    return !go || go->destroyQueued();
  }
  // A trigger sphere on a kinematic body, as the game's volumes are.
  GameObject* volume(const std::string& name, Vector3 at, Quaternion turn = {}) {
    GameObject* go = engine.createObject(name);
    go->transform()->setPosition(at);
    go->transform()->setRotation(turn);
    go->addComponent<Rigidbody>()->useGravity = false;
    go->addComponent<SphereCollider>()->isTrigger = true;
    return go;
  }
  GameObject* character(const std::string& name, const std::string& tag, Vector3 at) {
    GameObject* go = engine.createObject(name);
    go->tag = tag;
    go->transform()->setPosition(at);
    go->addComponent<BoxCollider>();
    return go;
  }
};

TEST_F(Movers, AShotFliesItsSpeedAlongItsHeadingAndGoesAfterItsTime) {
  GameObject* shot = volume("Shot", {0, 1, 0}, Quaternion::Euler(0, 90, 0));  // facing +x
  auto* mover = shot->addComponent<BulletShotC>();
  simulate(0.5);
  EXPECT_TRUE(shot->getComponent<Rigidbody>()->isKinematic);
  Vector3 at = shot->transform()->position();
  // The half second is 30 frames at 20/60 = 0.33 units each. The tolerance of 0.4 allows for one
  // frame of flight more or less.
  EXPECT_NEAR(at.x, 10, 0.4f);  // 20 units per second
  EXPECT_NEAR(at.z, 0, 1e-3f);
  EXPECT_NEAR(at.y, 1, 1e-3f);
  // No duration is set, so the default lifetime is tested from both sides: the shot is still there
  // after 0.95 s in all and gone after 1.05 s.
  simulate(0.45);
  EXPECT_FALSE(gone("Shot"));
  simulate(0.1);
  EXPECT_TRUE(gone("Shot"));
  (void)mover;
}

// Five shots fly in one run, 50 units apart along x, each with its own target 3 units ahead on z.
// The spacing keeps a shot and its effect away from the other cases.
TEST_F(Movers, AShotStopsAtTheFirstEnemyUnlessItPiercesAndLeavesItsEffect) {
  GameObject* effect = engine.createObject("Flash");
  effect->setActive(false);
  struct Case {
    const char* tag;
    bool penetrate;  // a piercing volume flies on through enemies
    bool stops;
    int flashes;
  };
  const Case cases[] = {{"Enemy", false, true, 1},     {"Enemy", true, false, 1}, {"Props", false, false, 0},
                        {"Wall", false, false, 0},     {"Untagged", false, false, 0}};
  float x = 0;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    std::string name = "Shot" + std::to_string(n++);
    GameObject* shot = volume(name, {x, 1, 0});
    auto* hit = shot->addComponent<BulletStatusC>();
    hit->hitEffect = effect;  // the mover takes it from the volume
    hit->penetrate = c.penetrate;  // the targets carry no status: only the mover can stop the shot
    // Far longer than the 0.5 s run, so a shot that is gone was stopped by its target and not by
    // its time.
    shot->addComponent<BulletShotC>()->duration = 5;
    character(std::string("Target") + c.tag, c.tag, {x, 1, 3});
    x += 50;
  }
  simulate(0.5);
  // Walks the cases again with x and n restarted, so Shot0 at x 0, Shot1 at x 50 and so on match
  // the order they were made in.
  x = 0;
  n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tag << (c.penetrate ? ", piercing" : ""));
    EXPECT_EQ(gone("Shot" + std::to_string(n++)), c.stops);
    // Shots fly along z, so an effect within 1 unit of the case's x belongs to this shot. The
    // inactive template is named Flash without the suffix and is not counted.
    int flashes = 0;
    for (GameObject* go : engine.sceneObjects())
      if (go->name == "Flash(Clone)" && std::abs(go->transform()->position().x - x) < 1) ++flashes;
    EXPECT_EQ(flashes, c.flashes);
    x += 50;
  }
}

TEST_F(Movers, ABiteRidesWithItsShooterWhereItAppearedAndGoesAfterItsTime) {
  GameObject* rex = engine.createObject("Rex");
  rex->transform()->setPosition({5, 0, 5});
  GameObject* bite = volume("Bite", {5, 2, 8});
  auto* hit = bite->addComponent<BulletStatusC>();
  bite->addComponent<BulletSetParentC>()->duration = 0.25f;
  hit->Setting(10, 0, "Player", rex);  // armed by the attack that made it, before its first frame
  simulate(0.05);
  ASSERT_EQ(bite->transform()->parent(), rex->transform());
  Vector3 at = bite->transform()->position();
  EXPECT_NEAR(Vector3::Distance(at, {5, 2, 8}), 0, 1e-3f);
  // The position is read back with no step in between, so the bite must follow through its parent
  // link. Its offset from Rex is (0, 2, 3), which puts it at z 15 + 3 = 18.
  rex->transform()->setPosition({5, 0, 15});
  EXPECT_NEAR(bite->transform()->position().z, 18, 1e-3f);  // the offset from the jaws stays
  simulate(0.25);
  EXPECT_TRUE(gone("Bite"));
}

TEST_F(Movers, AWallStopsABiteUnlessItPenetrates) {
  for (bool penetrate : {false, true}) {
    SCOPED_TRACE(penetrate ? "penetrating" : "stopped");
    std::string name = penetrate ? "Through" : "Stopped";
    float x = penetrate ? 50.0f : 0.0f;
    GameObject* bite = volume(name, {x, 1, 0});
    auto* m = bite->addComponent<BulletSetParentC>();
    m->duration = 5;
    m->penetrate = penetrate;
    character(name + "Wall", "Wall", {x, 1, 0.5f});
  }
  simulate(0.2);
  EXPECT_TRUE(gone("Stopped"));
  EXPECT_FALSE(gone("Through"));
}

TEST_F(Movers, LifetimesAndSpeedsOutsideReasonStopTheLoad) {
  struct Case {
    const char* component;
    nlohmann::json fields;
    const char* message;  // empty: it loads
  };
  // The document is built from values, not parsed, because JSON text cannot express infinity.
  // dump() prints it as null, so that case's trace shows null.
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"BulletShotC", {{"duration", -1}}, "volume.json: objects[0].components[0].duration: must be a number of seconds, 0 or more"},
      {"BulletShotC", {{"duration", 0}}, ""},
      {"BulletShotC", {{"Speed", inf}}, "Speed"},
      {"BulletSetParentC", {{"duration", -0.5}}, "duration: must be a number of seconds"},
      {"BulletSetParentC", {{"duration", 2}, {"penetrate", true}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.component) + " " + c.fields.dump());
    nlohmann::json component = c.fields;
    component["type"] = c.component;
    nlohmann::json doc = {{"objects", {{{"name", "V"}, {"components", {component}}}}}};
    // Stays empty when the load succeeds, which is what the cases with an empty message compare
    // against. An exception of another type is not caught and fails the test.
    std::string error;
    try {
      engine.loadObjects(doc, "volume.json");
    } catch (const LoadError& e) {
      error = e.what();
    }
    if (*c.message) {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "");
    }
  }
}

}  // namespace
}  // namespace sx::test
