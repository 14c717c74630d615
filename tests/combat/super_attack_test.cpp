// The super attack: the stored count, picking by taps through the camera, the attack killing the
// picks one after another, the fifth tap, cancelling, and the refill for a watched video.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/combat/HitOnpoint.h"
#include "game/combat/StatusC.h"
#include "game/play/QuestManager.h"
#include "game/world/ai/PatrollingAiC.h"
#include "platform/AndroidActivity.h"
#include "../support/Probe.h"

namespace sx::test {
namespace {


// A street seen from above and behind the creature, five soldiers in a row, the quest driver
// with its game buttons and minimap, and the super attack's controls.
constexpr const char* kScene = R"({"objects": [
 {"name": "Cam", "tag": "MainCamera", "position": [0, 18, -22], "rotation": [40, 0, 0], "components": [{"type": "Camera"}]},
 {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
 {"name": "Player", "tag": "Player", "position": [0, 0, -10],
  "components": [{"type": "StatusC", "maxHealth": 500, "health": 500},
                 {"type": "Animator", "controller": "creature"},
                 {"type": "PlayerMotivarAnimationC"},
                 {"type": "AttackTriggerC", "useMotivar": true, "attackPoint": "Player/Cast",
                  "skill": [{"skillName": "Fire ball", "skillAnimation": "cast"}, {}, {}]},
                 {"type": "HitOnpoint", "CastEffect": "Player/Cast", "WatchVideoMsg": "Canvas/Refill",
                  "AttackLeftText": "Canvas/GameBtns/Super/Count", "SpecialAttackPrefab": "Player/CastGlow",
                  "attackBtn": "Canvas/Attack", "pickPanel": "Canvas/Picking"}],
  "children": [{"name": "Cast", "active": false},
               {"name": "Body", "active": false, "components": [{"type": "BoxCollider", "center": [0, 2, 0], "size": [3, 4, 3]}]}]},
 {"name": "Soldier", "tag": "Enemy", "places": [[-6, 0, 0], [-3, 0, 0], [0, 0, 0], [3, 0, 0], [6, 0, 0]],
  "components": [{"type": "StatusC", "maxHealth": 50, "health": 50},
                 {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.6, "height": 2},
                 {"type": "PatrollingAiC"}],
  "children": [{"name": "Target", "active": false}, {"name": "Selected", "active": false}]},
 {"name": "Crate", "position": [0, 0.5, 8], "components": [{"type": "BoxCollider"}]},
 {"name": "Map", "components": [{"type": "Canvas"}]},
 {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
   {"name": "GameBtns", "rect": "stretch", "children": [
     {"prefab": "UI/Button", "name": "Super", "set": {"Button.onClick": [{"target": "Player", "call": "HitOnpoint.GetTargets"}]},
      "children": [{"prefab": "UI/Label", "name": "Count"}]}]},
   {"prefab": "UI/Button", "name": "Attack", "active": false,
    "set": {"Button.onClick": [{"target": "Player", "call": "HitOnpoint.BeginSuperAttack"}]}},
   {"name": "Picking", "active": false, "children": [
     {"prefab": "UI/Button", "name": "Cancel", "set": {"Button.onClick": [{"target": "Player", "call": "HitOnpoint.CancelAttack"}]}}]},
   {"name": "Refill", "active": false, "children": [
     {"prefab": "UI/Button", "name": "Watch", "set": {"Button.onClick": [{"target": "Player", "call": "HitOnpoint.watchVideo"}]}}]}]},
 {"name": "QuestManager", "components": [{"type": "QuestManager", "Player": "Player", "GameBtns": "Canvas/GameBtns", "mapPnl": "Map"}]}
]})";

// The fixture loads the scene into a new engine for each test, so counts, picks and deaths never
// carry over. Tests act as a player would: press clicks a visible button, tapOn and tapAt touch
// the screen through the camera, and runAttack steps frames until the attack ends. Each of these
// runs engine frames itself, so a test can check results right after the call.
class SuperAttack : public ::testing::Test {
protected:
  Engine engine{config()};
  HitOnpoint* super = nullptr;
  std::vector<GameObject*> soldiers;
  // tapAt queues points here and the input source registered in SetUp hands them over. A point
  // waits until the next step, then is dropped, so one entry is one tap.
  std::vector<Vector2> taps;                 // tapped on the next frame
  // Filled only by runAttack. Look a soldier up only after checking the size, because operator[]
  // on a map adds a zero entry for a missing key.
  std::map<GameObject*, double> diedAt;      // scaled time of each death

  virtual EngineConfig config() { return realContent(); }
  // A hook that runs before the input source and the scene are in place; here it does nothing.
  virtual void beforeLoad() {}

  void SetUp() override {
    beforeLoad();
    // The engine calls this while stepping. Clearing the list after the hand-over keeps a tap from
    // repeating on later frames.
    engine.addInputSource([this](Engine& e) {
      for (Vector2 p : taps) e.input().tap(p);
      taps.clear();
    });
    // loadSceneText returns an error text, and an empty one means the scene loaded. A fatal
    // failure in SetUp makes GoogleTest skip the test body, so no test runs on half a scene.
    ASSERT_EQ(loadSceneText(engine, kScene), "");
    // The scene's one Soldier entry has five places, which load as Soldier1 to Soldier5. The
    // vector counts from 0, so soldiers[0] is Soldier1 at x = -6 and soldiers[4] is Soldier5 at x
    // = 6.
    for (int i = 1; i <= 5; ++i) {
      GameObject* s = objectAt(engine, "Soldier" + std::to_string(i));
      ASSERT_NE(s, nullptr);
      auto* mover = s->getComponent<PatrollingAiC>();
      // The scene text leaves these two fields unset, so they are joined here to the soldier's own
      // children. marked and selected read the same children, which is how a test sees what the
      // picking code switched on or off.
      mover->Target = s->transform()->find("Target")->gameObject();
      mover->SelectedParticles = s->transform()->find("Selected");
      soldiers.push_back(s);
    }
    super = objectAt(engine, "Player")->getComponent<HitOnpoint>();
    // The components need a frame to start before a test looks at them. The three settings below
    // come after it, so whatever that first frame does to them, each test begins with the camera
    // on, the game buttons up and the creature tagged Player.
    engine.step(frame);
    // The quest has started: its camera and game buttons are up.
    at("Cam")->setActive(true);
    at("Canvas/GameBtns")->setActive(true);
    at("Player")->tag = "Player";
  }

  GameObject* at(const std::string& path) { return objectAt(engine, path); }
  // An object counts as shown only if its parents are active too, as with the buttons inside
  // GameBtns. A path that finds nothing also reads as not shown.
  bool shown(const std::string& path) { return at(path) && at(path)->activeInHierarchy(); }
  // Goes through the button's own onClick list, so the scene's wiring is tested along with the
  // method it calls. The visibility check keeps a test from using a control the player could not
  // reach. The frame afterwards lets the effects of the click settle before the caller checks
  // them.
  void press(const std::string& path) {
    ASSERT_TRUE(shown(path)) << path << " cannot be pressed while hidden";
    ASSERT_TRUE(at(path)->getComponent<Button>()->press()) << path;
    engine.step(frame);
  }
  // A finger on the middle of the object as the camera shows it.
  void tapOn(const GameObject* go) { tapAt(go->transform()->position() + Vector3{0, 1, 0}); }
  // Projects the world point to the screen, so the tap has to find its way back through the camera
  // as a real finger's would. tapOn aims 1 above the object's origin, which for a soldier is the
  // centre of its capsule. The step at the end delivers the tap at once.
  void tapAt(Vector3 world) {
    Vector3 s = Camera::main(engine)->worldToScreenPoint(world);
    taps.push_back({s.x, s.y});
    engine.step(frame);
  }
  // Reads the child's own switch, not its visibility in the hierarchy. The index counts from 0, as
  // in soldiers.
  bool marked(int i) { return soldiers[size_t(i)]->transform()->find("Target")->gameObject()->activeSelf(); }
  bool selected(int i) { return soldiers[size_t(i)]->transform()->find("Selected")->gameObject()->activeSelf(); }
  bool dead(int i) { return soldiers[size_t(i)]->getComponent<StatusC>()->dead; }
  // Steps until the super attack is over, noting when each soldier died.
  void runAttack(double maxSeconds = 10) {
    // The limit keeps a stuck attack from hanging the test. It counts frame time, while deaths are
    // noted in scaled time: four picks take 1.5 + 4 x 0.5 = 3.5 scaled seconds, about 5 seconds of
    // frames at the attack's 0.7 speed, well inside the default 10.
    for (int n = 0; n < int(maxSeconds / frame) && super->attacking(); ++n) {
      // The step comes before the look at the soldiers, so a death is noted at the end of the
      // frame it happened in. Only the first sighting is kept, since a dead soldier that stays in
      // the scene is seen again on later frames.
      engine.step(frame);
      for (GameObject* s : soldiers)
        if (s->getComponent<StatusC>()->dead && !diedAt.count(s)) diedAt[s] = engine.time().time();
    }
  }
  QuestManager* quest() { return at("QuestManager")->getComponent<QuestManager>(); }
};

TEST_F(SuperAttack, AFreshInstallHasOneSuperAttackOnTheButton) {
  EXPECT_EQ(super->AttackLeft, 1);
  EXPECT_EQ(at("Canvas/GameBtns/Super/Count")->getComponent<Text>()->text, "1");
  // The scene text gives HitOnpoint no QM, so the component must have found the quest driver by
  // itself.
  EXPECT_EQ(super->QM.get(), quest());
}

TEST_F(SuperAttack, PickingSlowsTheGameMarksEveryEnemyAndHidesTheGame) {
  press("Canvas/GameBtns/Super");
  EXPECT_TRUE(super->GetTarget);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.15f);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(marked(i)) << i;
  EXPECT_FALSE(shown("Canvas/GameBtns"));
  EXPECT_FALSE(at("Map")->getComponent<Canvas>()->enabled());
  // The tag changes for as long as the game is hidden; the tests for the attack, the cancel and
  // the refill check that it comes back.
  EXPECT_EQ(at("Player")->tag, "Untagged");
  EXPECT_TRUE(shown("Canvas/Picking"));
  EXPECT_FALSE(shown("Canvas/Attack")) << "the attack button waits for the first pick";

  tapOn(at("Crate"));
  // The Ground box is 1 high and centred at y = -0.5, so its top is y = 0 and this point lies
  // right on it, away from the row of soldiers.
  tapAt({10, 0, -4});  // the street
  EXPECT_EQ(super->noOfEnemies, 0) << "taps on anything but a marked enemy do nothing";
  tapOn(soldiers[1]);
  EXPECT_EQ(super->noOfEnemies, 1);
  // Picks are stored in the order of the taps, starting at slot 0, and the attack later works
  // through them in that order.
  EXPECT_EQ(super->EnemiesPicked[0].get(), soldiers[1]);
  // A pick swaps one marker for the other. The second tap below meets a soldier that is no longer
  // marked, so it adds nothing.
  EXPECT_FALSE(marked(1));
  EXPECT_TRUE(selected(1));
  EXPECT_TRUE(shown("Canvas/Attack"));
  tapOn(soldiers[1]);
  EXPECT_EQ(super->noOfEnemies, 1) << "a picked enemy is not picked twice";
}

TEST_F(SuperAttack, ATapGoesPastTheCreaturesOwnBodyButNotPastAWall) {
  // The creature stands between the camera and the middle soldier.
  GameObject* body = at("Player/Body");
  // Body is inactive in the scene, so in the other tests it cannot stand in the way of a tap.
  body->setActive(true);
  // From the camera at (0, 18, -22) to the aim at (0, 1, 0) the line sinks to y = 4 near z = -3.9.
  // The body now spans z from -5.5 to -2.5 and is 4 high, so the line enters it through the top.
  at("Player")->transform()->setPosition({0, 0, -4});
  press("Canvas/GameBtns/Super");
  Vector3 aim = soldiers[2]->transform()->position() + Vector3{0, 1, 0};
  Vector3 cam = at("Cam")->transform()->position();
  // The first assertion keeps the next line from reading an empty result. Together they prove that
  // a plain raycast stops at the body; without that, the pick below would show nothing about
  // passing through it.
  ASSERT_TRUE(engine.physics().raycast(cam, (aim - cam).normalized()).has_value());
  ASSERT_EQ(engine.physics().raycast(cam, (aim - cam).normalized())->gameObject, body) << "the body is in the way";
  tapOn(soldiers[2]);
  EXPECT_EQ(super->noOfEnemies, 1);
  EXPECT_TRUE(selected(2));

  at("Crate")->transform()->setPosition({3, 1, -2});  // now a crate hides the next one
  // The camera looks down steeply, so the crate is moved in front of the soldier at x = 3 and
  // enlarged threefold to reach up into the line of the tap.
  at("Crate")->transform()->setLocalScale({3, 3, 3});
  tapOn(soldiers[3]);
  EXPECT_EQ(super->noOfEnemies, 1) << "what stands in front is what a tap meets";
}

TEST_F(SuperAttack, PicksDieOneAfterAnotherAndTheGameComesBack) {
  press("Canvas/GameBtns/Super");
  tapOn(soldiers[0]);
  tapOn(soldiers[3]);
  // Taken before the button is pressed, so the times below include the wind-up.
  double start = engine.time().time();
  press("Canvas/Attack");
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.7f);
  EXPECT_EQ(super->AttackLeft, 0);
  // The fallback of -1 tells a stored 0 from a key that was never written. The count is saved as
  // the attack begins, not when it ends.
  EXPECT_EQ(engine.prefs().getInt("S_Atk", -1), 0);
  EXPECT_TRUE(shown("Player/Cast"));
  EXPECT_FALSE(shown("Canvas/Attack"));
  EXPECT_TRUE(at("Player")->getComponent<Animator>()->currentState().isName("cast")) << "the first skill's animation";
  runAttack();
  // This must hold before the lookups below, which would otherwise add a zero time for a soldier
  // that did not die.
  ASSERT_EQ(diedAt.size(), 2u);
  EXPECT_NEAR(diedAt[soldiers[0]] - start, 2.0, 0.05) << "1.5 s wind-up, then 0.5 s per pick";
  // The second pick waits for the first: 1.5 + 0.5 + 0.5 = 2.5 s. The 0.05 leaves room for deaths
  // being noted at whole frames.
  EXPECT_NEAR(diedAt[soldiers[3]] - start, 2.5, 0.05);
  EXPECT_EQ(quest()->enemyDead, 2);
  EXPECT_FALSE(dead(1));
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(shown("Canvas/GameBtns"));
  EXPECT_TRUE(at("Map")->getComponent<Canvas>()->enabled());
  EXPECT_EQ(at("Player")->tag, "Player");
  EXPECT_FALSE(shown("Player/Cast"));
  EXPECT_EQ(at("Canvas/GameBtns/Super/Count")->getComponent<Text>()->text, "0");
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(marked(i)) << i;
}

TEST_F(SuperAttack, WithNobodyPickedItStillSpendsOneAndPlaysTheEffect) {
  press("Canvas/GameBtns/Super");
  super->BeginSuperAttack();  // the button only shows after a pick; a control bound elsewhere
  engine.step(frame);
  EXPECT_EQ(super->AttackLeft, 0);
  EXPECT_EQ(engine.prefs().getInt("S_Atk", -1), 0);
  EXPECT_TRUE(shown("Player/Cast"));
  int fx = 0;
  // A comparison adds 0 or 1, so fx ends as the number of spawned copies. Expecting exactly 1 also
  // catches an effect that is spawned twice.
  for (GameObject* go : engine.sceneObjects()) fx += go->name == "CastGlow(Clone)";
  EXPECT_EQ(fx, 1) << "the special-attack effect is spawned";
  runAttack();
  EXPECT_TRUE(diedAt.empty());
  EXPECT_EQ(quest()->enemyDead, 0);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
}

TEST_F(SuperAttack, APickDestroyedBeforeItsTurnIsSkippedWithoutWaiting) {
  press("Canvas/GameBtns/Super");
  for (int i : {0, 1, 2}) tapOn(soldiers[size_t(i)]);
  double start = engine.time().time();
  press("Canvas/Attack");
  // The attack has begun but is still in its wind-up, so the soldier vanishes while its slot waits
  // in the list of picks.
  engine.destroy(soldiers[1]);
  // runAttack reads the StatusC of each soldier in the vector, so the destroyed one has to leave
  // it. The later ones move down: soldiers[1] is now the third pick, expected at 2.5 s, where a
  // wait for the missing one would make it 3.0 s.
  std::erase(soldiers, soldiers[1]);
  runAttack();
  ASSERT_EQ(diedAt.size(), 2u);
  EXPECT_NEAR(diedAt[soldiers[0]] - start, 2.0, 0.05);
  EXPECT_NEAR(diedAt[soldiers[1]] - start, 2.5, 0.05) << "no half second for the one that was gone";
  EXPECT_EQ(quest()->enemyDead, 2);
}

TEST_F(SuperAttack, APickKilledMeanwhileDoesNotCountTwice) {
  press("Canvas/GameBtns/Super");
  tapOn(soldiers[0]);
  tapOn(soldiers[1]);
  press("Canvas/Attack");
  // 1000 damage against 50 health kills at once, during the wind-up. The attack still reaches this
  // pick later, and the total must end at 2, not 3.
  soldiers[0]->getComponent<StatusC>()->OnDamage(1000, 0);  // no death body: the object stays
  EXPECT_EQ(quest()->enemyDead, 1);
  runAttack();
  EXPECT_EQ(quest()->enemyDead, 2);
}

TEST_F(SuperAttack, TheFifthTapEndsPickingAndTheButtonAttacksTheFour) {
  press("Canvas/GameBtns/Super");
  for (int i = 0; i < 4; ++i) tapOn(soldiers[size_t(i)]);
  EXPECT_TRUE(marked(4));
  // Four is the most that can be picked. This tap does not add the fifth soldier; it ends the
  // picking and takes down the remaining marks, while the four picks stay.
  tapOn(soldiers[4]);
  EXPECT_EQ(super->noOfEnemies, 4);
  EXPECT_FALSE(super->GetTarget);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(marked(i)) << i;
  EXPECT_TRUE(shown("Canvas/Attack"));
  EXPECT_FALSE(shown("Canvas/GameBtns")) << "the game stays hidden until the attack or a cancel";
  // Slow motion outlasts the picking and changes only when the attack or a cancel takes over.
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.15f);
  press("Canvas/Attack");
  runAttack();
  EXPECT_EQ(diedAt.size(), 4u);
  EXPECT_FALSE(dead(4));
  EXPECT_EQ(quest()->enemyDead, 4);
}

TEST_F(SuperAttack, CancelHidesTheMarksAndForgetsThePicks) {
  // With two in store, a cancel that wrongly spent one would show as 1, and there is still one for
  // the second attempt.
  super->AttackLeft = 2;
  press("Canvas/GameBtns/Super");
  tapOn(soldiers[0]);
  tapOn(soldiers[1]);
  press("Canvas/Picking/Cancel");
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(shown("Canvas/GameBtns"));
  EXPECT_EQ(at("Player")->tag, "Player");
  EXPECT_FALSE(shown("Canvas/Attack"));
  EXPECT_FALSE(shown("Canvas/Picking"));
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(marked(i)) << i;
    EXPECT_FALSE(selected(i)) << i;
  }
  EXPECT_EQ(super->AttackLeft, 2) << "a cancel spends nothing";

  // The next attempt kills only what it picked, not the cancelled picks.
  press("Canvas/GameBtns/Super");
  tapOn(soldiers[4]);
  press("Canvas/Attack");
  runAttack();
  // Had the cancelled picks stayed in the list, three soldiers would have died here.
  EXPECT_EQ(diedAt.size(), 1u);
  EXPECT_TRUE(dead(4));
  EXPECT_EQ(quest()->enemyDead, 1);
}

TEST_F(SuperAttack, AfterTheLastOneTheButtonOffersARefillThatAVideoPays) {
  press("Canvas/GameBtns/Super");
  tapOn(soldiers[0]);
  press("Canvas/Attack");
  runAttack();
  ASSERT_EQ(super->AttackLeft, 0);

  // The same button as before, but with nothing in store it opens the refill panel instead of
  // starting to pick.
  press("Canvas/GameBtns/Super");
  EXPECT_FALSE(super->GetTarget);
  EXPECT_TRUE(shown("Canvas/Refill"));
  EXPECT_FALSE(shown("Canvas/GameBtns"));
  EXPECT_EQ(at("Player")->tag, "Untagged");
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f) << "no slow motion without a super attack";
  // Starts at 1 because soldiers[0] died in the first attack.
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(marked(i)) << i;

  AndroidActivity::of(engine).repliesPerVideo = 2;  // the video side has been seen to report twice
  press("Canvas/Refill/Watch");
  EXPECT_EQ(super->AttackLeft, 0) << "nothing before the video has played";
  // With two replies per video and two presses, paying for each reply or press would give more
  // than one. The count of 1 below shows that a single video pays once.
  press("Canvas/Refill/Watch");  // impatient second press while the video plays
  simulate(engine, 3);
  EXPECT_EQ(super->AttackLeft, 1);
  EXPECT_EQ(engine.prefs().getInt("S_Atk", -1), 1);
  EXPECT_EQ(at("Canvas/GameBtns/Super/Count")->getComponent<Text>()->text, "1");
  EXPECT_FALSE(shown("Canvas/Refill"));
  EXPECT_TRUE(shown("Canvas/GameBtns"));
  EXPECT_EQ(at("Player")->tag, "Player");
}

TEST_F(SuperAttack, AVideoClosedEarlyPaysNothing) {
  super->AttackLeft = 0;
  press("Canvas/GameBtns/Super");
  // Set before the button is pressed, so it applies to the video that press starts. The refill
  // panel staying open lets the player try again.
  AndroidActivity::of(engine).watchToEnd = false;
  press("Canvas/Refill/Watch");
  simulate(engine, 3);
  EXPECT_EQ(super->AttackLeft, 0);
  EXPECT_TRUE(shown("Canvas/Refill"));
}

TEST_F(SuperAttack, AScenePresetWithImpossiblePicksStopsAtLoad) {
  // A creature holds at most four picks, so valid values run from 0 to 4. 5 is the first one too
  // many, -1 the first below, and the load must refuse them with an error that names the field. 4
  // itself still loads.
  for (const char* n : {"-1", "5", "99"}) {
    std::string error = loadSceneText(engine, std::string(R"({"objects": [{"name": "Bad", "components": [{"type": "HitOnpoint", "noOfEnemies": )") + n + "}]}]}");
    EXPECT_NE(error.find("noOfEnemies"), std::string::npos) << n << ": " << error;
  }
  EXPECT_EQ(loadSceneText(engine, R"({"objects": [{"name": "Fine", "components": [{"type": "HitOnpoint", "noOfEnemies": 4}]}]})"), "");
}

// ---- the stored count ------------------------------------------------------------------------

class StoredCount : public ::testing::Test {
protected:
  // The test's name is part of the folder's name, so tests in one run do not share saved data. The
  // folder is removed before and after the test, which also clears what an interrupted run left
  // behind.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("stomrax-super-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::remove_all(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Engines made from this config within one test use the same folder, which is how one engine
  // reads what an earlier one saved.
  EngineConfig config() {
    EngineConfig c = realContent();
    c.dataDir = dir;
    return c;
  }
  // The count a creature reads when it comes into a level.
  int countOnArrival(Engine& e) {
    GameObject* go = e.createObject("Player");
    auto* s = go->addComponent<HitOnpoint>();
    // The component reads the stored count once the engine steps, so AttackLeft means nothing
    // before this frame.
    e.step(frame);
    return s->AttackLeft;
  }
};

TEST_F(StoredCount, SurvivesARestart) {
  {
    // The block ends the first engine before the second one opens the same folder, as a restart
    // would.
    Engine first(config());
    GameObject* go = first.createObject("Player");
    auto* s = go->addComponent<HitOnpoint>();
    first.step(frame);
    // A fresh folder starts at 1, so this makes 3 and the attack below spends one, leaving 2. That
    // differs from the default of 1, so the second engine can only have it from the saved data.
    s->UpdateAttacks(2);
    s->BeginSuperAttack();
    simulate(first, 4);
    EXPECT_EQ(s->AttackLeft, 2);
  }
  Engine second(config());
  EXPECT_EQ(countOnArrival(second), 2);
}

TEST_F(StoredCount, ASavedValueTheGameCannotUseReadsAsOne) {
  struct Case {
    const char* what;
    // Zero is a proper count and must survive; it is not treated as missing. Values below zero or
    // above kMaxStored fall back to 1, the count of a fresh install, and are not cut to the
    // nearest limit.
    int saved;
    int expected;
  } cases[] = {{"none left", 0, 0}, {"a few", 7, 7}, {"negative", -3, 1}, {"beyond any earning", HitOnpoint::kMaxStored + 1, 1}};
  for (const Case& c : cases) {
    // Clears the previous case's saved value, so a case cannot pass on old data.
    std::filesystem::remove_all(dir);
    {
      Engine e(config());
      e.prefs().setInt("S_Atk", c.saved);
    }
    Engine e(config());
    EXPECT_EQ(countOnArrival(e), c.expected) << c.what;
  }
}

TEST_F(StoredCount, AddingNeverWrapsAndNothingIsSpentThatIsNotThere) {
  Engine e(config());
  GameObject* go = e.createObject("Player");
  auto* s = go->addComponent<HitOnpoint>();
  e.step(frame);
  // The count is already 1, so this would go one past the limit and must stop at it. Adding 5 more
  // must change nothing.
  s->UpdateAttacks(HitOnpoint::kMaxStored);
  s->UpdateAttacks(5);
  EXPECT_EQ(s->AttackLeft, HitOnpoint::kMaxStored);
  s->AttackLeft = 0;
  // With nothing in store the call must not start an attack or take the count to -1.
  s->BeginSuperAttack();
  EXPECT_EQ(s->AttackLeft, 0);
  EXPECT_FALSE(s->attacking());
}

}  // namespace
}  // namespace sx::test
