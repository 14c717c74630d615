// Reaching other subsystems' components by type name: only live components on active, live
// scene objects count, and the first in creation order wins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/ByName.h"
#include "game/combat/StatusC.h"

namespace sx::test {
namespace {

// What happens to the first of three objects; the other two carry a live StatusC each
// (the third as the child of the second).
enum class First { Live, Inactive, Destroyed, ComponentDestroyed, OtherType, Absent };

struct Case {
  const char* name;
  First first;
  bool secondInactive;  // takes its child with it
  const char* expected;  // name of the object whose StatusC is found, or "" for none
};

const Case kCases[] = {
    {"the first live one wins", First::Live, false, "A"},
    {"an inactive object is passed over", First::Inactive, false, "B"},
    {"an object being destroyed is passed over", First::Destroyed, false, "B"},
    {"a component being destroyed is passed over", First::ComponentDestroyed, false, "B"},
    {"a component of another type is no match", First::OtherType, false, "B"},
    {"the child of an inactive parent is passed over", First::Absent, true, ""},
    {"nothing inactive or destroyed is found", First::Inactive, true, ""},
};

TEST(ByName, FindInSceneTakesTheFirstLiveComponentOnAnActiveObject) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    Engine engine;
    GameObject* a = engine.createObject("A");
    GameObject* b = engine.createObject("B");
    GameObject* c = engine.createObject("C", b->transform());
    Component* onA = nullptr;
    if (k.first == First::OtherType) a->addComponent<BulletStatusC>();
    else if (k.first != First::Absent) onA = a->addComponent<StatusC>();
    b->addComponent<StatusC>();
    c->addComponent<StatusC>();
    if (k.first == First::Inactive) a->setActive(false);
    if (k.first == First::Destroyed) engine.destroy(a);
    if (k.first == First::ComponentDestroyed) engine.destroy(onA);
    if (k.secondInactive) b->setActive(false);

    Component* found = byname::findInScene(engine, "StatusC");
    std::string where = found ? found->gameObject()->name : "";
    EXPECT_EQ(where, k.expected);
    if (found) {
      EXPECT_EQ(std::string(found->type().name), "StatusC");
    }
  }
}

TEST(ByName, ComponentSkipsOnesBeingDestroyed) {
  Engine engine;
  GameObject* go = engine.createObject("Holder");
  Component* first = go->addComponent<StatusC>();
  Component* second = go->addComponent<StatusC>();
  EXPECT_EQ(byname::component(*go, "StatusC"), first);
  engine.destroy(first);
  EXPECT_EQ(byname::component(*go, "StatusC"), second);
  EXPECT_EQ(byname::component(*go, "NoSuchType"), nullptr);
}

}  // namespace
}  // namespace sx::test
