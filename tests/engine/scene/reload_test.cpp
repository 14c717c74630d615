// Reloading the running scene from its files, as F5 does in a window.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/camera/Camera.h"
#include "engine/scene/Reload.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

// Sets up a content folder on disk and an engine already running scene Main, which draws on
// Main.json, the included Street.json and the prefab Lamp.json. A test rewrites some of them and
// reloads.
class Reload : public ::testing::Test {
protected:
  // The test name in the path keeps tests that run at the same time out of each other's files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("stomrax-reload-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<Engine> engine;
  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "scenes" / "Parts");
    std::filesystem::create_directories(dir / "prefabs");
    std::ofstream(dir / "build.json") << R"({"scenes": ["Main"]})";
    write("prefabs/Lamp.json", R"({"name": "Lamp", "position": [0, 3, 0]})");
    // The place replaces the prefab's own position: Lamp1 ends up at (1, 0, 0), not at height 3.
    write("scenes/Parts/Street.json", R"({"objects": [{"prefab": "Lamp", "places": [[1, 0, 0]]}]})");
    write("scenes/Main.json", R"({"objects": [
      {"name": "Cam", "position": [0, 5, -10], "components": [{"type": "Camera"}]},
      {"name": "Street", "children": [{"include": "Parts/Street"}]}]})");
    EngineConfig c;
    c.content = dir;
    engine = std::make_unique<Engine>(c);
    std::string err;
    ASSERT_TRUE(engine->loadSceneNow("Main", &err)) << err;
  }
  void TearDown() override {
    // The engine goes first, so that nothing is running from the folder while it is deleted.
    engine.reset();
    std::filesystem::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // reload reads it.
  void write(const char* file, const char* text) { std::ofstream(dir / file) << text; }
  Vector3 at(const char* path) {
    GameObject* go = engine->find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->transform()->position() : Vector3{};
  }
};

TEST_F(Reload, ReadsTheSceneItsIncludesAndPrefabsAgainAndKeepsTheCamera) {
  // Moved away from the file's (0, 5, -10), so a kept position can be told from a reread one.
  engine->find("Cam")->transform()->setPosition({7, 7, 7});
  write("prefabs/Lamp.json", R"({"name": "Lamp", "children": [{"name": "Bulb", "position": [0, 4, 0]}]})");
  write("scenes/Parts/Street.json", R"({"objects": [{"prefab": "Lamp", "places": [[1, 0, 0], [2, 0, 0]]}]})");
  std::string err;
  ASSERT_TRUE(reloadActiveScene(*engine, &err)) << err;
  EXPECT_EQ(at("Street/Lamp1"), (Vector3{1, 0, 0}));
  EXPECT_EQ(at("Street/Lamp2"), (Vector3{2, 0, 0})) << "the included file was read again";
  EXPECT_EQ(at("Street/Lamp2/Bulb"), (Vector3{2, 4, 0})) << "and the prefab";
  EXPECT_EQ(at("Cam"), (Vector3{7, 7, 7})) << "the same cameras: the view stays";
  engine->step(frame);
  EXPECT_EQ(engine->findObjectsOfType<Camera>().size(), 1u) << "the old scene is gone";
}

TEST_F(Reload, AMistakeKeepsTheRunningSceneAndSaysWhere) {
  // Two numbers are too few for a place. The error has to name the included file, not Main.json,
  // which pulls it in.
  write("scenes/Parts/Street.json", R"({"objects": [{"prefab": "Lamp", "places": [[1, 0]]}]})");
  std::string err;
  EXPECT_FALSE(reloadActiveScene(*engine, &err));
  EXPECT_EQ(err, "scenes/Parts/Street.json: objects[0].places[0]: expected [x, y, z] or [x, y, z, yaw], got an array");
  EXPECT_EQ(at("Street/Lamp1"), (Vector3{1, 0, 0})) << "the running scene is untouched";
  EXPECT_EQ(engine->activeSceneName(), "Main");
}

TEST_F(Reload, OtherCamerasStartWhereTheFilePutsThem) {
  engine->find("Cam")->transform()->setPosition({7, 7, 7});
  // Cam is gone from the new file, so its moved position has no camera to go to and NewCam keeps
  // (0, 9, 0).
  write("scenes/Main.json", R"({"objects": [{"name": "NewCam", "position": [0, 9, 0], "components": [{"type": "Camera"}]}]})");
  std::string err;
  ASSERT_TRUE(reloadActiveScene(*engine, &err)) << err;
  EXPECT_EQ(at("NewCam"), (Vector3{0, 9, 0}));
}

}  // namespace
}  // namespace sx::test
