// Creatures moved by their motors and movement controllers on a flat floor, the stick held
// forward and the heading turned a little every frame so that they walk in circles: the cost of
// one 60 fps frame (its physics steps included) for 1, 50 and 200 creatures, and of one motor
// step alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/CharacterMotorC.h"
#include "game/combat/PlayerInputControllerC.h"

namespace sx {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Herd {
  Engine engine;
  std::vector<GameObject*> creatures;
  explicit Herd(int n) {
    installPhysics(engine);
    GameObject* floor = engine.createObject("Floor");
    floor->transform()->setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->size = {400, 1, 400};
    for (int i = 0; i < n; ++i) {
      GameObject* go = engine.createObject("Creature");
      go->transform()->setPosition({float(i % 20) * 12 - 114, 0, float(i / 20) * 12 - 60});
      go->addComponent<CharacterController>();
      go->addComponent<CharacterMotorC>();
      GameObject* probe = engine.createObject("CastPoint", go->transform());
      probe->transform()->setLocalPosition({0, 1, 0});
      go->addComponent<PlayerInputControllerC>()->castPoint = probe->transform();
      creatures.push_back(go);
    }
    engine.input().setAxis("Vertical", 1);
    for (int i = 0; i < 30; ++i) frame();
  }
  void frame() {
    for (GameObject* c : creatures) c->transform()->rotate({0, 1.5f, 0});
    engine.step(kFrame);
  }
};

void BM_CreatureFrame(benchmark::State& state) {
  Herd herd(int(state.range(0)));
  for (auto _ : state) herd.frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["creatures"] = double(state.range(0));
}
BENCHMARK(BM_CreatureFrame)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_MotorStep(benchmark::State& state) {
  Herd herd(1);
  auto* motor = herd.creatures[0]->getComponent<CharacterMotorC>();
  motor->inputMoveDirection = Vector3::forward();
  for (auto _ : state) {
    herd.creatures[0]->transform()->rotate({0, 1.5f, 0});
    motor->step(0.02f);
  }
}
BENCHMARK(BM_MotorStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
