// The conveniences of the scene format: overrides inside prefab instances, repeated
// placements, included files, rect short forms, records over parallel lists, and the load
// errors that keep a hand-written city from breaking silently.
#include <gtest/gtest.h>

#include "engine/scene/SceneLoader.h"
#include "engine/ui/RectTransform.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

// Loads small scene texts through the scene loader and checks the objects that come out, or the
// exact error text. The Format fixture gives each test its own engine on the "format" content
// folder, and its load() returns an empty string on success. Decal and Roster exist only to be
// filled from JSON: Decal takes plain fields and an object reference, Roster takes parallel lists
// that can also be written as records. The last test runs a table of broken scenes and requires
// that each leaves the engine's object count unchanged.
class Decal : public Behaviour {
public:
  int hp = 0;
  Color color;
  Ref<GameObject> target;
  static void describe(Describe<Decal>& d) { d.SX_FIELD(hp).SX_FIELD(color).SX_FIELD(target); }
};
SX_COMPONENT(Decal);

class Roster : public Behaviour {
public:
  std::vector<std::string> names;
  std::vector<int> goals;
  std::vector<Ref<GameObject>> spots;
  static void describe(Describe<Roster>& d) {
    // records lets a scene write one "entries" array instead of three lists: the member "name" of
    // each entry goes to names, "goal" to goals and "spot" to spots. The names and order given
    // here, like the order of Decal's fields, reappear in the expected error messages of the last
    // test.
    d.SX_FIELD(names).SX_FIELD(goals).SX_FIELD(spots).records("entries", {{"name", "names"}, {"goal", "goals"}, {"spot", "spots"}});
  }
};
SX_COMPONENT(Roster);

class Format : public ::testing::Test {
protected:
  Engine engine{configFor("format")};
  std::string load(const std::string& text) { return loadSceneText(engine, text); }
  // A missing object is recorded as a failure and null is returned, because the fatal ASSERT
  // macros cannot be used in a function that returns a value. Tests that expect an object to be
  // absent call engine.find directly.
  GameObject* find(const char* path) {
    GameObject* go = engine.find(path);
    EXPECT_NE(go, nullptr) << path;
    return go;
  }
  Decal* decal(const char* path) {
    GameObject* go = find(path);
    return go ? go->getComponent<Decal>() : nullptr;
  }
};

TEST_F(Format, AnInstanceOverridesAndAddsInsideItsPrefabWhichStaysAsItWas) {
  // In "set", a key without a slash addresses the root of the instance and one with a slash an
  // object below it: "Decal.hp" is the crate's own, "Lid/Decal.hp" its lid's. "inside" takes an
  // object entry per path and merges it into the copy, adding to what the prefab has.
  ASSERT_EQ(load(R"({"objects": [
    {"prefab": "Crate", "name": "Big", "set": {"Decal.hp": 7, "Lid/Decal.hp": 9, "Lid/Decal.color": "#FF0000"},
     "inside": {"Body": {"tag": "Enemy", "components": [{"type": "Decal", "hp": 3}], "children": [{"name": "Extra"}]}}},
    {"prefab": "Crate", "name": "Plain"}]})"), "");
  EXPECT_EQ(decal("Big")->hp, 7);
  EXPECT_EQ(decal("Big/Lid")->hp, 9);
  EXPECT_FLOAT_EQ(decal("Big/Lid")->color.g, 0);
  EXPECT_EQ(decal("Big/Body")->hp, 3) << "a component added inside";
  EXPECT_EQ(find("Big/Body")->tag, "Enemy");
  EXPECT_NE(engine.find("Big/Body/Extra"), nullptr) << "a child added inside";
  EXPECT_EQ(decal("Big")->target.get(), find("Big/Lid")) << "references inside the copy point into the copy";
  // Plain is placed after Big from the same prefab, so 5 and 1 here show that Big's overrides 7
  // and 9 did not reach the prefab itself.
  EXPECT_EQ(decal("Plain")->hp, 5);
  EXPECT_EQ(decal("Plain/Lid")->hp, 1);
  EXPECT_EQ(find("Plain/Body")->getComponent<Decal>(), nullptr);
  EXPECT_EQ(engine.find("Plain/Body/Extra"), nullptr);
}

TEST_F(Format, OneEntryPlacesAPrefabManyTimesWithNumberedNames) {
  // Unnamed places take the prefab's name and a running number, giving Crate1 and Crate2, while
  // the third brings its own name. A place can be a position, a position with a yaw in degrees, or
  // an object with named members.
  ASSERT_EQ(load(R"({"objects": [{"name": "Yard", "children": [
    {"prefab": "Crate", "set": {"Decal.hp": 8},
     "places": [[1, 0, 2], [3, 0, 4, 90], {"position": [5, 0, 6], "yaw": 180, "name": "Special"}]}]}]})"), "");
  EXPECT_EQ(find("Yard/Crate1")->transform()->position(), (Vector3{1, 0, 2}));
  Transform* second = find("Yard/Crate2")->transform();
  EXPECT_EQ(second->position(), (Vector3{3, 0, 4}));
  // A yaw of 90 turns forward from +z to +x, and 180 below turns it to -z. The tolerance absorbs
  // the rounding of the rotation.
  EXPECT_NEAR(second->forward().x, 1, 1e-5) << "the fourth number is a yaw";
  Transform* special = find("Yard/Special")->transform();
  EXPECT_NEAR(special->forward().z, -1, 1e-5);
  for (const char* p : {"Yard/Crate1", "Yard/Crate2", "Yard/Special"}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(decal(p)->hp, 8) << "every copy takes the entry's overrides";
    EXPECT_EQ(decal(p)->target.get(), find(p)->transform()->find("Lid")->gameObject());
  }
}

TEST_F(Format, IncludedFilesJoinWhereTheyStandAndShareThePathsOfTheScene) {
  std::string err;
  ASSERT_TRUE(engine.loadSceneNow("Town", &err)) << err;
  EXPECT_EQ(decal("Street")->target.get(), find("Block/Shop")) << "main file into an included one";
  EXPECT_EQ(decal("Block/Shop")->target.get(), find("Street/Lamp2")) << "and back, into an include in children";
  EXPECT_EQ(find("Street/Lamp2")->transform()->position(), (Vector3{10, 0, 0}));
}

TEST_F(Format, RectShortForms) {
  ASSERT_EQ(load(R"({"objects": [{"name": "C", "children": [
    {"name": "Full", "rect": "stretch"},
    {"name": "Inset", "rect": {"stretch": [10, 4]}},
    {"name": "Corner", "rect": {"anchor": "TopRight", "pos": [-60, -50], "size": [80, 40], "pivot": [1, 1]}}]}]})"), "");
  // Expected values per object. "stretch" sets the anchors to the full parent, so sizeDelta is
  // relative to the parent's size: margins of 10 and 4 on both sides give -20 and -8. "anchor"
  // puts both anchors on one point, so there sizeDelta is the size itself, 80 by 40.
  struct Case {
    const char* path;
    Vector2 anchorMin, anchorMax, pos, size, pivot;
  } cases[] = {
      {"C/Full", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}},
      {"C/Inset", {0, 0}, {1, 1}, {0, 0}, {-20, -8}, {0.5f, 0.5f}},
      {"C/Corner", {1, 1}, {1, 1}, {-60, -50}, {80, 40}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto* rt = find(c.path)->getComponent<RectTransform>();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchorMin, c.anchorMin);
    EXPECT_EQ(rt->anchorMax, c.anchorMax);
    EXPECT_EQ(rt->anchoredPosition, c.pos);
    EXPECT_EQ(rt->sizeDelta, c.size);
    EXPECT_EQ(rt->pivot, c.pivot);
  }
}

TEST_F(Format, RecordsFillTheParallelListsOneEntryEach) {
  // Only the first entry has all three members. The second lacks a name and a spot, the third a
  // goal and a spot, and each gap must be filled with an empty value so that one index means the
  // same entry in every list.
  ASSERT_EQ(load(R"({"objects": [{"name": "Spot"}, {"name": "R", "components": [{"type": "Roster", "entries": [
    {"name": "first", "goal": 3, "spot": "Spot"},
    {"goal": 5},
    {"name": "third"}]}]}]})"), "");
  auto* r = find("R")->getComponent<Roster>();
  EXPECT_EQ(r->names, (std::vector<std::string>{"first", "", "third"}));
  EXPECT_EQ(r->goals, (std::vector<int>{3, 5, 0}));
  ASSERT_EQ(r->spots.size(), 3u) << "a member left out keeps its list aligned";
  EXPECT_EQ(r->spots[0].get(), find("Spot"));
  EXPECT_FALSE(r->spots[1]);
}

TEST_F(Format, AFileRefersToItsOwnObjectsBeforeThoseAlreadyRunning) {
  ASSERT_EQ(load(R"({"objects": [{"name": "Manager"}, {"name": "Old"}]})"), "");
  GameObject* oldManager = find("Manager");
  // The second load adds to the running scene instead of replacing it, so two objects named
  // Manager now exist. By name alone the target would be ambiguous; the file's own object must
  // win.
  ASSERT_EQ(load(R"({"objects": [{"name": "Manager"}, {"name": "User", "components": [
    {"type": "Decal", "target": "Manager"}]}, {"name": "Other", "components": [{"type": "Decal", "target": "Old"}]}]})"), "");
  EXPECT_NE(decal("User")->target.get(), oldManager) << "a manager kept from the last scene gives way to the file's own";
  ASSERT_TRUE(decal("User")->target);
  EXPECT_EQ(decal("User")->target->name, "Manager");
  EXPECT_EQ(decal("Other")->target.get(), find("Old")) << "what only the running scene has is still found";
}

TEST_F(Format, EveryMistakeNamesTheFileThePathAndTheCandidates) {
  // Each message is compared whole, so the file, the path into the JSON and the list of candidates
  // are all part of the contract. Adding a field to Decal, or a tag or layer to the content, can
  // change the lists expected here.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"objects": [{"name": "A"}, {"name": "A"}, {"components": [{"type": "Decal", "target": "A"}]}]})",
       "bad.json: objects[2].components[0].target: \"A\" matches 2 objects, written at bad.json objects[0] and bad.json objects[1]"},
      {R"({"objects": [{"prefab": "Crate"}, {"prefab": "Crate"}, {"components": [{"type": "Decal", "target": "Crate/Lid"}]}]})",
       "bad.json: objects[2].components[0].target: \"Crate/Lid\" matches 2 objects, written at bad.json objects[0]/Lid and bad.json objects[1]/Lid"},
      {R"({"objects": [{"tag": "Playr"}]})",
       "bad.json: objects[0].tag: unknown tag \"Playr\" (not in tags.json), expected one of Untagged, Player, Enemy, Props"},
      {R"({"objects": [{"layer": "Grund"}]})",
       "bad.json: objects[0].layer: unknown layer \"Grund\" (not in layers.json), expected one of Default, TransparentFX, Ignore Raycast, Water, UI, Ground"},
      {R"({"objects": [{"prefab": "Crate", "set": {"Lid/Decal.hpp": 3}}]})",
       "bad.json: objects[0].set.Lid/Decal.hpp: unknown field \"hpp\" of Decal, expected one of hp, color, target"},
      {R"({"objects": [{"prefab": "Crate", "components": [{"type": "Decal", "colour": 3}]}]})",
       "bad.json: objects[0].components[0].colour: unknown field \"colour\" of Decal, expected one of hp, color, target"},
      {R"({"objects": [{"prefab": "Crate", "set": {"Lid/Rigidbody.mass": 3}}]})",
       "bad.json: objects[0].set.Lid/Rigidbody.mass: \"Lid\" has no Rigidbody, it has Transform, Decal"},
      {R"({"objects": [{"prefab": "Crate", "set": {"Lid.hp": 3}}]})",
       "bad.json: objects[0].set.Lid.hp: \"Crate\" has no Lid, it has Transform, Decal"},
      {R"({"objects": [{"prefab": "Crate", "inside": {"Lidd": {"active": false}}}]})",
       "bad.json: objects[0].inside.Lidd: no object \"Lidd\" inside \"Crate\", its children are Lid, Body"},
      {R"({"objects": [{"prefab": "Crate", "inside": {"Lid": {"prefab": "Crate"}}}]})",
       "bad.json: objects[0].inside.Lid.prefab: unknown member of an inside override, expected one of rect, tag, set, name, layer"},
      {R"({"objects": [{"name": "A", "places": [[1, 2]]}]})",
       "bad.json: objects[0].places[0]: expected [x, y, z] or [x, y, z, yaw], got an array"},
      {R"({"objects": [{"name": "A", "places": [{"position": [1, 2, 3], "spin": 4}]}]})",
       "bad.json: objects[0].places[0].spin: unknown member of a place, expected one of position, yaw, rotation, scale, name"},
      // An entry placed many times: its own members keep their own paths, a place its index.
      {R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C", "places": [[1, 0, 2]],
           "components": [{"type": "Decal", "zzBad": 1}]}]}]})",
       "bad.json: objects[1].children[0].components[0].zzBad: unknown field \"zzBad\" of Decal, expected one of hp, color, target"},
      {R"({"objects": [{"prefab": "Crate", "places": [[1, 0, 2]], "set": {"Lid.hp": 3}}]})",
       "bad.json: objects[0].set.Lid.hp: \"Crate1\" has no Lid, it has Transform, Decal"},
      {R"({"objects": [{"name": "A", "places": [[1, 0, 2], [3, 0, 4], [5, 0, "x"]]}]})",
       "bad.json: objects[0].places[2][2]: expected a number, got a string"},
      {R"({"objects": [{"name": "A", "places": 4}]})",
       "bad.json: objects[0].places: expected an array of places ([x, y, z], [x, y, z, yaw] or {\"position\": ...}), got an integer"},
      {R"({"objects": [{"include": "Nope"}]})", "bad.json: objects[0].include: no file scenes/Nope.json"},
      {R"({"objects": [{"include": "../secrets"}]})", "bad.json: objects[0].include: bad file name \"../secrets\""},
      {R"({"objects": [{"include": "Loop"}]})", "scenes/Loop.json: objects[0].include: \"Loop\" includes itself"},
      {R"({"objects": [{"name": "Outer", "children": [{"include": "Bad/Inner"}]}]})",
       "scenes/Bad/Inner.json: objects[1].components[0].hp: expected an integer, got a string"},
      {R"({"objects": [{"name": "C", "rect": {"anchor": "Middle"}}]})",
       "bad.json: objects[0].rect.anchor: unknown anchor \"Middle\", expected one of Right, TopLeft, Top, Left, Center"},
      {R"({"objects": [{"components": [{"type": "Roster", "entries": [{"goal": 1}, {"goall": 2}]}]}]})",
       "bad.json: objects[0].components[0].entries[1].goall: unknown member of a record of entries, expected one of name, goal, spot"},
      {R"({"objects": [{"components": [{"type": "Roster", "goals": [1], "entries": [{"goal": 1}]}]}]})",
       "bad.json: objects[0].components[0].entries: give either \"entries\" or \"goals\", not both"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // All rows share one engine, so the count is taken before each load. The first row, for
    // example, has two valid objects ahead of the entry that fails, and neither may remain.
    size_t before = engine.sceneObjects().size();
    EXPECT_EQ(load(c.text), c.message);
    EXPECT_EQ(engine.sceneObjects().size(), before) << "nothing half-loaded stays";
  }
}

}  // namespace
}  // namespace sx::test
