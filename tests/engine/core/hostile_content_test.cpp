// Content files written by an attacker or a careless designer: every fault is one message naming
// the file and the JSON path, nothing is half-loaded and nothing crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/core/Layers.h"
#include "engine/render/Model.h"
#include "engine/render/Texture.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneLoader.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

// Feeds faulty JSON to the scene, prefab, texture, model, layer and terrain loaders and compares
// the message that comes back with the expected text, location included. Gauge supplies members of
// the kinds whose conversion is tested; gaugeScene wraps member text around it, and
// HostileContent::load hands the scene to the fixture's engine as a string. The HostileFiles tests
// write a TempFolder instead, which becomes the engine's content where a test needs an engine, so
// build.json and layers.json have to be written before that engine is constructed. Layer names
// outlive an engine, so the tests that write layers.json reset them before and after.
class Gauge : public Behaviour {
public:
  // Values 0 to 2, the range quoted by the enum messages: 3 and -1 are refused, 2 loads as High.
  enum class Mode { Off, Low, High };
  int count = 0;
  // One byte wide, so the range in the message has to follow the member's type: a plain cast would
  // turn 256 into 0 and -1 into 255.
  uint8_t level = 0;
  // Signed 64 bits: 9.3e18 lies just past the maximum of about 9.22e18, while -9223372036854775808
  // still loads.
  long long total = 0;
  // 1e300 is a valid double with no float value, so it is refused at this member, by JSON path.
  // 1e400 does not fit a double either and is refused during parsing, by line and column.
  float speed = 1;
  // The elements of offset, tint and steps are checked one by one, so a bad one is named by its
  // index, as in offset[1].
  Vector3 offset;
  Color tint;
  Mode mode = Mode::Off;
  std::vector<int> steps;
  static void describe(Describe<Gauge>& d) {
    d.SX_FIELD(count).SX_FIELD(level).SX_FIELD(total).SX_FIELD(speed).SX_FIELD(offset).SX_FIELD(tint).SX_FIELD(mode).SX_FIELD(steps);
  }
};
SX_COMPONENT(Gauge);

}  // namespace
}  // namespace sx::test
// Stands at global scope under the full name, which is why the namespaces are closed above and
// reopened below. The names follow the order of the enumerators.
SX_ENUM(sx::test::Gauge::Mode, "Off", "Low", "High");

namespace sx::test {
namespace {

namespace fs = std::filesystem;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A scene with one Gauge whose members are `fields`.
std::string gaugeScene(const std::string& fields) {
  // The text before `fields` is 60 characters long. A five-letter member such as "speed" takes 9
  // more with its quotes, colon and space, so its value starts at column 70, the column expected
  // in the parse errors. Changing this prefix shifts those columns. `fields` must not be empty, as
  // the comma before it would then trail.
  return R"({"objects": [{"name": "G", "components": [{"type": "Gauge", )" + fields + "}]}]}";
}

// `levels` objects nested through "children" under one root.
std::string nestedChildren(int levels) {
  // The innermost object is an extra empty one, so levels = 2 gives three objects. In brackets the
  // text is 2 + 2 * levels + 1 deep: the root and its list, an object and a list for each level,
  // and the last object. 60 levels make 123, 70 make 143.
  return R"({"objects": [)" + repeat(R"({"name": "N", "children": [)", levels) + "{}" + repeat("]}", levels) + "]}";
}

// A folder removed afterwards.
struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "stomrax-hostile-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in them; the path
    // is copied from the buffer afterwards.
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempFolder() {
    // The error_code overload reports a failed removal instead of throwing, since an exception
    // leaving a destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  void write(const std::string& name, const std::string& text) const {
    // Lets a name carry a folder, as in "terrain/good.json", without the test creating it first.
    fs::create_directories((path / name).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the next line reads it. Binary mode keeps the bytes, and with them the expected
    // columns, as written.
    std::ofstream(path / name, std::ios::binary) << text;
  }
};

class HostileContent : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture for each test, so scenes loaded in one do not reach the next;
  // the cases inside one test do share this engine.
  Engine engine{configFor("core")};
  // Returns the error text, empty when the scene loaded. The messages call the text bad.json,
  // though it comes from memory and not from a file.
  std::string load(const std::string& text) { return loadSceneText(engine, text); }
};

// The cases sit just outside a limit or would turn into a plausible value if cast:
// 18446744073709551615 is 2^64 - 1, which wraps to -1 as an int. A whole number written as 1e10
// gets the range message, 2.5 the type message. A number too large even for a double is quoted in
// the message, cut after 40 characters: the 1 and 39 zeros.
TEST_F(HostileContent, NumbersOutOfTheFieldsRangeAreErrorsNotWrapsOrSaturation) {
  const std::string path = "bad.json: objects[0].components[0].";
  const std::string intRange = "integer out of range (-2147483648 to 2147483647)";
  struct Case {
    std::string fields;
    std::string message;
  } cases[] = {
      {R"("count": 18446744073709551615)", path + "count: " + intRange},
      {R"("count": 2147483648)", path + "count: " + intRange},
      {R"("count": -2147483649)", path + "count: " + intRange},
      {R"("count": 1e10)", path + "count: " + intRange},
      {R"("count": -1e10)", path + "count: " + intRange},
      {R"("count": 2.5)", path + "count: expected an integer, got a number"},
      {R"("level": 256)", path + "level: integer out of range (0 to 255)"},
      {R"("level": -1)", path + "level: integer out of range (0 to 255)"},
      {R"("total": 18446744073709551615)", path + "total: integer out of range (-9223372036854775808 to 9223372036854775807)"},
      {R"("total": 9.3e18)", path + "total: integer out of range (-9223372036854775808 to 9223372036854775807)"},
      {R"("speed": 1e300)", path + "speed: number out of range for a float"},
      {R"("offset": [0, -1e39, 0])", path + "offset[1]: number out of range for a float"},
      {R"("tint": [1, 1, 1e300])", path + "tint[2]: number out of range for a float"},
      {R"("steps": [1, 4294967296])", path + "steps[1]: " + intRange},
      {R"("mode": 3)", path + "mode: enum value 3 out of range (0 to 2)"},
      {R"("mode": -1)", path + "mode: enum value -1 out of range (0 to 2)"},
      {R"("mode": 1e10)", path + "mode: " + intRange},
      {R"("speed": 1e400)", "bad.json:1:70: number 1e400 is out of range"},
      {R"("count": 1)" + repeat("0", 400), "bad.json:1:70: number 1" + repeat("0", 39) + "... is out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    // Taken anew for each case, because the engine is shared by the loop and the check is that the
    // count does not move.
    size_t before = engine.sceneObjects().size();
    EXPECT_EQ(load(gaugeScene(c.fields)), c.message);
    EXPECT_EQ(engine.sceneObjects().size(), before) << "nothing half-loaded stays";
  }
}

TEST_F(HostileContent, AnyMistypedNameHoweverLongIsRefusedWithTheClosestNames) {
  struct Case {
    const char* why;
    std::string type;
  };
  const Case cases[] = {
      {"a near miss", "Gaueg"},
      {"seventy thousand characters", "Gauge" + std::string(70000, 'x')},
      {"a mebibyte", "Gauge" + std::string(1 << 20, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string got = load(R"({"objects": [{"name": "E", "components": [{"type": ")" + c.type + R"("}]}]})");
    // The mistyped name is expected back whole, even at a mebibyte, unlike the long number above,
    // which is cut.
    const std::string head = "bad.json: objects[0].components[0].type: unknown component type \"" + c.type +
                             "\", expected one of Gauge, ";
    // Has to stop the test on failure: the next line starts counting head.size() characters into
    // `got`, which would be past the end of a shorter message.
    ASSERT_EQ(got.substr(0, head.size()), head);
    // The first name, Gauge, is already part of `head`, so four names remain, with three commas
    // between them.
    EXPECT_EQ(std::count(got.begin() + long(head.size()), got.end(), ','), 3) << "five names: " << got.substr(head.size());
  }
}

// Two checks in order: the number must fit an int, then lie among the enum's values. 2147483648
// fails the first and gets the integer message, while 9 for an alignment of 0 to 8 fails the
// second.
TEST_F(HostileContent, EnumFieldsOfEngineComponentsTakeOnlyTheValuesTheyName) {
  struct Case {
    std::string component;
    std::string message;
  } cases[] = {
      {R"({"type": "Text", "alignment": -7})", "alignment: enum value -7 out of range (0 to 8)"},
      {R"({"type": "Text", "alignment": 9})", "alignment: enum value 9 out of range (0 to 8)"},
      {R"({"type": "Image", "fillMethod": 4})", "fillMethod: enum value 4 out of range (0 to 3)"},
      {R"({"type": "Camera", "clearFlags": 2147483648})", "clearFlags: integer out of range (-2147483648 to 2147483647)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    EXPECT_EQ(load(R"({"objects": [{"name": "E", "components": [)" + c.component + "]}]}"),
              "bad.json: objects[0].components[0]." + c.message);
  }
}

TEST_F(HostileContent, GoodNumbersAtTheEdgesOfTheirRangesStillLoad) {
  // The counterpart of the refused numbers: exact minimums and maximums, a float just short of its
  // limit of about 3.403e38, and 3.0, which counts as an integer because it has no fraction.
  // ASSERT, because the object looked up next exists only if the load succeeded.
  ASSERT_EQ(load(gaugeScene(R"("count": -2147483648, "level": 255, "total": -9223372036854775808,
                               "speed": -3.4e38, "mode": 2, "steps": [2147483647, 3.0])")), "");
  auto* g = engine.find("G")->getComponent<Gauge>();
  EXPECT_EQ(g->count, std::numeric_limits<int>::min());
  EXPECT_EQ(g->level, 255);
  EXPECT_EQ(g->total, std::numeric_limits<long long>::min());
  EXPECT_FLOAT_EQ(g->speed, -3.4e38f);
  EXPECT_EQ(g->mode, Gauge::Mode::High);
  EXPECT_EQ(g->steps, (std::vector<int>{2147483647, 3}));
}

// The 129th open bracket is the one reported. In the bare list that is column 129. In the Gauge
// scene five brackets are already open and the list starts at column 70, so its 124th bracket is
// the one too many: 70 + 123 = 193.
TEST_F(HostileContent, DeepNestingStopsWithAMessageInsteadOfOverflowingTheStack) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {repeat("[", 10000) + repeat("]", 10000), "bad.json:1:129: nested deeper than 128 levels"},
      {gaugeScene(R"("steps": )" + repeat("[", 200) + repeat("]", 200)), "bad.json:1:193: nested deeper than 128 levels"},
      {nestedChildren(10000), "bad.json:1:"},
      // Brackets inside strings are text, not nesting.
      {R"({"objects": [{"name": ")" + repeat("[{", 300) + R"("}]})", ""},
  };
  for (const auto& c : cases) {
    // The longest text here runs to some 290,000 characters, so only its start goes into the
    // failure output.
    SCOPED_TRACE(c.text.substr(0, 80));
    std::string got = load(c.text);
    if (c.message.empty()) {
      EXPECT_EQ(got, "");
    } else {
      // rfind with position 0 tests for a prefix. The nestedChildren case leaves its column open,
      // so the wording is checked separately on the next line.
      EXPECT_EQ(got.rfind(c.message, 0), 0u) << got;
      EXPECT_NE(got.find("nested deeper than 128 levels"), std::string::npos) << got;
    }
  }
}

TEST_F(HostileContent, ObjectsNestedTooDeepThroughChildrenAreRefused) {
  // Built without the text's own limit, as code may hand the loader a document.
  const Json deep = Json::parse(nestedChildren(70));
  // At 70 levels the text is 143 brackets deep, past the 128 that loadSceneText allows, so the
  // limit on objects can be reached only with a document parsed beforehand.
  std::string got;
  try {
    // loadObjects throws its error, where loadSceneText returns it as a string. If nothing is
    // thrown, `got` stays empty and the check below fails.
    engine.loadObjects(deep, "deep.json");
  } catch (const LoadError& e) {
    got = e.what();
  }
  // The root and 64 children make 64 levels below objects[0]; the path stops at that object
  // although the document goes on deeper.
  EXPECT_EQ(got.rfind("deep.json: objects[0]" + repeat(".children[0]", 64) + ": objects nested deeper than 64 levels", 0), 0u)
      << got;
  // 123 brackets, within the text limit as well, so this load meets both limits.
  EXPECT_EQ(load(nestedChildren(60)), "") << "60 levels are allowed";
}

TEST(HostileFiles, PrefabsInsidePrefabsStopAtSixteenLevels) {
  TempFolder content;
  content.write("build.json", R"({"scenes": ["S"]})");
  // A chain: P0 names P1 as its prefab, and so on up to P19, which names P20, the leaf.
  for (int i = 0; i < 20; ++i)
    content.write("prefabs/P" + std::to_string(i) + ".json", R"({"prefab": "P)" + std::to_string(i + 1) + "\"}");
  content.write("prefabs/P20.json", R"({"name": "Leaf"})");
  EngineConfig cfg;
  cfg.content = content.path;
  Engine engine(cfg);
  std::string error;
  // P0 to P15 are the sixteen levels allowed, so P16 is the one refused.
  EXPECT_EQ(engine.loadPrefab("P0", &error), nullptr);
  EXPECT_NE(error.find("prefab \"P16\": prefabs nested deeper than 16 levels"), std::string::npos) << error;
  // P10 to P20 is eleven levels. P10 also lies on the chain that was just refused, so this shows
  // that the refusal does not spoil later loads.
  EXPECT_NE(engine.loadPrefab("P10", &error), nullptr) << "eleven levels are allowed: " << error;
}

TEST(HostileFiles, NamesLongerThanTheFileSystemAllowsAreReportedNotThrown) {
  // Common file systems allow 255 bytes in one name, so 300 makes the system refuse the lookup
  // itself.
  const std::string longName(300, 'n');
  TempFolder content;
  content.write("build.json", R"({"scenes": ["S"]})");
  // With the folders in place the length of the name is the only thing wrong; a missing folder
  // could be reported first, as no such file.
  for (const char* folder : {"prefabs", "scenes", "textures", "models"}) fs::create_directories(content.path / folder);
  EngineConfig cfg;
  cfg.content = content.path;
  Engine engine(cfg);
  std::string error;
  EXPECT_EQ(engine.loadPrefab(longName, &error), nullptr);
  EXPECT_EQ(error, "prefabs/" + longName + ".json: cannot be read (File name too long)");
  EXPECT_FALSE(engine.loadSceneNow(longName, &error));
  EXPECT_EQ(error, "scenes/" + longName + ".json: cannot be read (File name too long)");
  EXPECT_EQ(Texture::loadAsset(engine, longName, error), nullptr);
  EXPECT_EQ(error, "textures/" + longName + ".json: cannot be read (File name too long)");
  EXPECT_EQ(Model::loadAsset(engine, longName, error), nullptr);
  EXPECT_EQ(error, "models/" + longName + ".json: cannot be read (File name too long)");
}

TEST(HostileFiles, TheContentFoldersOwnFilesNameTheirFault) {
  struct Case {
    const char* name;
    std::string build;   // build.json, empty for none
    std::string layers;  // layers.json, empty for none
    std::string message;
  } cases[] = {
      {"NoBuildList", "", "", "build.json: cannot be read (no such file)"},
      {"CutBuildList", R"({"scenes": ["A")", "", "build.json:1:16: syntax error"},
      {"BuildListNotAnObject", "[1]", "", "build.json: expected an object {\"scenes\": [names...]}, got an array"},
      {"SceneNameNotAString", R"({"scenes": ["A", 7]})", "", "build.json: scenes[1]: expected a scene name, got an integer"},
      {"NoScenes", R"({"scenes": []})", "", "build.json: scenes: lists no scenes"},
      {"SceneNameLeavesTheFolder", R"({"scenes": ["../A"]})", "", "build.json: scenes[0]: bad scene name \"../A\""},
      {"HugeNumber", R"({"scenes": ["A"], "x": 1e999})", "", "build.json:1:24: number 1e999 is out of range"},
      {"LayerNumberWithJunk", R"({"scenes": ["A"]})", R"({"layers": {"8x": "Enemy"}})",
       "layers.json: layers.8x: expected a layer number 0-31 and a name"},
      {"LayerOutOfRange", R"({"scenes": ["A"]})", R"({"layers": {"32": "Enemy"}})",
       "layers.json: layers.32: expected a layer number 0-31 and a name"},
      {"LayersTooDeep", R"({"scenes": ["A"]})", repeat("[", 129),
       "layers.json:1:129: nested deeper than 128 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder content;
    // Layer names are static state, so names set by an earlier test would otherwise still be there
    // when this engine starts.
    Layers::reset();
    if (!c.build.empty()) content.write("build.json", c.build);
    if (!c.layers.empty()) content.write("layers.json", c.layers);
    EngineConfig cfg;
    cfg.content = content.path;
    // Construction alone reads build.json and layers.json and fills contentError, so both have to
    // be written by now.
    Engine engine(cfg);
    // Joining the message to the folder puts the full path in front, since these messages name the
    // file by its path on disk. The join does not normalise, so the "../A" inside a message stays
    // as it is.
    const std::string expected = (content.path / c.message).string();
    // Compared as a prefix, so a message may carry further detail, such as what the syntax error
    // was.
    EXPECT_EQ(engine.contentError().substr(0, expected.size()), expected);
    // For the cases with a layers.json the build list itself is good, so nothing is asked of it
    // there.
    EXPECT_TRUE(engine.buildList().empty() || !c.layers.empty()) << "a faulty build list lists nothing";
    Layers::reset();
  }
}

TEST(HostileFiles, AGoodLayersFileNamesItsLayersAndABadOneChangesNone) {
  Layers::reset();
  TempFolder content;
  content.write("build.json", R"({"scenes": ["A"]})");
  content.write("layers.json", R"({"layers": {"8": "Enemy", "40": "Nope"}})");
  {
    // The block ends this engine before the file is rewritten, and the second engine reads the new
    // one.
    EngineConfig cfg;
    cfg.content = content.path;
    Engine engine(cfg);
    EXPECT_NE(engine.contentError(), "");
    // Layer 8 is valid by itself; only 40, outside 0 to 31, is wrong. The -1 for an unknown name
    // shows that the good entry was not applied either.
    EXPECT_EQ(Layers::nameToLayer("Enemy"), -1) << "a file with a mistake names no layer";
  }
  content.write("layers.json", R"({"layers": {"8": "Enemy"}})");
  EngineConfig cfg;
  cfg.content = content.path;
  Engine engine(cfg);
  EXPECT_EQ(engine.contentError(), "");
  EXPECT_EQ(Layers::nameToLayer("Enemy"), 8);
  EXPECT_EQ(engine.buildList(), (std::vector<std::string>{"A"}));
  Layers::reset();
}

TEST(HostileFiles, FilesThatAreNotFilesCannotBeRead) {
  TempFolder content;
  // A folder with a .json name: it exists, so a check for existence alone would let it through.
  fs::create_directories(content.path / "scene.json");
  struct Case {
    fs::path file;
    std::string message;
  } cases[] = {
      {content.path / "scene.json", "shown: cannot be read (a folder, not a file)"},
      {content.path / "missing.json", "shown: cannot be read (no such file)"},
      {content.path / std::string(300, 'x'), "shown: cannot be read (File name too long)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::string got;
    try {
      // The second argument is the name used in the message, which keeps the temporary path out of
      // it.
      readJsonFile(c.file, "shown");
    } catch (const LoadError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.message);
  }
}

// A fault in heights written in the scene is named by bad.json and its path there. One inside a
// heights file is named by that file and the path within it, while a file that is missing or badly
// named is blamed on the heightsFile member.
TEST(HostileFiles, HeightFieldsThatAreNoGroundStopTheLoadNamingTheFileAndPath) {
  TempFolder content;
  content.write("build.json", R"({"scenes": ["A"]})");
  content.write("terrain/ragged.json", R"({"heights": [[0, 1], [2]]})");
  content.write("terrain/text.json", R"({"heights": [[0, 1], [2, "x"]]})");
  content.write("terrain/huge.json", R"({"heights": [[0, 1], [2, 1e39]]})");
  content.write("terrain/empty.json", R"({"heights": []})");
  content.write("terrain/list.json", R"([[0, 1], [2, 3]])");
  content.write("terrain/cut.json", R"({"heights": [[0, 1], [2,)");
  content.write("terrain/good.json", R"({"heights": [[0, 1], [2, 3]]})");
  EngineConfig cfg;
  cfg.content = content.path;
  Engine engine(cfg);
  const std::string at = "bad.json: objects[0].components[0].";
  // A tighter limit than the float's own, checked after it: 1e39 fits no float and gets that
  // message, while -3.4e38 fits one and gets this one. The size cases follow the same order: 1e300
  // fails as a number, 1e30 as a width.
  const std::string range = "height out of range (-100000 to 100000)";
  struct Case {
    std::string fields;
    std::string message;
  } cases[] = {
      {R"("heights": [[0, 1], [2]])", at + "heights[1]: every row must be as long as the first (2 heights), this one has 1"},
      {R"("heights": [[0, 1, 2], [2, 3, 4], [5, 6]])", at + "heights[2]: every row must be as long as the first (3 heights), this one has 2"},
      {R"("heights": [[0, 1]])", at + "heights: expected at least 2 rows of heights, got 1"},
      {R"("heights": [[0], [1]])", at + "heights[0]: expected a row of at least 2 heights, got 1"},
      {R"("heights": [])", at + "heights: expected at least 2 rows of heights, got 0"},
      {R"("heights": [[], []])", at + "heights[0]: expected a row of at least 2 heights, got 0"},
      {R"("tiling": [4, 4])", at + "heights: expected at least 2 rows of heights, got 0"},
      {R"("heights": [[0, 1], [2, "x"]])", at + "heights[1][1]: expected a number, got a string"},
      {R"("heights": [[0, 1], [2, null]])", at + "heights[1][1]: expected a number, got null"},
      {R"("heights": [[0, 1], 7])", at + "heights[1]: expected an array, got an integer"},
      {R"("heights": {"0": [1, 2]})", at + "heights: expected an array, got an object"},
      {R"("heights": [[0, 1], [2, 1e39]])", at + "heights[1][1]: number out of range for a float"},
      {R"("heights": [[0, 1], [-3.4e38, 3]])", at + "heights[1][0]: " + range},
      {R"("heights": [[0, 1], [2, 200000]])", at + "heights[1][1]: " + range},
      {R"("size": [0, 4], "heights": [[0, 1], [2, 3]])", at + "size: width and depth must be greater than zero and at most 100000"},
      {R"("size": [4, -1], "heights": [[0, 1], [2, 3]])", at + "size: width and depth must be greater than zero and at most 100000"},
      {R"("size": [1e30, 4], "heights": [[0, 1], [2, 3]])", at + "size: width and depth must be greater than zero and at most 100000"},
      {R"("size": [4, 1e300], "heights": [[0, 1], [2, 3]])", at + "size[1]: number out of range for a float"},
      {R"("heightsFile": "terrain/ragged.json")", "terrain/ragged.json: heights[1]: every row must be as long as the first (2 heights), this one has 1"},
      {R"("heightsFile": "terrain/text.json")", "terrain/text.json: heights[1][1]: expected a number, got a string"},
      {R"("heightsFile": "terrain/huge.json")", "terrain/huge.json: heights[1][1]: number out of range for a float"},
      {R"("heightsFile": "terrain/empty.json")", "terrain/empty.json: heights: expected at least 2 rows of heights, got 0"},
      {R"("heightsFile": "terrain/list.json")", "terrain/list.json: expected an object {\"heights\": [[...], ...]}, got an array"},
      {R"("heightsFile": "terrain/cut.json")", "terrain/cut.json:1:"},
      {R"("heightsFile": "terrain/none.json")", at + "heightsFile: \"terrain/none.json\" cannot be read (no such file)"},
      {R"("heightsFile": "terrain")", at + "heightsFile: expected a .json file inside content/, e.g. \"terrain/jungle.json\", got \"terrain\""},
      {R"("heightsFile": "../build.json")", at + "heightsFile: expected a .json file inside content/, e.g. \"terrain/jungle.json\", got \"../build.json\""},
      {R"("heightsFile": "terrain/good.json", "heights": [[0, 1], [2, 3]])", at + "heights: give heights or heightsFile, not both"},
      {R"("heights": [[0, 1], [2, 3]], "steepAngle": 0)", at + "steepAngle: must be between 0 and 90 degrees"},
      {R"("heights": [)" + repeat("[0, 0], ", 1025) + "[0, 0]]", at + "heights: at most 1025 rows, got 1026"},
      {R"("heights": [[)" + repeat("0, ", 1025) + "0], [0, 0]]", at + "heights[0]: at most 1025 heights a row, got 1026"},
  };
  // The two longest cases go one past the limit of 1025: 1025 repeats and a last element make 1026
  // rows, or 1026 heights in a row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields.substr(0, 80));
    size_t before = engine.sceneObjects().size();
    std::string got = loadSceneText(engine, R"({"objects": [{"name": "Ground", "components": [{"type": "Terrain", )" + c.fields + "}]}]}");
    EXPECT_EQ(got.substr(0, c.message.size()), c.message);
    EXPECT_FALSE(got.empty());
    EXPECT_EQ(engine.sceneObjects().size(), before) << "nothing half-loaded stays";
  }
  // Loaded last on the same engine, so it also shows that the refusals before it left the engine
  // able to load.
  EXPECT_EQ(loadSceneText(engine, R"({"objects": [{"name": "Ground", "components": [{"type": "Terrain", "heightsFile": "terrain/good.json"}]}]})"), "");
}

}  // namespace
}  // namespace sx::test
