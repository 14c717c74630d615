// The camera's obstacle test in the city: one frame's sweep from the look point to where the
// camera wants to stand, 16 units back and up as the rig places it, on a street between
// buildings and parked cars, a yaw further round at every call. The rig's whole LateUpdate
// (the sweep plus the turn and the aim) is measured beside it. Goal: under 20 µs a frame.
#include <benchmark/benchmark.h>

#include "CityScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/ARPGcameraC.h"
#include "game/combat/CameraObstacles.h"

namespace sx {
namespace {

void BM_CameraObstacleTest(benchmark::State& state) {
  bench::CityLevel city("camera");
  if (!city.open(6)) {
    state.SkipWithError("the city did not load");
    return;
  }
  city.startQuest();
  for (int i = 0; i < 30; ++i) city.step();
  PhysicsWorld& world = city.engine->physics();
  // On the north street, between the houses: walls on both sides within the camera's reach.
  const Vector3 look{0, 5, 40};
  CameraObstacles obstacles;
  float yaw = 0, pulled = 0;
  long long calls = 0;
  for (auto _ : state) {
    Quaternion r = Quaternion::Euler(14, yaw, 0);
    Vector3 back = -(r * Vector3::forward());
    float d = obstacles.clearDistance(world, look, back, 16, 0.28f);
    benchmark::DoNotOptimize(d);
    pulled += d < 15.9f ? 1.0f : 0.0f;
    yaw += 7.3f;
    ++calls;
  }
  state.counters["pulledIn"] = calls ? double(pulled) / double(calls) : 0;  // share of the yaws that meet a wall
}
BENCHMARK(BM_CameraObstacleTest)->Unit(benchmark::kMicrosecond);

void BM_CameraRigLateUpdate(benchmark::State& state) {
  bench::CityLevel city("camera-rig");
  if (!city.open(6)) {
    state.SkipWithError("the city did not load");
    return;
  }
  city.startQuest();
  for (int i = 0; i < 60; ++i) city.step();
  auto* rig = city.engine->findObjectOfType<ARPGcameraC>();
  GameObject* rex = city.engine->find("Player");
  if (!rig || !rex) {
    state.SkipWithError("no camera rig or creature");
    return;
  }
  rex->transform()->setPosition({0, 0, 40});
  float yaw = 0;
  for (auto _ : state) {
    rex->transform()->setEulerAngles({0, yaw, 0});
    rig->LateUpdate();
    yaw += 7.3f;
  }
}
BENCHMARK(BM_CameraRigLateUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
