// The physics step on a height field, the engine against a bare Bullet world holding the same
// btHeightfieldTerrainShape and the same bodies, side by side: a 257 x 257 terrain
// (JungleGround.h), 300 boxes and 100 balls dropped on its hills (rolling, sliding, settling),
// 50 character controllers walking to and fro across the slopes. BM_TerrainStepSideBySide
// steps both worlds in turn in one loop and reports each one's time and their ratio (the goal:
// the engine within 1.1 times the bare world). The bare world meets the boxes with Bullet's
// per-triangle algorithm, the engine with its own corner contacts (HeightField.h), so the engine
// comes out well ahead; with Bullet's algorithm in both the two were level (0.99 to 1.00). Also
// the heap allocations per steady step, and how long a scene with the 257 x 257 field read from
// its file takes to load and build.
//
// Arguments: 0 lets the bodies fall asleep as they settle, 1 keeps them all awake.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "HeapCounter.h"
#include "JungleGround.h"
#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Terrain.h"

namespace sx {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;
constexpr int kBoxes = 300, kBalls = 100, kWalkers = 50;
const float kFriction = 0.6f;
const float kAngularDamping = 1 - std::exp(-0.05f);

const std::vector<std::vector<float>>& ground() {
  static const auto rows = bench::groundRows();
  return rows;
}
// Bodies on a grid over the middle of the field, a little above the ground.
Vector3 bodyPos(int n) {
  float x = float(n % 20) * 4.5f - 45, z = float(n / 20) * 4.5f - 45;
  return {x, bench::surfaceAt(ground(), x, z) + 1.5f, z};
}
// Walkers in lanes along X; each walks 0.1 a step, turning back every 60 steps.
float walkerX(int k, long long step) { return float(k % 5) * 8 - 20 + float((step / 60) % 2 ? 60 - step % 60 : step % 60) * 0.1f; }
float walkerZ(int k) { return float(k / 5) * 9 - 45 + 2; }

struct BareWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<float> samples;
  std::unique_ptr<btHeightfieldTerrainShape> field;
  btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
  btSphereShape ball{0.5f};
  btCapsuleShape capsule{0.5f, 1.0f};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btCollisionObject>> walkers;
  long long steps = 0;

  explicit BareWorld(bool awake) {
    world.setGravity(btVector3(0, -9.81f, 0));
    for (const auto& row : ground()) samples.insert(samples.end(), row.begin(), row.end());
    float lo = *std::min_element(samples.begin(), samples.end()), hi = *std::max_element(samples.begin(), samples.end());
    field = std::make_unique<btHeightfieldTerrainShape>(bench::kGroundSamples, bench::kGroundSamples, samples.data(), lo, hi, 1, false);
    field->buildAccelerator();
    auto at = [](Vector3 p) { return btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)); };
    {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, field.get());
      info.m_startWorldTransform = at({0, (lo + hi) / 2, 0});
      bodies.push_back(std::make_unique<btRigidBody>(info));
      bodies.back()->setFriction(kFriction);
      world.addRigidBody(bodies.back().get());
    }
    for (int n = 0; n < kBoxes + kBalls; ++n) {
      btCollisionShape* shape = n < kBoxes ? static_cast<btCollisionShape*>(&box) : &ball;
      btVector3 inertia;
      shape->calculateLocalInertia(1, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, inertia);
      info.m_startWorldTransform = at(bodyPos(n));
      bodies.push_back(std::make_unique<btRigidBody>(info));
      bodies.back()->setFriction(kFriction);
      bodies.back()->setDamping(0, kAngularDamping);
      if (awake) bodies.back()->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(bodies.back().get());
    }
    for (int k = 0; k < kWalkers; ++k) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(&capsule);
      o->setFriction(kFriction);
      o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
      o->setActivationState(DISABLE_DEACTIVATION);
      world.addCollisionObject(o.get(), btBroadphaseProxy::CharacterFilter,
                               btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::SensorTrigger);
      walkers.push_back(std::move(o));
    }
    place();
  }
  ~BareWorld() {
    for (auto& o : walkers) world.removeCollisionObject(o.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  // The walkers where the engine's controllers stand: on the ground at their lane's place.
  void place() {
    for (int k = 0; k < kWalkers; ++k) {
      float x = walkerX(k, steps), z = walkerZ(k);
      walkers[size_t(k)]->getWorldTransform().setOrigin(btVector3(x, bench::surfaceAt(ground(), x, z) + 1.01f, z));
    }
  }
  void step() {
    world.stepSimulation(kStep, 0);
    ++steps;
  }
};

struct EngineWorld {
  Engine engine;
  PhysicsWorld& physics;
  std::vector<CharacterController*> walkers;
  long long steps = 0;

  explicit EngineWorld(bool awake) : engine(config()), physics(engine.physics()) {
    GameObject* t = engine.createObject("Terrain");
    t->setActive(false);
    auto* terrain = t->addComponent<Terrain>();
    terrain->size = {bench::kGroundSize, bench::kGroundSize};
    terrain->heights = ground();
    t->setActive(true);
    for (int n = 0; n < kBoxes + kBalls; ++n) {
      GameObject* go = engine.createObject(n < kBoxes ? "Box" : "Ball");
      go->transform()->setPosition(bodyPos(n));
      if (n < kBoxes) go->addComponent<BoxCollider>();
      else go->addComponent<SphereCollider>();
      go->addComponent<Rigidbody>();
    }
    for (int k = 0; k < kWalkers; ++k) {
      GameObject* go = engine.createObject("Walker");
      float x = walkerX(k, 0), z = walkerZ(k);
      go->transform()->setPosition({x, bench::surfaceAt(ground(), x, z) + 0.01f, z});
      walkers.push_back(go->addComponent<CharacterController>());
    }
    if (awake) {
      btDiscreteDynamicsWorld& w = physics.bulletWorld();
      for (int i = 0; i < w.getNumCollisionObjects(); ++i)
        if (btRigidBody* rb = btRigidBody::upcast(w.getCollisionObjectArray()[i]); rb && !rb->isStaticOrKinematicObject())
          rb->forceActivationState(DISABLE_DEACTIVATION);
    }
    engine.step(kStep);
  }
  static EngineConfig config() {
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    return c;
  }
  // The controllers walk their lanes, falling onto the slopes below them.
  void walk() {
    for (size_t k = 0; k < walkers.size(); ++k) {
      float dx = walkerX(int(k), steps + 1) - walkerX(int(k), steps);
      walkers[k]->Move({dx, -0.2f, 0});
    }
  }
  void step() {
    physics.fixedStep(kStep);
    ++steps;
  }
};

void contacts(benchmark::State& state, btDiscreteDynamicsWorld& world) {
  btDispatcher* d = world.getDispatcher();
  int points = 0;
  for (int i = 0; i < d->getNumManifolds(); ++i) points += d->getManifoldByIndexInternal(i)->getNumContacts();
  state.counters["manifolds"] = d->getNumManifolds();
  state.counters["points"] = points;
  int awake = 0;
  for (int i = 0; i < world.getNumCollisionObjects(); ++i) {
    const btCollisionObject* o = world.getCollisionObjectArray()[i];
    awake += !o->isStaticOrKinematicObject() && o->isActive();
  }
  state.counters["awake_bodies"] = awake;
}

void BM_BareTerrainStep(benchmark::State& state) {
  BareWorld w(state.range(0) != 0);
  for (int i = 0; i < 300; ++i) w.place(), w.step();  // settle
  long long n0 = bench::heapAllocations.load(), steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.place();
    state.ResumeTiming();
    w.step();
    ++steps;
  }
  const long long allocs = bench::heapAllocations.load() - n0;
  state.counters["allocs_per_step"] = double(allocs) / double(steps ? steps : 1);
  contacts(state, w.world);
}
BENCHMARK(BM_BareTerrainStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EngineTerrainStep(benchmark::State& state) {
  EngineWorld w(state.range(0) != 0);
  for (int i = 0; i < 300; ++i) w.walk(), w.step();
  long long n0 = bench::heapAllocations.load(), steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.walk();  // the controllers' own sweeps are not Bullet's step
    state.ResumeTiming();
    w.step();
    ++steps;
  }
  const long long allocs = bench::heapAllocations.load() - n0;
  state.counters["allocs_per_step"] = double(allocs) / double(steps ? steps : 1);
  contacts(state, w.physics.bulletWorld());
  state.counters["colliders"] = double(w.physics.colliderCount());
}
BENCHMARK(BM_EngineTerrainStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Both worlds in one loop, each step timed on its own: the machine's load falls on both alike.
void BM_TerrainStepSideBySide(benchmark::State& state) {
  BareWorld bare(state.range(0) != 0);
  EngineWorld ours(state.range(0) != 0);
  for (int i = 0; i < 300; ++i) bare.place(), bare.step(), ours.walk(), ours.step();
  double bareSeconds = 0, oursSeconds = 0;
  long long steps = 0;
  for (auto _ : state) {
    bare.place();
    ours.walk();
    auto t0 = Clock::now();
    bare.step();
    auto t1 = Clock::now();
    ours.step();
    auto t2 = Clock::now();
    bareSeconds += std::chrono::duration<double>(t1 - t0).count();
    oursSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++steps;
  }
  double n = double(steps ? steps : 1);
  state.counters["bare_us"] = bareSeconds * 1e6 / n;
  state.counters["engine_us"] = oursSeconds * 1e6 / n;
  state.counters["engine_over_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
}
BENCHMARK(BM_TerrainStepSideBySide)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2);

// One controller Move across the slopes (the engine's own sweeps, which the bare world has no
// counterpart of).
void BM_ControllerMoveOnTerrain(benchmark::State& state) {
  EngineWorld w(false);
  for (int i = 0; i < 300; ++i) w.walk(), w.step();
  long long moves = 0;
  size_t k = 0;
  for (auto _ : state) {
    float dx = walkerX(int(k), w.steps + 1) - walkerX(int(k), w.steps);
    w.walkers[k]->Move({dx, -0.2f, 0});
    ++moves;
    if (++k == w.walkers.size()) {
      k = 0;
      state.PauseTiming();
      w.step();
      state.ResumeTiming();
    }
  }
  state.counters["grounded"] = double(std::count_if(w.walkers.begin(), w.walkers.end(), [](auto* c) { return c->isGrounded(); }));
}
BENCHMARK(BM_ControllerMoveOnTerrain)->Unit(benchmark::kMicrosecond);

// A scene with the 257 x 257 field in a heights file: read, checked, collider and mesh built.
void BM_LoadTerrain257(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path content = fs::temp_directory_path() / ("stomrax-terrain-bench-" + std::to_string(::getpid()));
  fs::remove_all(content);
  fs::create_directories(content / "terrain");
  for (auto& e : fs::directory_iterator(STOMRAX_SOURCE_CONTENT))
    if (e.path().filename() != "terrain") fs::create_directory_symlink(e.path(), content / e.path().filename());
  {
    std::ofstream out(content / "terrain" / "bench.json");
    out << "{\"heights\": [";
    for (size_t j = 0; j < ground().size(); ++j) {
      out << (j ? ",\n[" : "\n[");
      for (size_t i = 0; i < ground()[j].size(); ++i) out << (i ? ", " : "") << ground()[j][i];
      out << "]";
    }
    out << "]}\n";
  }
  EngineConfig c;
  c.content = content;
  Engine engine(c);
  Json doc = Json::parse(R"({"objects": [{"name": "Terrain", "components": [{"type": "Terrain", "size": [256, 256],
      "heightsFile": "terrain/bench.json", "steepColor": "#807060", "lowColor": "#806850", "lowHeight": 0}]}]})");
  long long loads = 0;
  for (auto _ : state) {
    auto objects = engine.loadObjects(doc, "bench.json");
    engine.physics().syncTransforms();  // the collider is in the world
    state.PauseTiming();
    for (GameObject* o : objects) engine.destroy(o);
    engine.step(kStep);
    state.ResumeTiming();
    ++loads;
  }
  state.counters["file_kb"] = double(fs::file_size(content / "terrain" / "bench.json")) / 1024;
  state.counters["colliders"] = double(engine.physics().colliderCount());
  fs::remove_all(content);
}
BENCHMARK(BM_LoadTerrain257)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
