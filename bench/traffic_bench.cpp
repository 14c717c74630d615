// The city level in play with 20 vehicles driving their routes round the blocks (the dozen of
// the level plus eight more on the same loops), the creature walking on the spot; one 60 fps
// frame without rendering, physics steps included. The same city with every vehicle parked is
// the reference: the difference is what the traffic costs.
#include <benchmark/benchmark.h>

#include <string>

#include "CityScene.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"
#include "game/world/vehicles/VehicleDriver.h"
#include "game/world/vehicles/VehicleMovement.h"

namespace sx {
namespace {

constexpr int kVehicles = 20;

struct Traffic : bench::CityLevel {
  bool ok = false;
  int driving = 0;

  explicit Traffic(bool drive) : CityLevel("traffic") {
    if (!open(4)) return;
    engine->addInputSource([this](Engine& e) {
      e.input().setAxis("Horizontal", 0.4f);
      e.input().setAxis("Vertical", (frame / 90) % 2 == 0 ? 0.3f : -0.3f);
    });
    // More cars on the loops of the level's own traffic, each setting off from a later point.
    std::vector<VehicleMovement*> routes = engine->findObjectsOfType<VehicleMovement>();
    GameObject* car = engine->loadPrefab("Level/Car");
    for (size_t i = 0; routes.size() + size_t(driving) < size_t(kVehicles) && car && !routes.empty(); ++i, ++driving) {
      const VehicleMovement& like = *routes[i % routes.size()];
      GameObject* go = engine->instantiate(*car, Vector3{}, Quaternion{});
      auto* route = go->addComponent<VehicleMovement>();
      size_t n = like.wayPoints.size() - 1;  // the loop's last point is its first
      for (size_t k = 0; k <= n; ++k) route->wayPoints.push_back(like.wayPoints[(k + 2) % n]);
      go->addComponent<VehicleDriver>()->speed = 6.5f;
    }
    startQuest();
    driving = 0;
    for (VehicleMovement* m : engine->findObjectsOfType<VehicleMovement>()) {
      if (!drive) {
        m->setEnabled(false);
        if (auto* d = m->getComponent<VehicleDriver>()) d->setEnabled(false);
      }
      ++driving;
    }
    for (int i = 0; i < 240; ++i) step();
    ok = engine->find("Player") && driving >= kVehicles;
  }
};

void run(benchmark::State& state, bool drive) {
  Traffic city(drive);
  if (!city.ok) {
    state.SkipWithError("the city or its traffic did not load");
    return;
  }
  for (auto _ : state) city.step();
  state.counters["vehicles"] = city.driving;
  state.counters["objects"] = double(city.engine->sceneObjects().size());
}

void BM_TrafficDriving(benchmark::State& state) { run(state, true); }
void BM_TrafficParked(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_TrafficDriving)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_TrafficParked)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
