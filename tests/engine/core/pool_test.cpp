// Copies taken from a template's pool: destroyed, they wait to be reused; reused, they must be
// indistinguishable from a fresh copy, and nothing held from their earlier use may reach them.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Template.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

// A component whose fields and private state a use changes.
class Volume : public Behaviour {
public:
  // Listed in describe, so a reused copy gets the original's value back without any code in
  // OnReuse.
  int hits = 0;
  std::string side = "Player";
  Ref<GameObject> part;  // a child of the copy
  Ref<GameObject> shooter;
  float life = 0;        // seconds; 0: lives until destroyed
  // Left out of describe, so restoring the fields does not touch it and OnReuse has to clear it.
  int ticks = 0;         // private to a use, cleared on reuse
  // Also left out of describe, and raised rather than cleared, so it survives reuse: 0 tells a new
  // copy, 1 one that came back from the pool once.
  int reuses = 0;
  static void describe(Describe<Volume>& d) {
    // SX_OP makes Count callable by name, which invoke("Count", ...) relies on.
    d.SX_FIELD(hits).SX_FIELD(side).SX_FIELD(part).SX_FIELD(shooter).SX_FIELD(life).SX_OP(Count);
  }
  void Start() override {
    // Start runs again for each use, so the lifetime counts from the frame after the copy is taken
    // and not from when its memory was made.
    if (life > 0) engine().destroy(gameObject(), life);
  }
  void Update() override { ++ticks; }
  void OnReuse() override {
    ticks = 0;
    ++reuses;
  }
  void Count() { ++hits; }
};
SX_COMPONENT(Volume);

// The journal without the calls every frame makes.
std::vector<std::string> lifecycle() {
  std::vector<std::string> out;
  for (const std::string& line : journal())
    if (line.find("Update") == std::string::npos && line.find("OnGUI") == std::string::npos) out.push_back(line);
  return out;
}

class Pools : public ::testing::Test {
protected:
  // Owns every object the tests make; `original` and the copies are plain pointers into it.
  Engine engine{configFor("core")};
  GameObject* original = nullptr;

  void SetUp() override {
    original = makeOriginal();
    // Gets the original's own Start over with. Its probe has the same label as those of its
    // copies, so a later "bite.Start" would otherwise be ambiguous.
    engine.step(frame);
    journal().clear();
  }
  // "Bite" with a child "Jaw" one unit ahead, a Volume pointing at the jaw and a Probe.
  GameObject* makeOriginal() {
    GameObject* go = engine.createObject("Bite");
    // The tag and position differ from a new object's, so a copy that was merely reset to defaults
    // would be noticed.
    go->tag = "Respawn";
    go->transform()->setPosition({0, -50, 0});
    GameObject* jaw = engine.createObject("Jaw", go->transform());
    jaw->transform()->setLocalPosition({0, 0, 1});
    go->addComponent<Volume>()->part = jaw;
    go->addComponent<Probe>()->label = "bite";
    return go;
  }
  // Each call takes a parked copy if the pool has one and makes new copies if not. The default
  // position differs from the original's, so it can only come from the argument.
  GameObject* take(Vector3 at = {1, 2, 3}) { return engine.instantiatePooled(*original, at, Quaternion{}); }
};

TEST_F(Pools, AReusedCopyIsTheSameMemoryMadeFreshAgain) {
  GameObject* first = take();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "Bite(Clone)");
  auto* v = first->getComponent<Volume>();
  ASSERT_TRUE(v->part);
  EXPECT_EQ(v->part->transform()->parent(), first->transform()) << "references point into the copy";
  engine.step(frame);
  // The use changes the copy every way it can be changed.
  v->hits = 7;
  v->side = "Enemy";
  v->shooter = original;
  first->name = "Renamed";
  first->tag = "Untagged";
  first->layer = 3;
  v->part->setActive(false);
  v->part->transform()->setLocalPosition({5, 5, 5});
  first->transform()->setLocalScale({2, 2, 2});
  engine.step(frame);
  // Makes the later check for zero ticks mean something: the counter must have moved in the first
  // use.
  ASSERT_GT(v->ticks, 0);
  engine.destroy(first);
  // The destruction is carried out during the step, so the pool is counted only after it.
  engine.step(frame);
  EXPECT_EQ(engine.pooledCount(*original), 1u);
  EXPECT_EQ(engine.find("Renamed"), nullptr) << "a parked copy is not in the scene";
  EXPECT_EQ(engine.findObjectsOfType<Volume>(true).size(), 1u) << "only the original, inactive ones included";
  journal().clear();

  GameObject* second = take({4, 5, 6});
  // The same address, which is what makes the checks below about restored state and not about a
  // new object.
  EXPECT_EQ(second, first) << "the parked copy was taken";
  EXPECT_EQ(engine.pooledCount(*original), 0u);
  auto* w = second->getComponent<Volume>();
  EXPECT_EQ(w, v);
  EXPECT_EQ(w->hits, 0);
  EXPECT_EQ(w->side, "Player");
  EXPECT_FALSE(w->shooter);
  EXPECT_EQ(w->reuses, 1);
  EXPECT_EQ(w->ticks, 0);
  EXPECT_EQ(second->name, "Bite(Clone)");
  EXPECT_EQ(second->tag, "Respawn");
  EXPECT_EQ(second->layer, 0);
  // The jaw was switched off and moved during the first use, so restoring has to reach the
  // children as well as the root.
  ASSERT_TRUE(w->part);
  EXPECT_TRUE(w->part->activeSelf());
  EXPECT_EQ(w->part->transform()->localPosition(), (Vector3{0, 0, 1}));
  EXPECT_EQ(second->transform()->localScale(), (Vector3{1, 1, 1}));
  EXPECT_EQ(second->transform()->position(), (Vector3{4, 5, 6}));
  EXPECT_EQ(engine.find("Bite(Clone)"), second);
  // As a new copy: Awake and OnEnable now, Start with the next frame.
  EXPECT_EQ(journal(), (std::vector<std::string>{"bite.Awake", "bite.OnEnable"}));
  engine.step(frame);
  EXPECT_EQ(lifecycle(), (std::vector<std::string>{"bite.Awake", "bite.OnEnable", "bite.Start"}));
  EXPECT_EQ(journal().back(), "bite.OnGUI") << "and joins the frame's calls";
}

TEST_F(Pools, AReservedCopyWaitsOutOfTheSceneAndComesOutAsAFreshCopy) {
  // Makes two copies ahead of need. They must run no callbacks until taken, or their Awake would
  // come at the wrong time.
  engine.reservePooled(*original, 2);
  EXPECT_EQ(engine.pooledCount(*original), 2u);
  EXPECT_EQ(engine.find("Bite(Clone)"), nullptr) << "waiting copies are not in the scene";
  EXPECT_EQ(engine.findObjectsOfType<Volume>(true).size(), 1u);
  engine.step(frame);
  EXPECT_TRUE(lifecycle().empty()) << "nor do they wake";

  journal().clear();
  // An ordinary copy at the same place serves as the measure for the pooled one, in calls as well
  // as in state.
  GameObject* fresh = engine.instantiate(*original, {4, 5, 6}, Quaternion{});
  // A copy of the journal, not a reference, as the journal is cleared on the next line.
  const std::vector<std::string> freshCalls = journal();
  journal().clear();
  GameObject* taken = take({4, 5, 6});
  EXPECT_EQ(engine.pooledCount(*original), 1u) << "a waiting copy was taken, none made";
  EXPECT_EQ(journal(), freshCalls);
  EXPECT_EQ(taken->name, fresh->name);
  EXPECT_EQ(taken->tag, fresh->tag);
  EXPECT_EQ(taken->transform()->position(), fresh->transform()->position());
  auto* v = taken->getComponent<Volume>();
  ASSERT_TRUE(v->part);
  EXPECT_EQ(v->part->transform()->parent(), taken->transform()) << "its references point into itself";
  EXPECT_EQ(v->part->transform()->position(), fresh->getComponent<Volume>()->part->transform()->position());
  EXPECT_EQ(v->side, "Player");
  journal().clear();
  engine.step(frame);
  // One Start each for `fresh` and `taken`; the original had its own in SetUp, and the copy still
  // waiting has none.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "bite.Start"), 2) << "both start with the next frame";

  // Given back, it waits again like any used copy.
  engine.destroy(taken);
  engine.step(frame);
  // The one that never left and the one given back.
  EXPECT_EQ(engine.pooledCount(*original), 2u);
}

TEST_F(Pools, ARisingPeakMakesCopiesAtAFewTakesOnly) {
  // The first copy, the peak of one, is made alone; from then on a dry pool parks spares.
  take();
  EXPECT_EQ(engine.pooledCount(*original), 0u);
  take();
  EXPECT_EQ(engine.pooledCount(*original), 1u) << "dry with one out: the copy asked for and one more";
  int dryTakes = 2;
  // Two copies are out already, so the loop brings the total to 100.
  for (int out = 2; out < 100; ++out) {
    // Adds one when the pool is empty, and has to look before the take, which may fill the pool
    // with spares.
    dryTakes += engine.pooledCount(*original) == 0;
    take();
  }
  EXPECT_LE(dryTakes, 10) << "doubling, up to sixteen at a time";
  // 100 copies and the original; parked spares are not found by the search.
  EXPECT_EQ(engine.findObjectsOfType<Volume>(true).size(), 101u) << "each take a copy of its own";
  EXPECT_LE(engine.pooledCount(*original), Engine::kPoolGrowthMost) << "spares left over";
}

TEST_F(Pools, GoingBackToThePoolEndsTheUseAsADestructionDoes) {
  GameObject* copy = take();
  engine.step(frame);
  journal().clear();
  engine.destroy(copy);
  engine.step(frame);
  // A parked copy keeps its memory, yet the component hears the same calls as in a real
  // destruction, so cleanup written in OnDestroy runs for each use.
  EXPECT_EQ(lifecycle(), (std::vector<std::string>{"bite.OnDisable", "bite.OnDestroy"}));
}

TEST_F(Pools, HandlesToAnEarlierUseReadAsGone) {
  GameObject* copy = take();
  // Handles to the root, a child, a component and the transform, since each must lose its target
  // when the use ends.
  Ref<GameObject> root = copy;
  Ref<GameObject> child = copy->getComponent<Volume>()->part.get();
  Ref<Volume> volume = copy->getComponent<Volume>();
  Ref<Transform> transform = copy->transform();
  engine.destroy(copy);
  engine.step(frame);
  EXPECT_FALSE(root);
  EXPECT_FALSE(child);
  EXPECT_FALSE(volume);
  EXPECT_FALSE(transform);

  GameObject* again = take();
  // Only with the same address do the checks below prove anything: the old handles must stay empty
  // although a live object now stands where theirs did.
  ASSERT_EQ(again, copy);
  EXPECT_FALSE(root) << "the new use is not the old one";
  EXPECT_FALSE(child);
  EXPECT_FALSE(volume);
  EXPECT_FALSE(transform);
  Ref<GameObject> now = again;
  EXPECT_TRUE(now);
  EXPECT_TRUE(again->getComponent<Volume>()->part) << "the copy's own references follow it";
}

TEST_F(Pools, WhatAnEarlierUseLeftPendingNeverReachesTheNextOne) {
  // A lifetime and a delayed call from the first use, still due when the copy is reused.
  GameObject* copy = take();
  engine.step(frame);
  // Left pending on purpose: the lifetime is due after 1 second and the call after 0.5, while the
  // plain destroy below ends the use at the next step.
  engine.destroy(copy, 1.0f);
  copy->getComponent<Volume>()->invoke("Count", 0.5f);
  engine.destroy(copy);  // used up early, by a hit
  engine.step(frame);
  GameObject* again = take();
  ASSERT_EQ(again, copy);
  Ref<GameObject> use = again;
  // 1.5 seconds passes both due times, so either one would have struck the second use by now.
  simulate(engine, 1.5);
  EXPECT_TRUE(use) << "the first use's lifetime does not end the second";
  EXPECT_EQ(again->getComponent<Volume>()->hits, 0) << "nor does its delayed call land";

  // Its own lifetime starts when it is taken.
  again->getComponent<Volume>()->life = 0;
  // Set on the original after the pool already holds a copy's memory, so the next take has to read
  // the original's fields as they are then.
  original->getComponent<Volume>()->life = 0.5f;
  engine.destroy(again);
  engine.step(frame);
  Ref<GameObject> timed = take();
  // Due at 0.5 seconds, counted from Start: still alive after 0.4, gone after 0.6.
  simulate(engine, 0.4);
  EXPECT_TRUE(timed);
  simulate(engine, 0.2);
  EXPECT_FALSE(timed);
  EXPECT_EQ(engine.pooledCount(*original), 1u);
}

TEST_F(Pools, OnlyTheCopysOwnPartsAreKept) {
  struct Case {
    const char* name;
    bool addComponent, addChild, destroyPart;
    bool reused;
    // The number of components matches again in this case, so a check by count alone would wrongly
    // keep the copy.
    bool swapComponent = false;  // one destroyed and one added: as many as before
  };
  const Case cases[] = {
      {"unchanged", false, false, false, true},
      {"a child from elsewhere goes, the copy stays", false, true, false, true},
      {"a component added at run time", true, false, false, false},
      {"one of its parts destroyed", false, false, true, false},
      {"a component destroyed and another added", false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new original for each case has an empty pool of its own, so the counts below start from
    // zero.
    original = makeOriginal();
    GameObject* copy = take();
    engine.step(frame);
    Ref<GameObject> stranger;
    if (c.addChild) {
      stranger = engine.createObject("Spark", copy->transform());
      stranger->addComponent<Probe>()->label = "spark";
    }
    if (c.addComponent) copy->addComponent<Probe>()->label = "extra";
    if (c.destroyPart) engine.destroy(copy->getComponent<Volume>()->part.get());
    if (c.swapComponent) engine.destroy(copy->getComponent<Probe>());
    // Carries out the destructions before the replacement is added, so that the copy really goes
    // without its first Probe for a while.
    engine.step(frame);
    if (c.swapComponent) copy->addComponent<Probe>()->label = "other";
    journal().clear();
    engine.destroy(copy);
    engine.step(frame);
    EXPECT_EQ(engine.pooledCount(*original), c.reused ? 1u : 0u);
    if (c.addChild) {
      EXPECT_FALSE(stranger) << "destroyed with the use";
      EXPECT_NE(std::find(journal().begin(), journal().end(), "spark.OnDestroy"), journal().end());
    }
    GameObject* next = take();
    // `reuses` tells kept memory from new without comparing addresses, which an allocator may hand
    // out again.
    EXPECT_EQ(next->getComponent<Volume>()->reuses, c.reused ? 1 : 0) << "a new copy when the old one could not be kept";
    EXPECT_EQ(next->transform()->childCount(), 1) << "as the original: its jaw only";
    // makeOriginal adds two; the third comes with the object.
    EXPECT_EQ(next->components().size(), 3u);
    engine.destroy(next);
    engine.step(frame);
    EXPECT_EQ(engine.pooledCount(*original), 1u);
  }
}

TEST_F(Pools, ACopyDestroyedWithItsParentIsGoneForGood) {
  GameObject* holder = engine.createObject("Creature");
  // Made as a child of the holder, so destroying the holder takes the copy along, and it is not
  // parked.
  GameObject* copy = engine.instantiatePooled(*original, {0, 0, 0}, Quaternion{}, holder->transform());
  Ref<GameObject> use = copy;
  engine.destroy(holder);
  engine.step(frame);
  EXPECT_FALSE(use);
  EXPECT_EQ(engine.pooledCount(*original), 0u);
  GameObject* fresh = take();
  ASSERT_TRUE(fresh);
  engine.destroy(fresh);
  engine.step(frame);
  // Losing a copy this way leaves the pool working: the next one is parked as usual.
  EXPECT_EQ(engine.pooledCount(*original), 1u);
}

TEST_F(Pools, ACopyRidingOnSomethingLeavesItWhenReturned) {
  GameObject* holder = engine.createObject("Creature");
  GameObject* copy = take();
  copy->transform()->setParent(holder->transform());
  engine.step(frame);
  engine.destroy(copy);
  engine.step(frame);
  // Here the copy itself is destroyed, not its holder, so it is parked, and parking has to detach
  // it; otherwise the holder would keep a child that is not in the scene.
  EXPECT_EQ(holder->transform()->childCount(), 0);
  GameObject* again = take({7, 0, 0});
  EXPECT_EQ(again, copy);
  // The parent of the earlier use is not restored, so the position given is the position in the
  // world.
  EXPECT_EQ(again->transform()->parent(), nullptr);
  EXPECT_EQ(again->transform()->position(), (Vector3{7, 0, 0}));
}

TEST_F(Pools, ASceneLoadLetsEveryCopyGo) {
  Ref<GameObject> live = take();
  engine.destroy(take());  // the second copy out also parks a spare
  engine.step(frame);
  // The copy given back and the spare made with it; `live` is still out.
  ASSERT_EQ(engine.pooledCount(*original), 2u);
  ASSERT_TRUE(engine.loadSceneNow("First"));
  EXPECT_FALSE(live);
  // From here on the template comes from the new scene, as `original` belonged to the old one.
  GameObject* other = engine.find("FirstThing");
  ASSERT_TRUE(other);
  EXPECT_EQ(engine.pooledCount(*other), 0u);
  GameObject* copy = engine.instantiatePooled(*other, {}, Quaternion{});
  engine.destroy(copy);
  engine.step(frame);
  EXPECT_EQ(engine.pooledCount(*other), 1u);
}

}  // namespace
}  // namespace sx::test
