// Texture, sprite and model recipes: what they paint and build, and the one-line message a
// mistake in one gives (file, JSON path, what was expected).
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/Texture.h"
#include "tests/render/RenderFixture.h"

namespace sx::test {
namespace {

// Writes small JSON recipes into a temporary content folder, starts an engine over it, loads them
// by name and compares pixels, part placements, bounds or the error text with hand-worked values.
// Fixture tests keep one order: write the files, call start(), then load. The table of bad recipes
// runs through a single test body that picks the loader from a "kind:name" string. The last test
// uses no fixture and loads the recipes of a default engine's content folder instead.
class Recipes : public ::testing::Test {
protected:
  // Named after the running test, so two tests do not ask for the same folder name. It is declared
  // before the engine and so destroyed after it: the engine goes first, the folder last.
  TempContent content{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  // Null until start() runs, so nothing may be loaded or created before that call.
  std::unique_ptr<Engine> engine;
  void start() {
    EngineConfig cfg;
    cfg.content = content.dir();
    engine = std::make_unique<Engine>(cfg);
  }
  // A box and a second box on the node "Arm", which rests 2 along x.
  std::shared_ptr<const Model> armModel() {
    // The second box sits at x = 1 in the space of "Arm", which itself rests at 2, so its centre
    // is at x = 3 in the model.
    content.write("models/arm.json", R"({"parts": [{"mesh": "Box"}, {"mesh": "Box", "position": [1, 0, 0], "node": "Arm"}],
                                         "nodes": [{"name": "Arm", "position": [2, 0, 0]}]})");
    start();
    std::string error;
    auto model = engine->loadAsset<Model>("arm", &error);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load comes back
    // as null and each caller must assert on the model itself.
    EXPECT_TRUE(model) << error;
    return model;
  }
};

TEST_F(Recipes, ATextureIsPaintedLayerByLayerFromTheTopLeft) {
  // Positions are fractions of the size with y running down, and later layers cover earlier ones.
  // The rect fills columns 0 to 3 of 8; the circle is centred at (6, 2) texels with a radius of
  // 1.6, which covers pixel (6, 2) but stays far from (6, 6).
  content.write("textures/flag.json", R"({"size": [8, 8], "layers": [
      {"shape": "fill", "color": "#000000"},
      {"shape": "rect", "rect": [0, 0, 0.5, 1], "color": "#FF0000"},
      {"shape": "circle", "center": [0.75, 0.25], "radius": 0.2, "color": [0, 0, 1, 1]}]})");
  start();
  std::string error;
  auto t = engine->loadAsset<Texture>("flag", &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->width, 8);
  EXPECT_FALSE(t->repeat);  // sprites clamp unless asked to repeat
  EXPECT_EQ(t->pixel(1, 6), Color(1, 0, 0, 1));  // left half
  EXPECT_EQ(t->pixel(6, 2), Color(0, 0, 1, 1));  // the disc, upper right
  EXPECT_EQ(t->pixel(6, 6), Color(0, 0, 0, 1));  // what the fill left
  // The same name is painted once.
  EXPECT_EQ(engine->loadAsset<Texture>("flag").get(), t.get());
}

TEST_F(Recipes, AModelPartOnANodeFollowsTheChildOfThatNameElseStandsAtRest) {
  auto model = armModel();
  ASSERT_TRUE(model);
  // The recipe lists one node but two are expected, so the loader adds one of its own, and "Arm"
  // is index 1.
  ASSERT_EQ(model->nodes.size(), 2u);
  EXPECT_NEAR(model->bounds.max.x, 3.5f, 1e-4f);  // rest: arm at 2, its box 1 further, half a metre wide

  auto rig = [&](bool withArm) {
    GameObject* go = engine->createObject("Rig");
    // The child's local position replaces the node's rest position and is not added to it: with
    // the arm at (0, 5, 0) the box centre is at x = 1, not 3.
    if (withArm) engine->createObject("Arm", go->transform())->transform()->setLocalPosition({0, 5, 0});
    auto* r = go->addComponent<MeshRenderer>();
    r->model = {"arm", model};
    return r;
  };
  // Placements are indexed by node, not by part. Entry 1 is the arm's matrix, and (1, 0, 0) is the
  // box centre in the arm's space.
  auto armBoxCentre = [](MeshRenderer* r) { return (*r->drawn().placements)[1].multiplyPoint3x4({1, 0, 0}); };
  EXPECT_NEAR(armBoxCentre(rig(false)).x, 3, 1e-4f);  // at rest: node at 2, the box 1 further
  MeshRenderer* animated = rig(true);
  Vector3 p = armBoxCentre(animated);
  EXPECT_NEAR(p.x, 1, 1e-4f);
  EXPECT_NEAR(p.y, 5, 1e-4f);
  animated->transform()->find("Arm")->setLocalPosition({0, 7, 0});
  EXPECT_NEAR(armBoxCentre(animated).y, 7, 1e-4f);  // and follows it when it moves
  // The bounds follow the moved node too: the box centre is at 7 and its half height is 0.5.
  EXPECT_NEAR(animated->drawn().bounds.max.y, 7.5f, 1e-4f);
}

// A reused copy must be bound to its own "Arm" child. An x of 3 would show the rest pose, an x of
// 1 shows a bound node, and the y tells whose node it is.
TEST_F(Recipes, APooledCopyOfAModelFollowsItsOwnNodesEveryUse) {
  auto model = armModel();
  ASSERT_TRUE(model);
  GameObject* original = engine->createObject("Rig");
  engine->createObject("Arm", original->transform());
  original->transform()->setPosition({0, -100, 0});
  original->addComponent<MeshRenderer>()->model = {"arm", model};
  // The arm is put at 5, 6 and then 7, so a pose left over from an earlier use cannot pass for the
  // current one.
  for (int use = 0; use < 3; ++use) {
    SCOPED_TRACE(use);
    GameObject* copy = engine->instantiatePooled(*original, {0, 0, 0}, Quaternion{});
    auto* r = copy->getComponent<MeshRenderer>();
    copy->transform()->find("Arm")->setLocalPosition({0, 5 + float(use), 0});
    Vector3 arm = (*r->drawn().placements)[1].multiplyPoint3x4({1, 0, 0});
    EXPECT_NEAR(arm.x, 1, 1e-4f) << "on its own arm, not at rest";
    EXPECT_NEAR(arm.y, 5 + float(use), 1e-4f);
    // The step gives the destroy a frame to take effect before the next pass asks for a copy.
    engine->destroy(copy);
    engine->step(1.0f / 60);
  }
}

// One row of the table: the file to write, the asset to ask for and a piece of the expected error.
// The asset need not be the file written: "NoSuchModel" writes other.json and asks for m.
struct BadRecipe {
  const char* name;
  const char* file;
  const char* text;
  const char* asset;  // "model:NAME" or "texture:NAME" or "scene:NAME"
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadRecipe. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadRecipe& c, std::ostream* os) { *os << c.name; }

class BadRecipes : public Recipes, public ::testing::WithParamInterface<BadRecipe> {};

TEST_P(BadRecipes, StopWithTheFileTheJsonPathAndWhatWasExpected) {
  const BadRecipe& c = GetParam();
  content.write(c.file, c.text);
  // Written for every row, though only the scene that uses a bad model needs it. It comes second,
  // so a row with this same path would be overwritten.
  content.write("models/good.json", R"({"parts": [{"mesh": "Box", "texture": "nope"}]})");
  start();
  std::string kind = c.asset, error;
  // The name must be taken before the next line cuts `kind` short. "scene:S" has its colon at 5,
  // which gives the name "S" and then the kind "scene".
  std::string name = kind.substr(kind.find(':') + 1);
  kind = kind.substr(0, kind.find(':'));
  // Any kind other than "model" and "texture" is loaded as a scene.
  if (kind == "model") EXPECT_FALSE(engine->loadAsset<Model>(name, &error));
  else if (kind == "texture") EXPECT_FALSE(engine->loadAsset<Texture>(name, &error));
  else EXPECT_FALSE(engine->loadSceneNow(name, &error));
  // Only a substring has to match, so a row can stop partway through a list of allowed names, or
  // after the line number as in "models/m.json:3:".
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// Each row's name becomes part of the test's name, so names must be unique and hold only letters,
// digits and underscores. Several rows sit on a limit: mesh 8 is the first past 0 to 7, and two
// borders of 2147483647 would wrap to -2 in 32-bit arithmetic, which looks as if it fits in 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecipes,
    ::testing::Values(
        BadRecipe{"UnknownMesh", "models/m.json", R"({"parts": [{"mesh": "Box"}, {"mesh": "Cube"}]})", "model:m",
                  "models/m.json: parts[1].mesh: unknown name \"Cube\", expected one of None, Box, Sphere"},
        BadRecipe{"MisspeltMember", "models/m.json", R"({"parts": [{"mesh": "Box", "colour": [1, 0, 0]}]})", "model:m",
                  "models/m.json: parts[0].colour: unknown member of a model part, expected one of mesh, position"},
        BadRecipe{"PartWithoutMesh", "models/m.json", R"({"parts": [{"position": [0, 1, 0]}]})", "model:m",
                  "models/m.json: parts[0]: a part needs a \"mesh\""},
        BadRecipe{"MissingTexture", "models/m.json", R"({"parts": [{"mesh": "Box", "texture": "nope"}]})", "model:m",
                  "models/m.json: parts[0].texture: textures/nope.json: no such texture file"},
        BadRecipe{"NodeBeforeItsParent", "models/m.json", R"({"parts": [{"mesh": "Box"}], "nodes": [{"name": "Body/Head"}]})",
                  "model:m", "models/m.json: nodes[0]: the parent node \"Body\" is not listed before it"},
        BadRecipe{"BrokenJson", "models/m.json", "{\"parts\": [\n  {\"mesh\": \"Box\"},\n]}", "model:m", "models/m.json:3:"},
        BadRecipe{"NoSuchModel", "models/other.json", R"({"parts": [{"mesh": "Box"}]})", "model:m", "models/m.json: no such model file"},
        BadRecipe{"TooLarge", "textures/t.json", R"({"size": 5000})", "texture:t", "textures/t.json: size: expected a size of 1 to 1024 texels"},
        BadRecipe{"SizeBeyondAnInt", "textures/t.json", R"({"size": 18446744073709551615})", "texture:t",
                  "textures/t.json: size: integer out of range (-2147483648 to 2147483647)"},
        BadRecipe{"BordersNearTheIntLimit", "textures/t.json", R"({"size": 64, "border": [2147483647, 0, 2147483647, 0]})",
                  "texture:t", "textures/t.json: border: the borders do not fit in the texture"},
        BadRecipe{"MeshNumberOutOfRange", "models/m.json", R"({"parts": [{"mesh": 8}]})", "model:m",
                  "models/m.json: parts[0].mesh: enum value 8 out of range (0 to 7)"},
        BadRecipe{"SceneWithAMeshNumberOutOfRange", "scenes/S.json",
                  R"({"objects": [{"name": "Car", "components": [{"type": "MeshRenderer", "mesh": 99}]}]})", "scene:S",
                  "scenes/S.json: objects[0].components[0].mesh: enum value 99 out of range (0 to 7)"},
        BadRecipe{"UnknownShape", "textures/t.json", R"({"layers": [{"shape": "blob"}]})", "texture:t",
                  "textures/t.json: layers[0].shape: unknown name \"blob\", expected one of fill, gradient, circle"},
        BadRecipe{"TwoPointPolygon", "textures/t.json", R"({"layers": [{"shape": "polygon", "points": [[0, 0], [1, 1]]}]})",
                  "texture:t", "textures/t.json: layers[0].points: a polygon needs at least 3 points"},
        BadRecipe{"ColourByName", "textures/t.json", R"({"layers": [{"shape": "circle", "color": "red"}]})", "texture:t",
                  "textures/t.json: layers[0].color: expected a colour \"#RRGGBB\""},
        BadRecipe{"UnknownWrap", "textures/t.json", R"({"wrap": "mirror"})", "texture:t",
                  "textures/t.json: wrap: expected \"repeat\" or \"clamp\""},
        BadRecipe{"SceneUsingABadModel", "scenes/S.json",
                  R"({"objects": [{"name": "Car", "components": [{"type": "MeshRenderer", "model": "good"}]}]})", "scene:S",
                  "scenes/S.json: objects[0].components[0].model: models/good.json: parts[0].texture: textures/nope.json: no such texture file"},
        BadRecipe{"SceneWithAnUnknownPrimitive", "scenes/S.json",
                  R"({"objects": [{"name": "Car", "components": [{"type": "MeshRenderer", "mesh": "Teapot"}]}]})", "scene:S",
                  "scenes/S.json: objects[0].components[0].mesh: unknown name \"Teapot\""}),
    [](const ::testing::TestParamInfo<BadRecipe>& info) { return std::string(info.param.name); });

// Every recipe the game ships loads.
TEST(ShippedRecipes, EveryModelAndTextureInContentLoads) {
  Engine engine;
  int count = 0;
  for (const char* kind : {"models", "textures"})
    for (const auto& f : std::filesystem::directory_iterator(engine.contentDir() / kind)) {
      // Every directory entry is taken for a recipe whatever its extension, so a stray file in
      // these folders is tried as well.
      std::string name = f.path().stem().string(), error;
      SCOPED_TRACE(f.path().string());
      bool ok = std::string(kind) == "models" ? bool(engine.loadAsset<Model>(name, &error)) : bool(engine.loadAsset<Texture>(name, &error));
      EXPECT_TRUE(ok) << error;
      ++count;
    }
  // Without this, two empty folders would pass with nothing checked.
  EXPECT_GT(count, 20);
}

}  // namespace
}  // namespace sx::test
