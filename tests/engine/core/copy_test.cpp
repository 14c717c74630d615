/*
 * Copies objects and prefabs and checks where the references held by the copy lead. Linker carries
 * one field of each reference kind, and its describe list is what makes those fields known to the
 * engine. The tests fill a Linker by hand or get one from the Soldier prefab, copy its object
 * through the engine or a component, and compare pointers: a reference to something inside the
 * copied tree must lead to its twin, and one leading outside must stay as it was.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Template.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

class Linker : public Behaviour {
public:
  Ref<GameObject> target;
  Ref<Transform> head;
  Ref<Linker> peer;
  Template spawn;
  std::vector<Ref<GameObject>> list;
  int hp = 10;
  static void describe(Describe<Linker>& d) {
    d.SX_FIELD(target).SX_FIELD(head).SX_FIELD(peer)
        .SX_FIELD(spawn).SX_FIELD(list).SX_FIELD(hp);
  }
};
SX_COMPONENT(Linker);

class Copies : public ::testing::Test {
protected:
  Engine engine{configFor("core")};
};

TEST_F(Copies, ReferencesInsideTheCopyPointToTheCopy) {
  GameObject* outside = engine.createObject("outside");
  GameObject* root = engine.createObject("root");
  GameObject* head = engine.createObject("head", root->transform());
  auto* l = root->addComponent<Linker>();
  auto* peer = head->addComponent<Linker>();
  l->target = head;
  l->head = head->transform();
  l->peer = peer;
  // One entry inside the copied tree and one outside it, so a single list has to have its first
  // item redirected and its second kept.
  l->list = {head, outside};
  l->hp = 42;
  peer->target = outside;

  GameObject* copy = engine.instantiate(*root, Vector3{5, 0, 0}, Quaternion{});
  EXPECT_EQ(copy->name, "root(Clone)");
  auto* cl = copy->getComponent<Linker>();
  GameObject* chead = copy->transform()->find("head")->gameObject();
  // Stops here if the copy shares its child with the original, since the pointer comparisons below
  // would then prove nothing.
  ASSERT_NE(chead, head);
  EXPECT_EQ(cl->target.get(), chead);
  EXPECT_EQ(cl->head.get(), chead->transform());
  EXPECT_EQ(cl->peer.get(), chead->getComponent<Linker>());
  EXPECT_EQ(cl->list[0].get(), chead);
  EXPECT_EQ(cl->list[1].get(), outside) << "a reference leaving the copy stays";
  EXPECT_EQ(chead->getComponent<Linker>()->target.get(), outside);
  EXPECT_EQ(cl->hp, 42);
  EXPECT_EQ(copy->transform()->position(), (Vector3{5, 0, 0}));
  EXPECT_EQ(l->target.get(), head) << "the original is untouched";
}

TEST_F(Copies, PrefabTemplatesLoadOnceAndCopyWithTheirOwnReferences) {
  std::string err;
  GameObject* prefab = engine.loadPrefab("Soldier", &err);
  ASSERT_NE(prefab, nullptr) << err;
  // The second load returns the same object, so a prefab pointer can be compared and kept instead
  // of loading again.
  EXPECT_EQ(engine.loadPrefab("Soldier"), prefab);
  EXPECT_FALSE(prefab->activeInHierarchy()) << "templates never run";
  EXPECT_EQ(engine.findObjectOfType<Linker>(true), nullptr) << "templates are not scene objects";

  GameObject* a = engine.instantiate(*prefab, Vector3{1, 2, 3}, Quaternion{});
  auto* link = a->getComponent<Linker>();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->head.get(), a->transform()->find("Body/Head"));
  EXPECT_EQ(link->target.get(), a) << "\".\" is the prefab's root";
  // Linker starts with hp 10, so 7 can only have come from the prefab's own data.
  EXPECT_EQ(link->hp, 7);
  EXPECT_EQ(a->transform()->position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(a->tag, "Enemy");
}

TEST_F(Copies, ATemplateFieldCopiesWhatItNames) {
  GameObject* owner = engine.createObject("owner");
  auto* l = owner->addComponent<Linker>();
  std::string err;
  l->spawn = engine.loadPrefab("Soldier", &err);
  // A failed load returns null, which leaves the template empty and therefore false; err then
  // tells why.
  ASSERT_TRUE(l->spawn) << err;
  GameObject* made = engine.instantiate(*l->spawn.get());
  EXPECT_EQ(made->name, "Soldier(Clone)");
  EXPECT_TRUE(made->activeInHierarchy());
}

TEST_F(Copies, ATemplateIsCopiedWhereAskedAndAnEmptyOneGivesAnEmptyHandle) {
  GameObject* owner = engine.createObject("owner");
  auto* l = owner->addComponent<Linker>();
  GameObject* parent = engine.createObject("parent");
  // The raised parent tells world from local placement: if `at` were taken as local, a copy under
  // it would end at y = 11 instead of 1 and miss the target by 10.
  parent->transform()->setPosition({0, 10, 0});
  GameObject* sceneObject = engine.createObject("crate");
  GameObject* gone = engine.createObject("gone");
  // Made while the object still lives. Destruction waits for the end of the frame, so the step
  // below is needed before this template counts as empty.
  Template goneTemplate(gone);
  engine.destroy(gone);
  engine.step(frame);
  std::string err;
  GameObject* soldier = engine.loadPrefab("Soldier", &err);
  ASSERT_NE(soldier, nullptr) << err;

  const Vector3 at{5, 1, -2};
  const Quaternion turned = Quaternion::Euler(0, 90, 0);
  struct Case {
    const char* what;
    Template tpl;
    const char* name;  // null: nothing is made
  };
  const Case cases[] = {
      {"a prefab", Template(soldier), "Soldier(Clone)"},
      {"a scene object", Template(sceneObject), "crate(Clone)"},
      {"an empty template", Template(), nullptr},
      {"a destroyed object", goneTemplate, nullptr},
  };
  // Four templates, two callers and two parents give 16 runs; the trace names the one that failed.
  for (const auto& c : cases)
    for (bool fromComponent : {false, true})
      for (Transform* under : {static_cast<Transform*>(nullptr), parent->transform()}) {
        SCOPED_TRACE(std::string(c.what) + (fromComponent ? ", by the component" : ", by the engine") +
                     (under ? ", under a parent" : ""));
        // Taken anew in each run because the copies made by earlier runs stay in the scene.
        size_t before = engine.sceneObjects().size();
        Ref<GameObject> made = fromComponent ? l->instantiate(c.tpl, at, turned, under)
                                             : engine.instantiate(c.tpl, at, turned, under);
        if (!c.name) {
          EXPECT_FALSE(made);
          EXPECT_EQ(engine.sceneObjects().size(), before) << "nothing made";
          continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(made->name, c.name);
        EXPECT_TRUE(made->activeInHierarchy());
        EXPECT_EQ(made->transform()->parent(), under);
        EXPECT_LT(Vector3::Distance(made->transform()->position(), at), 1e-4f) << "a world position";
        // A quaternion and its negative describe the same turn, so the sign of the dot product is
        // ignored and only its size must be near 1.
        EXPECT_GT(std::abs(Quaternion::Dot(made->transform()->rotation(), turned)), 0.9999f);
      }
}

TEST_F(Copies, ResourcePathsNameNestedPrefabs) {
  std::string err;
  GameObject* chest = engine.loadPrefab("Prefab/UIPrefab/ChestTouch", &err);
  ASSERT_NE(chest, nullptr) << err;
  EXPECT_EQ(chest->name, "ChestTouch");
  // Slashes inside a name are accepted, as above, but a name climbing out with ".." is refused for
  // the name itself, not for a file that could not be found.
  EXPECT_EQ(engine.loadPrefab("../secrets", &err), nullptr);
  EXPECT_NE(err.find("bad prefab name"), std::string::npos);
}

}  // namespace
}  // namespace sx::test
