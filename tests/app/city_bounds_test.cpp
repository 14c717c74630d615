// Every city level played by the automatic player, frame by frame: no camera that shows the
// world (the gameplay camera, the orbit camera) ever stands inside a standing collider, and the
// creature and the enemies never leave the play area. One case per level so that CTest runs them side by side;
// each is bounded in game time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/autoplay/Autoplay.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "game/combat/ARPGcameraC.h"
#include "game/combat/CameraObstacles.h"
#include "game/world/utility/PlayArea.h"

namespace sx {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
#if defined(__SANITIZE_ADDRESS__)
constexpr float kSeconds = 12;  // the sanitizer build plays the start of a few levels only
#else
constexpr float kSeconds = 45;
#endif

class CityBounds : public ::testing::TestWithParam<int> {};

TEST_P(CityBounds, TheCameraStaysOutOfWallsAndTheCharactersInsideThePlayArea) {
  const int level = GetParam();
  auto data = std::filesystem::temp_directory_path() / ("stomrax-bounds-" + std::to_string(::getpid()) + "-" + std::to_string(level));
  std::filesystem::remove_all(data);
  EngineConfig c;
  c.content = STOMRAX_SOURCE_CONTENT;
  c.dataDir = data;
  {
    Engine engine(c);
    installModules(engine);
    engine.prefs().setInt("CurrentLevel", level);
    engine.prefs().setInt("Complete", level);
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow("STOMRAX", &error)) << error;
    Autoplay player(engine, 1);
    player.install();
    CameraObstacles obstacles;
    PhysicsWorld& world = engine.physics();
    int frames = 0, inside = 0, outside = 0, pulledIn = 0;
    for (; frames < int(kSeconds / kFrame) && engine.activeSceneName() == "STOMRAX"; ++frames) {
      engine.step(kFrame);
      if (engine.activeSceneName() != "STOMRAX") break;  // won: off to the level selection
      for (const Camera* cam : engine.findObjectsOfType<Camera>()) {
        if (!cam->isActiveAndEnabled() || cam->orthographic) continue;  // the minimap looks from above
        Vector3 at = cam->transform()->position();
        // The near plane's corners reach about this far from the eye.
        if (obstacles.inside(world, at, 0.15f)) {
          ++inside;
          ADD_FAILURE() << cam->gameObject()->path() << " inside a collider at frame " << frames << ": " << at.x << ", " << at.y
                        << ", " << at.z;
        }
      }
      if (GameObject* creature = engine.find("Player"); creature && creature->activeInHierarchy()) {
        Vector3 p = creature->transform()->position();
        for (const PlayArea* area : PlayArea::active(engine))
          if (!area->contains(p)) {
            ++outside;
            ADD_FAILURE() << "the creature left the play area at frame " << frames << ": " << p.x << ", " << p.z;
          }
      }
      // Enemies (and the passers-by, who are tagged so too) stay inside as well.
      if (frames % 30 == 0)
        for (GameObject* e : engine.findGameObjectsWithTag("Enemy")) {
          if (!e->activeInHierarchy()) continue;
          Vector3 p = e->transform()->position();
          for (const PlayArea* area : PlayArea::active(engine))
            if (!area->contains(p)) {
              ++outside;
              ADD_FAILURE() << e->path() << " left the play area at frame " << frames << ": " << p.x << ", " << p.z;
            }
        }
      if (const Camera* main = Camera::main(engine))
        if (auto* rig = main->gameObject()->getComponent<ARPGcameraC>(); rig && rig->currentDistance() < rig->distance - 0.5f) ++pulledIn;
      if (inside + outside > 5) break;  // enough said
    }
    EXPECT_GT(frames, 600) << "the level played";
    RecordProperty("pulledInFrames", pulledIn);
  }
  std::filesystem::remove_all(data);
}

#if defined(__SANITIZE_ADDRESS__)
INSTANTIATE_TEST_SUITE_P(City, CityBounds, ::testing::Values(1, 9, 25));
#else
INSTANTIATE_TEST_SUITE_P(City, CityBounds, ::testing::Range(1, 29));
#endif

}  // namespace
}  // namespace sx
