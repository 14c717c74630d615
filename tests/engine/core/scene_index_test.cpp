// The engine keeps lists of active objects by tag and by component type; every lookup through
// them must answer what a walk of the whole scene would, in the same order, whatever happened to
// the objects since: switched off and on, moved under other parents, retagged, given and
// stripped of components, destroyed, taken from and given back to a pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/Probe.h"

namespace sx::test {
namespace {

// Checks the engine's indexed lookups against plain walks of the scene. The walk functions
// recompute each answer from sceneObjects(), and expectSameAsWalk compares the two, order
// included. The first test applies 600 random changes to a small scene and compares after each
// one, so a stale list shows up at the step that made it stale. The second fixes two cases by
// hand: a tag written in Awake, and a large inactive group that is switched on later.
class Marker : public Behaviour {
public:
  static void describe(Describe<Marker>&) {}
};
class Special : public Marker {
public:
  static void describe(Describe<Special>&) {}
};
// Retags its object when it wakes, as the game's characters do.
class Retagger : public Behaviour {
public:
  static void describe(Describe<Retagger>&) {}
  void Awake() override { gameObject()->tag = "Enemy"; }
};
SX_COMPONENT(Marker);
SX_COMPONENT(Special);
SX_COMPONENT(Retagger);

// The random test picks from this list with rng() % 4, so a fifth tag would be checked after every
// step but not drawn until that number grows too.
const char* const kTags[] = {"Untagged", "Player", "Enemy", "Props"};

// What a walk over every scene object in creation order finds.
std::vector<GameObject*> walkTagged(const Engine& e, std::string_view tag) {
  std::vector<GameObject*> v;
  for (GameObject* go : e.sceneObjects())
    if (go->activeInHierarchy() && go->tag == tag) v.push_back(go);
  return v;
}
template <class T>
std::vector<T*> walkOfType(const Engine& e) {
  std::vector<T*> v;
  for (GameObject* go : e.sceneObjects())
    if (go->activeInHierarchy()) go->getComponents(v);
  return v;
}
GameObject* walkNamed(const Engine& e, std::string_view name) {
  for (GameObject* go : e.sceneObjects())
    if (go->activeInHierarchy() && go->name == name) return go;
  return nullptr;
}

void expectSameAsWalk(const Engine& e, int step) {
  SCOPED_TRACE("after step " + std::to_string(step));
  for (const char* tag : kTags) {
    std::vector<GameObject*> walked = walkTagged(e, tag);
    EXPECT_EQ(e.findGameObjectsWithTag(tag), walked) << tag;
    EXPECT_EQ(e.findWithTag(tag), walked.empty() ? nullptr : walked.front()) << tag;
  }
  EXPECT_EQ(e.findObjectsOfType<Marker>(), walkOfType<Marker>(e)) << "a type with a subclass";
  EXPECT_EQ(e.findObjectsOfType<Special>(), walkOfType<Special>(e));
  std::vector<Marker*> markers = walkOfType<Marker>(e);
  EXPECT_EQ(e.findObjectOfType<Marker>(), markers.empty() ? nullptr : markers.front());
  std::vector<Probe*> kept;
  e.findObjectsOfType(kept);
  EXPECT_EQ(kept, walkOfType<Probe>(e));
  for (const char* name : {"o0", "o3", "o7", "o11"}) EXPECT_EQ(e.find(name), walkNamed(e, name)) << name;
  // Only the engine's list is filtered for objects queued for destruction. The two sides therefore
  // match only if such an object has already stopped counting as active in the walk.
  std::vector<GameObject*> active, listed;
  for (GameObject* go : e.sceneObjects())
    if (go->activeInHierarchy()) active.push_back(go);
  for (GameObject* go : e.activeObjects())
    if (!go->destroyQueued()) listed.push_back(go);
  EXPECT_EQ(listed, active) << "the list holds what is destroyed this frame until it goes";
}

TEST(SceneIndex, EveryLookupAnswersAsAWalkOfTheSceneWould) {
  Engine e(configFor("core"));
  GameObject* original = e.createObject("pooled");
  original->tag = "Props";
  original->addComponent<Marker>();
  e.createObject("child", original->transform())->addComponent<Special>();
  original->setActive(false);  // a template stand-in: not in the scene's answers while off

  // The fixed seed makes a given build repeat the same run, so a reported step number can be
  // reached again.
  std::mt19937 rng(7);
  std::vector<Ref<GameObject>> made;
  auto pick = [&]() -> GameObject* {
    // Entries whose object is gone or queued for destruction are dropped before drawing, so no
    // step picks a dying object. With nothing left pick returns null, and the cases that use a or
    // b check for that.
    std::erase_if(made, [](const Ref<GameObject>& r) { return !r.get() || r->destroyQueued(); });
    if (made.empty()) return nullptr;
    return made[rng() % made.size()].get();
  };
  for (int step = 0; step < 600; ++step) {
    GameObject* a = pick();
    GameObject* b = pick();
    switch (rng() % 10) {
      case 0:
      case 1: {
        GameObject* go = e.createObject("o" + std::to_string(rng() % 12), (a && rng() % 2) ? a->transform() : nullptr);
        go->tag = kTags[rng() % 4];
        if (rng() % 2) go->addComponent<Marker>();
        if (rng() % 3 == 0) go->addComponent<Special>();
        if (rng() % 4 == 0) go->addComponent<Probe>();
        if (rng() % 8 == 0) go->addComponent<Retagger>();
        made.emplace_back(go);
        break;
      }
      case 2:
        if (a) a->setActive(!a->activeSelf());
        break;
      case 3:
        if (a) a->tag = kTags[rng() % 4];
        break;
      case 4:
        // Moving a under its own descendant would make a cycle, so isChildOf rules that out. When
        // b is unsuitable, or the same object as a, a goes to the root instead.
        if (a && b && a != b && !b->transform()->isChildOf(a->transform())) a->transform()->setParent(b->transform());
        else if (a) a->transform()->setParent(nullptr);
        break;
      case 5:
        if (a) e.destroy(a);
        break;
      case 6:
        if (a) {
          if (rng() % 2) a->addComponent<Special>();
          else if (auto* m = a->getComponent<Marker>()) e.destroy(m);
        }
        break;
      case 7:
        made.emplace_back(e.instantiatePooled(*original, Vector3{float(step), 0, 0}, Quaternion{}));
        made.back()->setActive(true);
        break;
      case 8:
        if (a) a->name = "o" + std::to_string(rng() % 12);
        break;
      case 9:
        e.step(frame);  // destruction happens, pooled copies go back
        break;
    }
    expectSameAsWalk(e, step);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(SceneIndex, ATagWrittenInAwakeIsFoundAndAnInactiveCrowdCostsNothingToSkip) {
  Engine e(configFor("core"));
  GameObject* crowd = e.createObject("crowd");
  // Switched off before the copies exist, so they are inactive from the moment they are created.
  crowd->setActive(false);
  for (int i = 0; i < 1000; ++i) e.createObject("copy", crowd->transform())->tag = "Enemy";
  GameObject* one = e.createObject("one");
  one->addComponent<Retagger>();
  EXPECT_EQ(e.findGameObjectsWithTag("Enemy"), std::vector<GameObject*>{one});
  crowd->setActive(true);
  EXPECT_EQ(e.findGameObjectsWithTag("Enemy").size(), 1001u);
  // The copies were created before one, so the first copy must win although one was active
  // earlier.
  EXPECT_EQ(e.findWithTag("Enemy"), crowd->transform()->children()[0]->gameObject()) << "scene order, not order of switching on";
}

}  // namespace
}  // namespace sx::test
