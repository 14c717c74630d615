// The pet's mind: following, noticing, chasing, chains of strikes and their timing, flinching,
// the leash, the global freeze and the eat key.
#include <gtest/gtest.h>

#include "CombatHarness.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/AIfriendC.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/GlobalConditionC.h"

namespace sx::test {
namespace {

// The engine must stay declared first: members are built in order of declaration, and the master
// and the strike are both created in it.
class Ally : public ::testing::Test {
protected:
  Engine engine;
  StatusC* rex = character(engine, "Rex", "Player", 1000);
  GameObject* strike = engine.createObject("Strike");

  void SetUp() override {
    // The strike serves as a template and stays inactive. Its copies are named "Strike(Clone)", so
    // the template itself is never counted as a strike.
    strike->addComponent<BulletStatusC>();
    strike->setActive(false);
  }
  // The freeze flag is static and outlives the engine. Without this reset a test that stops early
  // would leave the following ones frozen.
  void TearDown() override { GlobalConditionC::freezeAll = false; }

  // The number of clips sets how many strikes make up one chain. The pet starts untagged; it is
  // its own behaviour that must tag it as an ally.
  AIfriendC* pet(Vector3 at, int clips = 3) {
    StatusC* s = character(engine, "Pet", "Untagged", 500);
    s->transform()->setPosition(at);
    s->gameObject()->addComponent<CharacterController>();
    auto* ai = s->gameObject()->addComponent<AIfriendC>();
    ai->master = rex->transform();
    ai->attackPrefab = strike;
    ai->attackAnimation.assign(size_t(clips), "strike");
    return ai;
  }

  // An enemy here is only a tag and a position, without health or collider, and that is enough for
  // an ally to notice and attack it.
  GameObject* enemy(Vector3 at) {
    GameObject* go = engine.createObject("Soldier");
    go->tag = "Enemy";
    go->transform()->setPosition(at);
    return go;
  }

  // Counts the strikes alive right now, leaving out those already queued for destruction, so the
  // number can also fall.
  int strikes() { return live(engine, "Strike(Clone)"); }
};

TEST_F(Ally, WithNoEnemyLeftItComesToItsMasterAndPausesWithoutAttacking) {
  AIfriendC* ai = pet({20, 0, 0});
  simulate(engine, 8);
  EXPECT_EQ(ai->gameObject()->tag, "Ally");
  EXPECT_EQ(ai->followTarget.get(), rex->transform());
  EXPECT_EQ(ai->followState, AIStatef::Pausing);
  EXPECT_LE((ai->transform()->position() - rex->transform()->position()).magnitude(), 7.2f);
  EXPECT_GE(engine.log().count("pausing"), 1);
  EXPECT_EQ(engine.log().count("attacking"), 0);
  EXPECT_EQ(strikes(), 0);
}

TEST_F(Ally, ChainsStrikeOnTheirTimingAndFollowEachOtherWhileTheEnemyStaysNear) {
  AIfriendC* ai = pet({0, 0, 2});
  enemy({0, 0, 42});
  double engaged = -1;
  std::vector<double> at;
  int seen = 0;
  // Runs until four strikes are seen or 14 seconds pass. A strike is noted when the count rises
  // from one frame to the next; the count is stored on every frame, so that a strike disappearing
  // does not hide the next one.
  for (int i = 0; i < 60 * 14 && at.size() < 4; ++i) {
    engine.step(frame);
    if (engaged < 0 && engine.log().count("attacking") > 0) engaged = engine.time().time();
    int n = strikes();
    if (n > seen) at.push_back(engine.time().time());
    seen = n;
  }
  ASSERT_GT(engaged, 0);
  // The enemy started 40 away: the ally walked up to 30 before engaging.
  EXPECT_NEAR((ai->transform()->position() - Vector3(0, 0, 42)).magnitude(), 30, 0.2f);
  ASSERT_EQ(at.size(), 4u);
  // Seconds after engaging. Strikes within a chain are 1.3 apart; with three clips the fourth
  // opens a new chain, 2.3 after the third.
  const double expected[] = {0.5, 1.8, 3.1, 5.4};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(at[i] - engaged, expected[i], 3 * frame) << "strike " << i;
  GameObject* one = named(engine, "Strike(Clone)");
  ASSERT_NE(one, nullptr);
  auto* armed = one->getComponent<BulletStatusC>();
  // The strike carries the master's tag, although the ally's own is "Ally", while the shooter is
  // still the pet itself.
  EXPECT_EQ(armed->shooterTag, "Player");
  EXPECT_EQ(armed->shooter.get(), ai->gameObject());
}

TEST_F(Ally, AnIdleAllyNoticesOnlyEnemiesAboutItsOwnLevel) {
  // Both enemies are equally far away on the level; only the height differs. At 5 the ally ignores
  // the enemy and at 3 it sets off, so the limit lies between.
  struct Case {
    float height;
    AIStatef state;
  } cases[] = {{5, AIStatef::Idle}, {3, AIStatef::Moving}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    AIfriendC* ai = pet({0, 0, 2});
    GameObject* e = enemy({0, c.height, 60});
    simulate(engine, 0.5);
    EXPECT_EQ(ai->followState, c.state);
    // Destruction is queued, so a step is needed before the next case; otherwise its pet could
    // still find the old enemy.
    engine.destroy(ai->gameObject());
    engine.destroy(e);
    engine.step(frame);
  }
}

TEST_F(Ally, FarFromItsMasterItIsCarriedStraightAtItOnTopOfItsWalk) {
  // From 60 away the carrying adds another 4 to the 4 walked in a second. From 40 away there is
  // only the walk.
  struct Case {
    float from;
    float covered;  // in one second at speed 4
  } cases[] = {{60, 8}, {40, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    AIfriendC* ai = pet({0, 0, c.from});
    engine.step(frame);  // started
    float z0 = ai->transform()->position().z;
    simulate(engine, 1);
    EXPECT_NEAR(z0 - ai->transform()->position().z, c.covered, 0.2f);
    engine.destroy(ai->gameObject());
    engine.step(frame);
  }
}

TEST_F(Ally, BeyondTheLeashItIsCarriedThroughWallsAndSetDownOnTheGround) {
  struct Case {
    const char* why;
    float from;             // the pet's distance from its master, along +Z
    float wallNear, wallFar;  // the wall's faces, along +Z
    float masterGround;     // the floor's top from the wall to the master (0 on the pet's side)
    bool arrives;
  };
  const Case cases[] = {
      {"a wall wholly beyond the leash", 80, 55, 65, 0, true},
      {"a wall the leash ends inside", 80, 45, 55, 0, true},
      {"the master's side of the wall lies lower", 80, 55, 65, -1.5f, true},
      {"within the leash a wall still stops it", 30, 15, 20, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case has its own engine, so floors and walls of one never stand in another.
    Engine e;
    e.physics();
    auto box = [&](const char* name, Vector3 centre, Vector3 size) {
      GameObject* go = e.createObject(name);
      go->transform()->setPosition(centre);
      go->addComponent<BoxCollider>()->size = size;
    };
    // The two floors meet under the middle of the wall. For faces at 55 and 65 the middle is 60:
    // the master's floor runs from -140 to 60 and the pet's from 60 to 260.
    const float mid = (c.wallNear + c.wallFar) / 2;
    box("NearFloor", {0, c.masterGround - 0.5f, mid - 100}, {40, 1, 200});
    box("FarFloor", {0, -0.5f, mid + 100}, {40, 1, 200});
    // As wide as the floors, so there is no way around its ends.
    box("Wall", {0, 5, mid}, {40, 10, c.wallFar - c.wallNear});
    StatusC* master = character(e, "Rex", "Player", 1000);
    master->transform()->setPosition({0, c.masterGround, 0});
    StatusC* s = character(e, "Pet", "Untagged", 500);
    s->transform()->setPosition({0, 0, c.from});
    auto* cc = s->gameObject()->addComponent<CharacterController>();
    auto* ai = s->gameObject()->addComponent<AIfriendC>();
    ai->master = master->transform();
    ai->attackAnimation.assign(1, "strike");
    // Even walking all 80 units at a speed of 4 takes 20 seconds, so a pet that has not arrived by
    // now was stopped, not slow.
    simulate(e, 30);
    Vector3 at = ai->transform()->position();
    if (c.arrives) {
      EXPECT_LE(Vector3::Distance(at, master->transform()->position()), 7.5f) << "at z " << at.z;
      EXPECT_NEAR(at.y, c.masterGround, 0.05f) << "standing on the floor it came to";
    } else {
      EXPECT_NEAR(at.z, c.wallFar + cc->radius, 0.1f) << "against the wall's far side";
      EXPECT_NEAR(at.y, 0, 0.05f);
    }
    // It walks on by its controller from where it was set down: nothing pulls it back.
    EXPECT_LT(std::fabs(at.z - mid), 100.0f);
    // A body touching a face has its centre one radius away from it, so the forbidden band is the
    // wall widened by the radius. The 0.05 leaves room for a pet resting against the far face.
    EXPECT_FALSE(at.z > c.wallNear - cc->radius && at.z < c.wallFar + cc->radius - 0.05f) << "not left in the wall";
  }
}

TEST_F(Ally, AHitInTheWindUpCancelsTheStrikeUnlessTheAllyIsStable) {
  struct Case {
    bool stability;
    int strikes;
  } cases[] = {{false, 0}, {true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stability);
    AIfriendC* ai = pet({0, 0, 2});
    ai->stability = c.stability;
    GameObject* e = enemy({0, 0, 20});
    while (engine.log().count("attacking") == 0) engine.step(frame);
    // The strike is due 0.5 seconds after engaging, so a hit at 0.2 lands in the wind-up. The
    // later 0.5 brings the time to 0.7, past the first strike and before a second at 1.8.
    simulate(engine, 0.2);
    ai->gameObject()->sendMessage("Flinch", Value(Vector3(0, 0, -1)));
    // Checked without a step in between: the message takes effect at once.
    EXPECT_EQ(ai->flinch, !c.stability);
    simulate(engine, 0.5);
    EXPECT_EQ(strikes(), c.strikes);
    engine.destroy(ai->gameObject());
    engine.destroy(e);
    for (GameObject* go : engine.sceneObjects())
      if (go->name == "Strike(Clone)") engine.destroy(go);
    // The wait above ends when "attacking" is in the log, so a line left from this case would end
    // the next wait before its ally engaged.
    engine.log().clear();
    engine.step(frame);
  }
}

TEST_F(Ally, TheGlobalFreezeHoldsItStillAndStopsItsSearch) {
  AIfriendC* ai = pet({0, 0, 20});
  GameObject* far = enemy({0, 0, 90});
  GlobalConditionC::freezeAll = true;
  simulate(engine, 0.5);
  // Only 5 away against 70 for the first enemy, so a running search would switch to it. The target
  // must stay the same while frozen and change within one step after the release.
  GameObject* near = enemy({0, 0, 25});
  simulate(engine, 0.5);
  // An exact comparison, since a frozen ally must not drift even slightly.
  EXPECT_EQ(ai->transform()->position(), Vector3(0, 0, 20));
  EXPECT_EQ(ai->followTarget.get(), far->transform());
  GlobalConditionC::freezeAll = false;
  engine.step(frame);
  EXPECT_EQ(ai->followTarget.get(), near->transform());
}

TEST_F(Ally, TheEatKeyTurnsItToThePlayerOnlyWithAnEatClip) {
  struct Case {
    const char* clip;
    bool faces;
  } cases[] = {{"", false}, {"eat", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip);
    AIfriendC* ai = pet({4, 0, 0});  // facing +Z, the master to its left
    ai->eatAnimation = c.clip;
    bool press = true;
    engine.addInputSource([&press](Engine& e) { e.input().setKey(KeyCode::E, press); });
    engine.step(frame);
    press = false;
    // The master lies in direction -X from the pet. Facing +Z gives 0 and facing the master gives
    // 1; above 0.99 means turned to within about 8 degrees.
    float towards = Vector3::Dot(ai->transform()->forward(), Vector3(-1, 0, 0));
    EXPECT_EQ(towards > 0.99f, c.faces) << towards;
    engine.destroy(ai->gameObject());
    engine.step(frame);
  }
}

}  // namespace
}  // namespace sx::test
