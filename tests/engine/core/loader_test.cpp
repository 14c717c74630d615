/*
 * Loads scene text into an engine and compares the result with exact field values or error
 * messages. Stats is registered under its type name and lists its fields in describe(), and its
 * Kind has registered names, so the JSON in the tests can address all of them by name. The tests
 * go through the fixture's load(), which gives an empty string on success and the error text on
 * failure. Prefabs such as "Soldier" and "Broken" come from the "core" configuration, not from
 * this code.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneLoader.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

class Stats : public Behaviour {
public:
  enum class Kind { Normal, Fire, Ice };
  int maxHealth = 100;
  float speed = 1;
  bool boss = false;
  std::string title;
  Vector3 offset;
  Color tint;
  Kind kind = Kind::Normal;
  std::vector<int> drops;
  Ref<GameObject> buddy;
  Ref<Stats> rival;
  // The names given here are the ones scene text uses. The message expected for "maxHP" starts its
  // list of valid names with maxHealth, the first entry, so moving that entry changes a tested
  // message.
  static void describe(Describe<Stats>& d) {
    d.SX_FIELD(maxHealth).SX_FIELD(speed).SX_FIELD(boss)
        .SX_FIELD(title).SX_FIELD(offset).SX_FIELD(tint)
        .SX_FIELD(kind).SX_FIELD(drops).SX_FIELD(buddy)
        .SX_FIELD(rival);
  }
};
SX_COMPONENT(Stats);

}  // namespace
}  // namespace sx::test
// Names pair with the enumerators by position, so "Ice" reads as Kind::Ice. The same order shows
// up in the message expected for "Wind".
SX_ENUM(sx::test::Stats::Kind, "Normal", "Fire", "Ice");

namespace sx::test {
namespace {

class Loader : public ::testing::Test {
protected:
  Engine engine{configFor("core")};
  std::string load(const std::string& text) { return loadSceneText(engine, text); }
};

TEST_F(Loader, ReadsEveryKindOfField) {
  // "B/Kid" and "B" refer to objects that come later in the text, so references can only be
  // resolved once the whole hierarchy exists. A reference to a component names its object:
  // "rival": "B" ends up at the Stats on B.
  std::string err = load(R"({"objects": [
    {"name": "A", "tag": "Enemy", "layer": "UI", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Stats", "maxHealth": 250, "speed": 2.5, "boss": true, "title": "Ogre",
                     "offset": [0, 1, 0], "tint": "#FF000080", "kind": "Ice", "drops": [1, 2],
                     "buddy": "B/Kid", "rival": "B"}]},
    {"name": "B", "components": [{"type": "Stats", "enabled": false, "kind": 1}],
     "children": [{"name": "Kid", "active": false}]}]})");
  ASSERT_EQ(err, "");
  GameObject* a = engine.find("A");
  ASSERT_NE(a, nullptr);
  auto* s = a->getComponent<Stats>();
  EXPECT_EQ(s->maxHealth, 250);
  EXPECT_FLOAT_EQ(s->speed, 2.5f);
  EXPECT_TRUE(s->boss);
  EXPECT_EQ(s->title, "Ogre");
  EXPECT_EQ(s->kind, Stats::Kind::Ice);
  // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(s->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(s->drops, (std::vector<int>{1, 2}));
  EXPECT_EQ(a->layer, 5);
  EXPECT_EQ(a->tag, "Enemy");
  EXPECT_NEAR(a->transform()->forward().x, 1.0f, 1e-5) << "a yaw of 90 turns +Z to +X";
  GameObject* b = engine.find("B");
  EXPECT_EQ(s->rival.get(), b->getComponent<Stats>());
  // Kid is loaded inactive, and a reference must reach it all the same.
  ASSERT_TRUE(s->buddy);
  EXPECT_EQ(s->buddy->name, "Kid");
  EXPECT_FALSE(b->getComponent<Stats>()->enabled());
  // B gives its kind as the number 1 instead of a name, which is the second enumerator, Fire.
  EXPECT_EQ(b->getComponent<Stats>()->kind, Stats::Kind::Fire);
}

TEST_F(Loader, EveryMistakeNamesTheFileThePathAndWhatWasExpected) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"{\"objects\": [\n  {\"name\": \"A\",}\n]}", "bad.json:2:16: syntax error"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "bad.json: objects[0].components[0].type: unknown component type \"Nope\""},
      {R"({"objects": [{"name": "A"}, {"components": [{"type": "Stats"}, {"type": "Stats", "maxHP": 3}]}]})",
       "bad.json: objects[1].components[1].maxHP: unknown field \"maxHP\" of Stats, expected one of maxHealth"},
      {R"({"objects": [{"components": [{"type": "Stats", "maxHealth": "lots"}]}]})",
       "bad.json: objects[0].components[0].maxHealth: expected an integer, got a string"},
      {R"({"objects": [{"components": [{"type": "Stats", "offset": [1, "x", 3]}]}]})",
       "bad.json: objects[0].components[0].offset[1]: expected a number, got a string"},
      {R"({"objects": [{"components": [{"type": "Stats", "kind": "Wind"}]}]})",
       "bad.json: objects[0].components[0].kind: unknown name \"Wind\", expected one of Normal, Fire, Ice"},
      {R"({"objects": [{"components": [{"type": "Stats", "buddy": "Nobody/Here"}]}]})",
       "bad.json: objects[0].components[0].buddy: no object \"Nobody/Here\""},
      {R"({"objects": [{"name": "X"}, {"components": [{"type": "Stats", "rival": "X"}]}]})",
       "bad.json: objects[1].components[0].rival: \"X\": the object has no Stats"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "colour": 1}]}]})",
       "bad.json: objects[0].children[0].colour: unknown member of an object entry"},
      {R"({"objects": [{"layer": "Nowhere"}]})", "bad.json: objects[0].layer: unknown layer \"Nowhere\""},
      {R"({"objects": [{"prefab": "Missing"}]})", "bad.json: objects[0].prefab: no prefab \"Missing\""},
      {R"({"things": []})", "bad.json: things: unknown member of a scene"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The cases share one engine, so the count is taken afresh for each and compared after the
    // failed load.
    size_t before = engine.sceneObjects().size();
    std::string err = load(c.text);
    // rfind with position 0 can only match at the start, so this is a prefix test; the text may go
    // on, as the list of valid field names does after maxHealth.
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << "got: " << err;
    EXPECT_EQ(engine.sceneObjects().size(), before) << "nothing half-loaded stays";
  }
}

TEST_F(Loader, PrefabInstancesOverrideTheirFields) {
  ASSERT_EQ(load(R"({"objects": [{"prefab": "Soldier", "name": "S1", "position": [4, 0, 0],
      "components": [{"type": "Linker", "hp": 99}]}]})"), "");
  GameObject* s = engine.find("S1");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->components().size(), 2u) << "overrides, not a second component";
  EXPECT_EQ(s->tag, "Enemy");
  // The position given to the instance moves its whole hierarchy: Head reads {4, 0, 0} in world
  // space although only the root was placed.
  EXPECT_EQ(engine.find("S1/Body/Head")->transform()->position(), (Vector3{4, 0, 0}));
}

TEST_F(Loader, ABrokenPrefabReportsItsOwnFile) {
  std::string err = load(R"({"objects": [{"prefab": "Broken"}]})");
  // The message is searched for anywhere in the text, not just at its start. Its path begins at
  // components[0], without an objects[...] part, because a prefab file describes a single object.
  EXPECT_NE(err.find("prefabs/Broken.json: components[0].hp: expected an integer, got a boolean"), std::string::npos) << err;
}

}  // namespace
}  // namespace sx::test
