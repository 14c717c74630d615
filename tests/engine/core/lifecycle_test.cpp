/*
 * Records in what order the engine calls a component's methods, from waking to destruction, and
 * when objects start, stop and vanish. Probe writes each call as "label.Method" into one journal
 * shared by all probes, so a test clears it, steps the engine and compares the list. Changes to
 * the active state show in the journal at once, while destruction waits for the end of a step. The
 * last test checks which objects the searches return.
 */
#include <gtest/gtest.h>

#include "support/Probe.h"

namespace sx::test {
namespace {

SX_COMPONENT(Probe);

class Lifecycle : public ::testing::Test {
protected:
  // The journal outlives the fixture, so entries left by an earlier test would break the exact
  // comparisons.
  void SetUp() override { journal().clear(); }
  Engine engine{configFor("core")};

  // The label is set only after addComponent returns. On an active object Awake and OnEnable have
  // run by then and stand in the journal under the default label "probe".
  Probe* probeOn(const std::string& name, const std::string& label, Transform* parent = nullptr) {
    GameObject* go = engine.createObject(name, parent);
    auto* p = go->addComponent<Probe>();
    p->label = label;
    return p;
  }
};

TEST_F(Lifecycle, FirstFramesFollowTheFrameOrder) {
  engine.createObject("a")->addComponent<Probe>()->label = "a";
  // Awake and OnEnable ran inside addComponent, before the label was set.
  EXPECT_EQ(journal(), (std::vector<std::string>{"probe.Awake", "probe.OnEnable"}));
  journal().clear();
  engine.step(0.02f);  // exactly one fixed step
  EXPECT_EQ(journal(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnGUI"}));
  journal().clear();
  engine.step(0.01f);  // no fixed step due
  EXPECT_EQ(journal(), (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnGUI"}));
}

TEST_F(Lifecycle, DisabledComponentWakesButStartsOnlyWhenEnabled) {
  GameObject* go = engine.createObject("a");
  // Must come before addComponent, which on an active object would run Awake and OnEnable at once.
  go->setActive(false);
  auto* p = go->addComponent<Probe>();
  EXPECT_TRUE(journal().empty()) << "nothing runs on an inactive object";
  // Disabled before the object becomes active, so activation brings Awake alone; OnEnable and
  // Start wait until the component is enabled too.
  p->setEnabled(false);
  go->setActive(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"probe.Awake"}));
  engine.step(frame);
  EXPECT_EQ(p->updates, 0);
  p->setEnabled(true);
  engine.step(frame);
  EXPECT_EQ(p->updates, 1);
  // The second frame of 1/60 s completes the first fixed step.
  EXPECT_EQ(journal(), (std::vector<std::string>{"probe.Awake", "probe.OnEnable", "probe.Start", "probe.FixedUpdate",
                                                 "probe.Update", "probe.LateUpdate", "probe.OnGUI"}));
}

TEST_F(Lifecycle, DeactivatingAParentSwitchesOffItsChildrenOnly) {
  Probe* parent = probeOn("parent", "p");
  Probe* child = probeOn("child", "c", parent->transform());
  engine.step(frame);
  journal().clear();
  parent->gameObject()->setActive(false);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
  // The child keeps its own switch and is off only through its parent, which is why reactivating
  // the parent is enough to bring it back.
  EXPECT_TRUE(child->gameObject()->activeSelf());
  EXPECT_FALSE(child->gameObject()->activeInHierarchy());
  engine.step(frame);
  // The one update dates from the step before the parent was switched off.
  EXPECT_EQ(child->updates, 1);
  journal().clear();
  parent->gameObject()->setActive(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p.OnEnable", "c.OnEnable"})) << "no second Awake or Start";
  engine.step(frame);
  EXPECT_EQ(child->updates, 2);
}

TEST_F(Lifecycle, DestroyHappensAtTheEndOfTheFrameAndEmptiesHandles) {
  Probe* p = probeOn("a", "a");
  Probe* child = probeOn("kid", "k", p->transform());
  // Handles, unlike plain pointers, can still be tested after their object is gone; they then read
  // as false.
  Ref<GameObject> handle = p->gameObject();
  Ref<Probe> comp = p;
  Ref<Probe> kid = child;
  engine.step(frame);
  journal().clear();
  engine.destroy(p->gameObject());
  EXPECT_TRUE(handle) << "still there until the frame ends";
  engine.step(frame);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(comp);
  EXPECT_FALSE(kid);
  EXPECT_EQ(engine.find("a"), nullptr);
  auto& j = journal();
  // Gives the position of an entry's first occurrence, or the journal's size if it is absent. The
  // last two checks use this to show that the child's entries exist at all.
  auto at = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
  EXPECT_LT(at("a.OnGUI"), at("a.OnDisable")) << "the object lived through its last frame";
  EXPECT_LT(at("a.OnDisable"), at("a.OnDestroy"));
  EXPECT_LT(at("k.OnDisable"), long(j.size()));
  EXPECT_LT(at("k.OnDestroy"), long(j.size()));
}

TEST_F(Lifecycle, DelayedDestroyWaitsScaledSeconds) {
  Probe* p = probeOn("a", "a");
  Ref<GameObject> handle = p->gameObject();
  engine.destroy(p->gameObject(), 0.5f);
  simulate(engine, 0.45);
  EXPECT_TRUE(handle);
  engine.time().setTimeScale(0);
  simulate(engine, 1.0);
  EXPECT_TRUE(handle) << "frozen time does not count";
  engine.time().setTimeScale(1);
  // 0.45 s and 0.1 s at normal scale add up to 0.55 s, past the delay of 0.5 s; the frozen second
  // between them adds nothing.
  simulate(engine, 0.1);
  EXPECT_FALSE(handle);
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
  Probe* p = probeOn("a", "a");
  Ref<Probe> comp = p;
  // Given a component instead of a game object, destroy removes that component and leaves its
  // owner in the scene.
  engine.destroy(p);
  engine.step(frame);
  EXPECT_FALSE(comp);
  ASSERT_NE(engine.find("a"), nullptr);
  EXPECT_EQ(engine.find("a")->getComponent<Probe>(), nullptr);
}

// A component that creates another each Update: the new one starts next frame.
class Spawner : public Behaviour {
public:
  static void describe(Describe<Spawner>&) {}
  void Update() override {
    // Without this flag every Update would add another object.
    if (done) return;
    done = true;
    auto* p = engine().createObject("spawned")->addComponent<Probe>();
    p->label = "s";
  }
  bool done = false;
};
SX_COMPONENT(Spawner);

TEST_F(Lifecycle, ObjectsCreatedDuringUpdateStartNextFrame) {
  engine.createObject("spawner")->addComponent<Spawner>();
  engine.step(frame);
  // Drops what the new probe logged while being added. Had it also started in that same frame,
  // Start would be cleared here and could not come first below.
  journal().clear();
  engine.step(frame);
  ASSERT_FALSE(journal().empty());
  EXPECT_EQ(journal().front(), "s.Start");
}

TEST_F(Lifecycle, FindsByNamePathTagAndType) {
  Probe* a = probeOn("a", "a");
  Probe* b = probeOn("b", "b", a->transform());
  b->gameObject()->tag = "Enemy";
  EXPECT_EQ(engine.find("a/b"), b->gameObject());
  // A bare name also finds an object below the top level; the path form above is not required.
  EXPECT_EQ(engine.find("b"), b->gameObject());
  EXPECT_EQ(engine.findWithTag("Enemy"), b->gameObject());
  EXPECT_EQ(engine.findObjectOfType<Probe>(), a);
  EXPECT_EQ(engine.findObjectsOfType<Probe>().size(), 2u);
  // Both searches begin with the object itself: a is returned before its child b, and b before its
  // parent a.
  EXPECT_EQ(a->getComponentInChildren<Probe>(), a);
  EXPECT_EQ(b->getComponentInParent<Probe>(), b);
  EXPECT_EQ(a->gameObject()->getComponentsInChildren<Probe>().size(), 2u);
  b->gameObject()->setActive(false);
  EXPECT_EQ(engine.find("b"), nullptr) << "finds skip inactive objects";
  EXPECT_EQ(engine.findWithTag("Enemy"), nullptr);
  EXPECT_EQ(a->gameObject()->getComponentsInChildren<Probe>().size(), 1u);
  // Passing true includes inactive objects, so b is counted again.
  EXPECT_EQ(a->gameObject()->getComponentsInChildren<Probe>(true).size(), 2u);
}

}  // namespace
}  // namespace sx::test
