// Street props: what a destroyed prop heals and pays, when its collider goes, the impact sound
// its name picks, the fragments a shatter throws (bounded, settling, out of everyone's way)
// and the volumes that set things alight.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/StatusC.h"
#include "game/play/QuestManager.h"
#include "game/world/props/Props.h"
#include "platform/MeshExplosion.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

// Every wait in these tests is a whole number of these steps, so a case that checks just before
// and just after a moment needs a gap of at least one step.
constexpr float kFrame = 1.0f / 60.0f;


// The three pointers stay null until build() has run, so a test that heals, pays or listens calls
// build() first. Tests that only need the engine can skip it.
class Props : public ::testing::Test {
protected:
  Engine engine{realContent()};
  StatusC* player = nullptr;
  QuestManager* quest = nullptr;
  SoundManager* sounds = nullptr;

  // The ground, the player, a sound manager with the city's clips, a small fragment pool and
  // whatever else the test adds.
  void build(const nlohmann::json& extra = nlohmann::json::array()) {
    // The ground is 1 thick and centred at -0.5, so its top is y = 0. The player stands at z =
    // -40, clear of the props placed around the origin. The fragment tests rest on these pool
    // figures: 12 pieces, 3 s of life, the last second of it fading.
    nlohmann::json doc = {
        {"objects",
         {{{"name", "Ground"}, {"position", {0, -0.5, 0}}, {"static", true},
           {"components", {{{"type", "BoxCollider"}, {"size", {200, 1, 200}}}}}},
          {{"name", "Player"}, {"tag", "Player"}, {"position", {0, 0, -40}},
           {"components", {{{"type", "StatusC"}, {"maxHealth", 100}, {"health", 100}}}}},
          {{"name", "Sounds"},
           {"components",
            {{{"type", "AudioSource"}, {"playOnAwake", false}},
             {{"type", "SoundManager"}, {"MetalSound", {"metal_clang", "metal_bang"}}, {"WoodSound", {"wood_knock", "wood_crack"}},
              {"GrassSound", {"grass_rustle"}}, {"BuildingHitSound", {"building_thud"}}}}}},
          {{"name", "MeshExplosion"}, {"components", {{{"type", "MeshExplosion"}, {"poolSize", 12}, {"lifetime", 3}, {"fadeTime", 1}}}}}}}};
    // The extras join the same document, so they load together with the player and the sounds and
    // get their first frame alongside them.
    for (const auto& e : extra) doc["objects"].push_back(e);
    engine.loadObjects(doc, "props.json");
    // The quest manager has to exist before the first step, because a prop looks for it when it
    // starts.
    quest = engine.createObject("Quest")->addComponent<QuestManager>();
    engine.step(kFrame);  // every Start has run
    player = engine.find("Player")->getComponent<StatusC>();
    sounds = engine.find("Sounds")->getComponent<SoundManager>();
  }
  void simulate(double seconds) {
    // Adding 0.5 rounds to the nearest step, so 0.1 s gives 6 steps even when the division lands a
    // hair under 6.
    for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) engine.step(kFrame);
  }
  // The copy is renamed before its first step, so its components already see the given name when
  // they start. The step also moves time on by one frame for anything created earlier.
  GameObject* prop(const std::string& prefab, const std::string& name, Vector3 at) {
    GameObject* go = engine.instantiate(*engine.loadPrefab(prefab), at, Quaternion{});
    go->name = name;
    engine.step(kFrame);
    return go;
  }
  PropsDestroyer* breaker(GameObject* go) { return go->getComponent<PropsDestroyer>(); }
  const std::vector<RecordingBackend::Play>& plays() { return AudioSystem::of(engine).recording()->plays; }
  MeshExplosion& explosion() { return MeshExplosion::of(engine); }
  // Counts the fragment objects that are really switched on, as a check on activeCount() that does
  // not rely on the explosion's own bookkeeping.
  int activeViews() {
    int n = 0;
    for (Transform* t : explosion().transform()->children()) n += t->gameObject()->activeSelf();
    return n;
  }
};

// The stool is loaded as Untagged with no references set, so the tag and both links checked here
// can only have come from the component itself.
TEST_F(Props, ThePropTagsItselfAndFindsThePlayerAndTheDriver) {
  build({{{"name", "Stool"}, {"tag", "Untagged"}, {"components", {{{"type", "PropsDestroyer"}}}}}});
  auto* p = engine.find("Stool")->getComponent<PropsDestroyer>();
  EXPECT_EQ(engine.find("Stool")->tag, "Props");
  EXPECT_EQ(p->Player.get(), player->gameObject());
  EXPECT_EQ(p->QM.get(), quest);
}

TEST_F(Props, ThePayIsGainPlusASpreadThatExcludesItsTopEnd) {
  build();
  struct Case {
    int gain, tolerance;
    int low, high;  // every pay seen, inclusive
  };
  // The pay runs from gain - tolerance to gain + tolerance - 1. With 10 and 7 that is 3 to 16,
  // fourteen values. A tolerance of 0 has to pay exactly the gain, not fall into an empty range.
  const Case cases[] = {{10, 0, 10, 10}, {10, 7, 3, 16}, {40, 1, 39, 40}};
  GameObject* bench = prop("Level/Bench", "bench", {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE("gain " + std::to_string(c.gain) + " tolerance " + std::to_string(c.tolerance));
    breaker(bench)->Gain = c.gain;
    breaker(bench)->gainTolerance = c.tolerance;
    std::set<int> paid;
    // With 400 draws over at most fourteen values, a missing value is practically ruled out as
    // long as the draws are roughly even.
    for (int i = 0; i < 400; ++i) {
      // Resetting the score before each call makes the difference below the pay of that one call.
      quest->currentScore = 1000;
      breaker(bench)->DestroyProp(false);
      paid.insert(quest->currentScore - 1000);
    }
    // The set is ordered, so its first and last entries are the extremes. The size check then
    // proves there are no gaps: 3 to 16 must hold 14 different values.
    EXPECT_EQ(*paid.begin(), c.low);
    EXPECT_EQ(*paid.rbegin(), c.high);
    EXPECT_EQ(int(paid.size()), c.high - c.low + 1);
  }
  EXPECT_EQ(quest->objectDestroyed, 0) << "props pay score only";
}

TEST_F(Props, WithoutAPopUpThePropPaysNothingButStillHeals) {
  build();
  GameObject* bench = prop("Level/Bench", "bench", {0, 0, 0});
  // The pop-up is what gates the pay. Healing does not depend on it, and health 50 leaves room
  // below the maximum of 100 for the heal to show.
  breaker(bench)->popUp = nullptr;
  player->health = 50;
  quest->currentScore = 0;
  breaker(bench)->DestroyProp(false);
  EXPECT_EQ(quest->currentScore, 0);
  EXPECT_GT(player->health, 50);
}

TEST_F(Props, HealingGivesOneOrTwoAndNeverPassesTheMaximum) {
  build();
  GameObject* bench = prop("Level/Bench", "bench", {0, 0, 0});
  struct Case {
    int health;
    std::set<int> after;
  };
  // At 99 a heal of one or two both end on 100, so only one result is possible. At -5 the heal
  // still adds one or two, giving -4 or -3: health below zero neither blocks it nor is lifted to
  // zero first.
  const Case cases[] = {{100, {100}}, {99, {100}}, {50, {51, 52}}, {-5, {-4, -3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("health " + std::to_string(c.health));
    std::set<int> seen;
    for (int i = 0; i < 100; ++i) {
      player->health = c.health;
      breaker(bench)->DestroyProp(false);
      seen.insert(player->health);
    }
    // Comparing whole sets demands that both heal amounts turn up within the 100 calls and that
    // nothing else does.
    EXPECT_EQ(seen, c.after);
  }
}

TEST_F(Props, TheBoxColliderGoesTwoSecondsAfterTheFirstCall) {
  // The sign names itself as its pop-up because a prop without one pays nothing. It has no box
  // collider, which is the case checked at the end.
  build({{{"name", "Sign"}, {"components", {{{"type", "PropsDestroyer"}, {"popUp", "Sign"}, {"Gain", 5}, {"gainTolerance", 0}}}}}});
  GameObject* bench = prop("Level/Bench", "bench", {0, 0, 0});
  auto* box = bench->getComponent<BoxCollider>();
  breaker(bench)->DestroyProp(false);
  simulate(1.0);
  breaker(bench)->DestroyProp(false);  // a second touch starts its own wait
  simulate(0.9);
  // This is 1.9 s after the first call. The next check is at 2.1 s, when the second call's own
  // wait, due at 3 s, is still running. A collider that is off by then shows that a later touch
  // does not postpone the first wait.
  EXPECT_TRUE(box->enabled());
  simulate(0.2);
  EXPECT_FALSE(box->enabled());
  // A prop without a box collider pays and ends there.
  quest->currentScore = 0;
  engine.find("Sign")->getComponent<PropsDestroyer>()->DestroyProp(false);
  EXPECT_EQ(quest->currentScore, 5);
}

// Follows one prop through both ways of being hit. The tolerance is 0, so each hit pays exactly
// 12, and health starts at 90 so that two heals of at most 2 each stay below the maximum and both
// can be seen.
TEST_F(Props, ABodyThenAnAttackHealsAndPaysTwiceAndOnlyTheAttackShatters) {
  build();
  GameObject* bench = prop("Level/Bench", "bench", {0, 0, 0});
  breaker(bench)->Gain = 12;
  breaker(bench)->gainTolerance = 0;
  player->health = 90;
  quest->currentScore = 0;

  breaker(bench)->DestroyProp(false);  // what the body trigger calls
  EXPECT_EQ(quest->currentScore, 12);
  EXPECT_EQ(explosion().activeCount(), 0);
  EXPECT_TRUE(bench->getComponent<MeshRenderer>()->enabled());
  // Kept so that the attack's heal can be told apart from the one the body already gave.
  const int afterBody = player->health;
  EXPECT_GT(afterBody, 90);

  // The player's bite lands on it.
  GameObject* bite = engine.instantiate(*engine.loadPrefab("Player/Bite"), {0, 0.5f, 0}, Quaternion{});
  bite->getComponent<BulletStatusC>()->Setting(40, 40, "Player", player->gameObject());
  // Six frames give the bite time to touch the bench. The exact total of 24 also shows that the
  // contact was counted once and not again on each of those frames.
  simulate(0.1);
  EXPECT_EQ(quest->currentScore, 24);
  EXPECT_GT(player->health, afterBody);
  EXPECT_GT(explosion().activeCount(), 0);
  EXPECT_FALSE(bench->getComponent<MeshRenderer>()->enabled()) << "the bench is its fragments now";
}

TEST_F(Props, ImpactSoundsFollowTheWordsInTheName) {
  build();
  const std::set<std::string> wood = {"wood_knock", "wood_crack"}, metal = {"metal_clang", "metal_bang"},
                              grass = {"grass_rustle"}, building = {"building_thud"}, none;
  // An empty clip set stands for a name that must stay silent. Otherwise the played clip may be
  // any member of the set.
  struct Case {
    const char* name;
    const std::set<std::string>* clips;
    float volume;
  };
  const Case cases[] = {
      {"Bench01", &none, 0},         // capital B, and no lower-case s before a digit
      {"fence post", &wood, 1},      // wood words are tried first
      {"streetlight", &metal, 0.2f},
      {"trash_can", &metal, 0.2f},
      {"houses2", &metal, 0.2f},     // an s before a digit is metal, before any house
      {"flowerbed_3", &grass, 0.6f},
      {"house_A", &building, 1},
      {"pine_tree", &grass, 0.6f},
      {"crate", &none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recording keeps growing through the whole test, so each case looks only at what was
    // added after this point.
    size_t before = plays().size();
    sounds->PlaySound(c.name);
    if (c.clips->empty()) {
      EXPECT_EQ(plays().size(), before);
      continue;
    }
    // Stops the test here when nothing was played, since back() on an empty list is undefined.
    ASSERT_EQ(plays().size(), before + 1);
    EXPECT_TRUE(c.clips->count(plays().back().clip)) << plays().back().clip;
    EXPECT_FLOAT_EQ(plays().back().volume, c.volume);
    EXPECT_TRUE(plays().back().oneShot);
  }
}

TEST_F(Props, EveryClipOfACategoryGetsPlayedAndGapsAreSilent) {
  build();
  std::set<std::string> heard;
  // With two clips and 60 draws, one of them staying unheard is practically impossible if the
  // choice is even.
  for (int i = 0; i < 60; ++i) sounds->PlaySound("bench");
  // Reads everything recorded since the engine started, so a stray sound from the setup would fail
  // the comparison too.
  for (const auto& p : plays()) heard.insert(p.clip);
  EXPECT_EQ(heard, (std::set<std::string>{"wood_knock", "wood_crack"}));

  sounds->WoodSound.clear();
  size_t before = plays().size();
  sounds->PlaySound("bench");
  EXPECT_EQ(plays().size(), before) << "an empty list plays nothing";
  // The metal list still has its clips, so silence here comes from the missing source and not from
  // the wood list emptied above.
  sounds->AS = nullptr;
  sounds->PlaySound("trash_can");
  EXPECT_EQ(plays().size(), before) << "no source, no sound";
}

TEST_F(Props, FragmentsAreBoundedByThePoolAndTheOldestAreReused) {
  build();
  ASSERT_EQ(explosion().capacity(), 12);
  int made = 0;
  // A bench breaks into six pieces, so five benches ask for 30 while the pool holds 12. Shatter()
  // returns the pieces it made, including those whose slots are taken over by later ones.
  for (int i = 0; i < 5; ++i) made += explosion().Shatter(*prop("Level/Bench", "bench", {float(i) * 4, 0, 0}));
  EXPECT_GT(made, 12);
  EXPECT_EQ(explosion().activeCount(), 12);
  EXPECT_EQ(activeViews(), 12);
  // Nothing left to draw of a shattered object: shattering it again makes nothing.
  GameObject* first = engine.find("bench");
  // All five benches carry the same name and all have been shattered, so it does not matter which
  // one the search returns.
  ASSERT_TRUE(first);
  EXPECT_EQ(explosion().Shatter(*first), 0);

  // They land on the ground, shrink away at the end and are all gone after their lifetime.
  simulate(1.8);
  std::map<std::string, float> size;
  for (Transform* t : explosion().transform()->children())
    if (t->gameObject()->activeSelf()) {
      EXPECT_GT(t->position().y, -0.3f) << t->gameObject()->name;
      EXPECT_LT(t->position().y, 4.0f) << t->gameObject()->name;
      // Sizes are stored by name to pair each fragment with itself later. A name that was not seen
      // here would read as 0 in the later comparison and fail it.
      size[t->gameObject()->name] = t->localScale().magnitude();
    }
  simulate(0.8);  // 2.6 s: in the last second
  for (Transform* t : explosion().transform()->children())
    if (t->gameObject()->activeSelf()) {
      // At 2.6 s the fade has run 0.6 of its one second, so the fragments must be clearly smaller
      // than they were at 1.8 s.
      EXPECT_LT(t->localScale().magnitude(), 0.7f * size[t->gameObject()->name]);
    }
  // This brings the total to 3.1 s, just past the lifetime of 3 s, so the pool, the visible
  // objects and the moving pieces must all be down to zero.
  simulate(0.5);
  EXPECT_EQ(explosion().activeCount(), 0);
  EXPECT_EQ(activeViews(), 0);
  EXPECT_EQ(explosion().movingCount(), 0);
}

TEST_F(Props, FragmentsStayOutOfQueriesAndAttacks) {
  build();
  explosion().Shatter(*prop("Level/Bench", "bench", {0, 0, 0}));
  simulate(0.05);
  ASSERT_GT(explosion().activeCount(), 0);
  // The bench keeps its collider for a while after shattering. Left on, it would stop both the ray
  // and the bite and hide whether the fragments do.
  engine.find("bench")->getComponent<BoxCollider>()->setEnabled(false);  // the bench itself is out of the way
  // A ray down through the cloud meets the ground.
  auto hit = engine.physics().raycast({0, 6, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject()->name, "Ground");
  // A bite in the middle of the cloud, with nothing else to hit, flies on.
  GameObject* bite = engine.instantiate(*engine.loadPrefab("Player/Bite"), {0, 0.5f, 0}, Quaternion{});
  bite->getComponent<BulletStatusC>()->Setting(40, 40, "Player", player->gameObject());
  simulate(0.1);
  // A bite is used up when it hits something, so one that is not queued for destruction has passed
  // through the fragments without a contact.
  EXPECT_FALSE(bite->destroyQueued());
}

TEST_F(Props, ModelsAndPlainMeshesBreakIntoTheirParts) {
  build({{{"name", "Box"}, {"position", {-10, 0.5, 0}}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}}}}}});
  struct Case {
    const char* prefab;
    int least, most;
  };
  // A bench: seat and back cut in two, two legs; a lamp post: its 5 m pole in four and its
  // four other parts; a plain box mesh: one piece.
  const Case cases[] = {{"Level/Bench", 6, 6}, {"Level/LampPost", 8, 8}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    // Each prefab stands 10 units further along. Together they make 14 pieces against a pool of
    // 12, which does not lower the returned number, because it counts what this call made and not
    // what is still alive.
    int n = explosion().Shatter(*prop(c.prefab, "p", {x += 10, 0, 0}));
    EXPECT_GE(n, c.least);
    EXPECT_LE(n, c.most);
  }
  EXPECT_EQ(explosion().Shatter(*engine.find("Box")), 1);
}

// Each case puts one bad component into an otherwise valid document. The message must name both
// the file and the field, so that whoever edits the content can find the mistake.
TEST_F(Props, BadValuesStopTheLoad) {
  struct Case {
    const char* component;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"type": "PropsDestroyer", "gainTolerance": -1})", "gainTolerance: must not be negative"},
      {R"({"type": "MeshExplosion", "poolSize": 0})", "poolSize: must be 1 to 4096"},
      {R"({"type": "MeshExplosion", "lifetime": 2, "fadeTime": 3})", "fadeTime: must be 0 to lifetime"},
      {R"({"type": "SoundManager", "WoodSound": ["no_such_sound"]})", "no_such_sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // Stays empty when the load wrongly succeeds, and then neither search below finds anything and
    // the case fails.
    std::string err;
    try {
      std::string text = std::string(R"({"objects": [{"name": "X", "components": [)") + c.component + "]}]}";
      engine.loadObjects(SceneLoader::parse(text, "bad.json"), "bad.json");
    } catch (const LoadError& e) {
      err = e.what();
    }
    EXPECT_NE(err.find("bad.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
}

TEST_F(Props, BurnableThingsCatchFireAndTurnSolid) {
  // The volume reaches 2 units from the origin in x and z, and from y = 0 to 2. Things that start
  // at z = 10 are outside it.
  build({{{"name", "Flames"}, {"position", {0, 1, 0}},
          {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 4}}}, {{"type", "burnObjects"}, {"firePrefab", "Player/CastGlow"}}}}}});
  // The body is kinematic, so the thing stays where the test puts it instead of falling. Its
  // collider starts as a trigger so that turning solid can be seen.
  auto thing = [&](const std::string& name, const std::string& tag, float x) {
    GameObject* go = engine.createObject(name);
    go->tag = tag;
    go->transform()->setPosition({x, 1, 10});
    auto* b = go->addComponent<Rigidbody>();
    b->isKinematic = true;
    go->addComponent<BoxCollider>()->isTrigger = true;
    return go;
  };
  GameObject* hay = thing("Hay", "CanBurn", 0);
  GameObject* rock = thing("Rock", "Untagged", 1);
  // Both things spend a few frames outside first, so the move that follows is a real entry into
  // the volume.
  simulate(0.1);
  hay->transform()->setPosition({0, 1, 0});
  rock->transform()->setPosition({1, 1, 0});
  simulate(0.1);
  int fires = 0;
  for (GameObject* go : engine.sceneObjects()) {
    if (go->name != "CastGlow(Clone)") continue;
    ++fires;
    // The rock stands a full unit away at x = 1, so this distance also shows which of the two
    // things caught fire.
    EXPECT_LT(Vector3::Distance(go->transform()->position(), {0, 1, 0}), 0.01f);
  }
  // Both are inside for six frames, so a count of one means the tag is respected and that staying
  // in the volume does not light another fire.
  EXPECT_EQ(fires, 1);
  EXPECT_FALSE(hay->getComponent<BoxCollider>()->isTrigger);
  EXPECT_TRUE(rock->getComponent<BoxCollider>()->isTrigger);
}

}  // namespace
}  // namespace sx::test
