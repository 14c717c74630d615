// The creature of the game on a height field, driven by the stick: it climbs a slope it can,
// is stopped by one it cannot, and in the jungle its body leans to the ground and keeps the
// lean through a turn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Terrain.h"
#include "game/combat/ARPGcameraC.h"
#include "game/combat/CharacterMotorC.h"
#include "game/combat/GroundTilt.h"
#include "game/combat/PlayerMotivarAnimationC.h"

namespace sx::test {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;
const float kSlope = 20, kRise = 15 * std::tan(20 * Mathf::Deg2Rad);  // the hill's angle and height

// The game's content with the slope fixture's scenes: the ground rises at 20 degrees from
// z = -10 to z = 5, stays level, and from z = 20 rises at 60 degrees; "jungle" and "STOMRAX"
// are the same ground.
fs::path slopeContent() {
  static struct Folder {
    fs::path path;
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) fs::remove_all(path, ec);
    }
  } folder;
  if (!folder.path.empty()) return folder.path;
  folder.path = fs::temp_directory_path() / ("stomrax-slopes-" + std::to_string(::getpid()));
  fs::remove_all(folder.path);
  fs::create_directories(folder.path);
  fs::path real = STOMRAX_SOURCE_CONTENT;
  for (auto& e : fs::directory_iterator(real))
    if (e.path().filename() != "scenes" && e.path().filename() != "build.json")
      fs::create_directory_symlink(e.path(), folder.path / e.path().filename());
  fs::create_directory_symlink(fs::path(STOMRAX_TEST_FIXTURES) / "terrain" / "scenes", folder.path / "scenes");
  std::ofstream(folder.path / "build.json") << R"({"scenes": ["jungle", "STOMRAX"]})";
  return folder.path;
}

class TerrainWalk : public ::testing::Test {
protected:
  Engine engine{[] {
    EngineConfig c;
    c.content = slopeContent();
    return c;
  }()};
  void TearDown() override { PlayerMotivarAnimationC::isRunning = false; }
  void Load(const char* scene) {
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow(scene, &error)) << error;
    engine.step(kFrame);
    ASSERT_NE(player(), nullptr);
  }
  GameObject* player() const { return engine.find("Player"); }
  Terrain* terrain() const { return engine.find("Terrain")->getComponent<Terrain>(); }
  Vector3 feet() const { return player()->transform()->position(); }
  void Steer(float vertical, float horizontal) {
    engine.input().setAxis("Vertical", vertical);
    engine.input().setAxis("Horizontal", horizontal);
  }
  // How far the body's up is from the ground's up under it, in degrees.
  float offGround() const { return Vector3::Angle(player()->transform()->rotation() * Vector3::up(), terrain()->normalAt(feet())); }
  float tilt() const { return Vector3::Angle(player()->transform()->rotation() * Vector3::up(), Vector3::up()); }
};

TEST_F(TerrainWalk, ClimbsTheGentleSlopeAndIsHeldAtTheFootOfTheCliff) {
  Load("jungle");
  ASSERT_EQ(terrain()->gameObject()->layer, 8) << "on the Terrain layer";
  Steer(1, 0);
  float highest = 0;
  bool onSlope = false;
  for (int i = 0; i < 12 * 60; ++i) {
    engine.step(kFrame);
    Vector3 p = feet();
    highest = std::max(highest, p.y);
    if (p.z > -6 && p.z < 2) {
      onSlope = true;
      float ground = *terrain()->heightAt(p);
      EXPECT_GT(p.y, ground - 0.05f) << "never inside the hill at z " << p.z;
      EXPECT_LT(p.y, ground + 0.6f) << "walks on it, not above it, at z " << p.z;
    }
  }
  EXPECT_TRUE(onSlope);
  Vector3 p = feet();
  EXPECT_GT(p.z, 12) << "crossed the slope onto the level top";
  EXPECT_GT(p.y, kRise - 0.3f);
  EXPECT_LT(p.z, 21) << "the 60 degree cliff from z = 20 is too steep to walk";
  EXPECT_LT(highest, kRise + 1.5f) << "never climbed the cliff";
  EXPECT_TRUE(player()->getComponent<CharacterMotorC>()->grounded);
}

TEST_F(TerrainWalk, TheBodyLeansToTheSlopeInTheJungleAndKeepsItThroughATurn) {
  struct Case {
    const char* scene;
    bool leans;
  } cases[] = {{"jungle", true}, {"STOMRAX", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    Load(c.scene);
    // Up to the middle of the slope, then stand.
    Steer(1, 0);
    for (int i = 0; i < 20 * 60 && feet().z < -3; ++i) engine.step(kFrame);
    Steer(0, 0);
    for (int i = 0; i < 60; ++i) engine.step(kFrame);
    ASSERT_GT(feet().y, 2) << "on the slope";
    if (c.leans) {
      EXPECT_LT(offGround(), 3) << "leans back up the hill";
      EXPECT_NEAR(tilt(), kSlope, 3);
      EXPECT_LT(Mathf::DeltaAngle(0, player()->transform()->eulerAngles().x), -kSlope + 3) << "nose up";
    } else {
      EXPECT_LT(tilt(), 0.5f) << "upright where the rig keeps bodies level";
    }
    // A quarter turn on the spot: the slope is now under its side.
    auto* rig = engine.find("Main Camera")->getComponent<ARPGcameraC>();
    ASSERT_NE(rig, nullptr);
    float yaw = rig->x;
    Steer(0, 1);
    float leastTilt = 90;
    for (int i = 0; i < 30; ++i) {
      engine.step(kFrame);
      leastTilt = std::min(leastTilt, tilt());
    }
    Steer(0, 0);
    for (int i = 0; i < 60; ++i) engine.step(kFrame);
    float heading = player()->transform()->eulerAngles().y;
    EXPECT_NEAR(Mathf::DeltaAngle(rig->x, heading), 0, 0.5f) << "the body turned to the rig's yaw";
    EXPECT_GT(Mathf::DeltaAngle(yaw, heading), 60) << "most of a quarter turn";
    if (c.leans) {
      EXPECT_GT(leastTilt, kSlope - 5) << "the lean is kept while turning";
      EXPECT_LT(offGround(), 3) << "and settles to the slope under the new heading";
      EXPECT_GT(std::fabs(Mathf::DeltaAngle(0, player()->transform()->eulerAngles().z)), kSlope - 3) << "a shoulder down";
    } else {
      EXPECT_LT(tilt(), 0.5f);
    }
  }
}

}  // namespace
}  // namespace sx::test
