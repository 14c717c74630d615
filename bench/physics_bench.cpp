// The physics step of the engine against a bare Bullet world holding the same bodies, side by
// side: 1,000 dynamic boxes resting on 2,000 static floor tiles, 200 trigger volumes (each around
// one of the boxes), 50 character controllers walking to and fro every step. Also the cost of
// one controller Move, and heap allocations per steady step (all of them, and those of Bullet's
// own allocator among them).
//
// Arguments: 0 lets the boxes fall asleep as they settle, 1 keeps them all awake. On a shared
// machine compare with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "HeapCounter.h"

namespace {
// Blocks Bullet took from the system rather than from its heap's lists.
long long bulletAllocs() { return (long long)sx::phys::bulletHeapFresh(); }
}  // namespace


namespace sx {
namespace {

constexpr float kStep = 0.02f;
// Tile centres run from -49 to 49 in x and from -39 to 39 in z, so the floor spans 100 by 80 with
// its top at y = 0.
constexpr int kTilesX = 50, kTilesZ = 40;    // 2,000 floor tiles of 2 x 1 x 2
constexpr int kBoxesX = 40, kBoxesZ = 25;    // 1,000 boxes
// The box counter n runs from 0 to 999, so n % 5 == 0 picks 0, 5, ... 995. Raising this number
// thins the triggers in both worlds alike.
constexpr int kTriggerEvery = 5;             // 200 triggers
constexpr int kControllers = 50;
constexpr float kLaneZ = 33;                 // where the controllers walk, clear of the boxes

Vector3 tilePos(int i, int j) { return {float(i - kTilesX / 2) * 2 + 1, -0.5f, float(j - kTilesZ / 2) * 2 + 1}; }
// Boxes sit at even x and z, where tile edges meet, so each one rests on the corners of four
// tiles. With half a unit of height below the centre, they start exactly on the floor.
Vector3 boxPos(int i, int j) { return {float(i - kBoxesX / 2) * 2, 0.5f, float(j - kBoxesZ / 2) * 2}; }
Vector3 controllerFeet(int k) { return {float(k - kControllers / 2) * 1.5f, 0, kLaneZ}; }
// Each controller walks 0.1 a step, turning back every 30 steps.
Vector3 walkStep(long long step) { return {0, 0, (step / 30) % 2 ? -0.1f : 0.1f}; }

// The engine's defaults for colliders (friction 0.6) and bodies (angular drag 0.05), so both
// worlds simulate the same thing.
const float kFriction = 0.6f;
// Bullet scales angular velocity by (1 - damping)^dt. With damping 1 - e^-0.05, about 0.0488, that
// becomes e^(-0.05 dt), a steady decay at rate 0.05 per second.
const float kAngularDamping = 1 - std::exp(-0.05f);


// The same scene with Bullet alone, set up the plain way.
struct BareWorld {
  // Declaration order matters: the world keeps pointers to the four members above it, and the
  // bodies declared further down are destroyed before the shapes and the world they use.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape tile{btVector3(1, 0.5f, 1)};
  btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
  // Bullet takes half extents, so this matches the engine's zone size of 1.6 and leaves 0.3 around
  // a box on every side.
  btBoxShape zone{btVector3(0.8f, 0.8f, 0.8f)};
  btCapsuleShape capsule{0.5f, 1.0f};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  // Borrowed pointers into objects, which owns both the trigger zones and the walkers.
  std::vector<btCollisionObject*> walkers;
  long long steps = 0;

  explicit BareWorld(bool awake) {
    world.setGravity(btVector3(0, -9.81f, 0));
    auto at = [](Vector3 p) { return btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)); };
    for (int i = 0; i < kTilesX; ++i)
      for (int j = 0; j < kTilesZ; ++j) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &tile);
        info.m_startWorldTransform = at(tilePos(i, j));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setFriction(kFriction);
        world.addRigidBody(bodies.back().get());
      }
    btVector3 inertia;
    box.calculateLocalInertia(1, inertia);
    int n = 0;
    for (int i = 0; i < kBoxesX; ++i)
      for (int j = 0; j < kBoxesZ; ++j, ++n) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box, inertia);
        info.m_startWorldTransform = at(boxPos(i, j));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setFriction(kFriction);
        bodies.back()->setDamping(0, kAngularDamping);
        if (awake) bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
        if (n % kTriggerEvery == 0) {
          auto o = std::make_unique<btCollisionObject>();
          o->setCollisionShape(&zone);
          o->setWorldTransform(at(boxPos(i, j)));
          o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
          // Pairs with what moves, as the engine's triggers do.
          world.addCollisionObject(o.get(), btBroadphaseProxy::SensorTrigger,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
          objects.push_back(std::move(o));
        }
      }
    for (int k = 0; k < kControllers; ++k) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(&capsule);
      o->setFriction(kFriction);
      o->setWorldTransform(at(controllerFeet(k) + Vector3{0, 1.01f, 0}));
      o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
      o->setActivationState(DISABLE_DEACTIVATION);
      world.addCollisionObject(o.get(), btBroadphaseProxy::CharacterFilter,
                               btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::SensorTrigger);
      walkers.push_back(o.get());
      objects.push_back(std::move(o));
    }
  }
  ~BareWorld() {
    for (auto& o : objects) world.removeCollisionObject(o.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  // As a controller's move does: the new place and its box in the broadphase at once.
  void walk() {
    btVector3 d(0, 0, walkStep(steps).z);
    for (btCollisionObject* o : walkers) {
      o->getWorldTransform().getOrigin() += d;
      world.updateSingleAabb(o);
    }
  }
  void step() {
    world.stepSimulation(kStep, 0);
    ++steps;
  }
};

// The same scene as game objects.
struct EngineScene {
  Engine engine;
  PhysicsWorld& physics;
  std::vector<CharacterController*> walkers;
  long long steps = 0;

  // config() has to be static, since it runs before any member exists. The physics reference
  // relies on engine being declared first.
  explicit EngineScene(bool awake) : engine(config()), physics(engine.physics()) {
    for (int i = 0; i < kTilesX; ++i)
      for (int j = 0; j < kTilesZ; ++j) {
        GameObject* go = engine.createObject("Tile");
        go->transform()->setPosition(tilePos(i, j));
        go->addComponent<BoxCollider>()->size = {2, 1, 2};
      }
    int n = 0;
    for (int i = 0; i < kBoxesX; ++i)
      for (int j = 0; j < kBoxesZ; ++j, ++n) {
        GameObject* go = engine.createObject("Box");
        go->transform()->setPosition(boxPos(i, j));
        go->addComponent<BoxCollider>();
        go->addComponent<Rigidbody>();
        if (n % kTriggerEvery == 0) {
          GameObject* zone = engine.createObject("Zone");
          zone->transform()->setPosition(boxPos(i, j));
          auto* c = zone->addComponent<BoxCollider>();
          c->size = {1.6f, 1.6f, 1.6f};
          c->isTrigger = true;
        }
      }
    for (int k = 0; k < kControllers; ++k) {
      GameObject* go = engine.createObject("Walker");
      go->transform()->setPosition(controllerFeet(k));
      walkers.push_back(go->addComponent<CharacterController>());
    }
    if (awake) {
      btDiscreteDynamicsWorld& w = physics.bulletWorld();
      // Reaches only bodies that are in the Bullet world at this moment; upcast gives null for
      // plain collision objects such as ghosts.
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
  // Moves the controllers without advancing steps; step() does that, so the two are called in
  // pairs to keep the turns 30 steps apart.
  void walk() {
    Vector3 d = walkStep(steps);
    for (CharacterController* cc : walkers) cc->Move(d);
  }
  void step() {
    physics.fixedStep(kStep);
    ++steps;
  }
};

void countAllocations(benchmark::State& state, long long n0, long long b0, long long steps) {
  state.counters["allocs_per_step"] = double(sx::bench::heapAllocations.load() - n0) / double(steps ? steps : 1);
  state.counters["bullet_allocs_per_step"] = double(bulletAllocs() - b0) / double(steps ? steps : 1);
}

// Both worlds should hold the same contacts: the same work for Bullet.
void countContacts(benchmark::State& state, btDiscreteDynamicsWorld& world) {
  btDispatcher* d = world.getDispatcher();
  int points = 0;
  // A manifold can exist with no contact points, so the two counters are reported separately.
  for (int i = 0; i < d->getNumManifolds(); ++i) points += d->getManifoldByIndexInternal(i)->getNumContacts();
  state.counters["manifolds"] = d->getNumManifolds();
  state.counters["points"] = points;
}

void BM_BareBulletStep(benchmark::State& state) {
  BareWorld w(state.range(0) != 0);
  for (int i = 0; i < 300; ++i) {  // settle
    w.walk();
    w.step();
  }
  long long n0 = sx::bench::heapAllocations.load(), b0 = bulletAllocs(), steps = 0;
  for (auto _ : state) {
    // Outside the timing in both worlds: the step alone is compared.
    state.PauseTiming();
    w.walk();
    state.ResumeTiming();
    w.step();
    ++steps;
  }
  countAllocations(state, n0, b0, steps);
  countContacts(state, w.world);
}
BENCHMARK(BM_BareBulletStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EngineStep(benchmark::State& state) {
  EngineScene s(state.range(0) != 0);
  for (int i = 0; i < 300; ++i) {
    s.walk();
    s.step();
  }
  long long n0 = sx::bench::heapAllocations.load(), b0 = bulletAllocs(), steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.walk();  // measured on its own below
    state.ResumeTiming();
    s.step();
    ++steps;
  }
  countAllocations(state, n0, b0, steps);
  countContacts(state, s.physics.bulletWorld());
  state.counters["pairs"] = double(s.physics.touchingPairs());
}
BENCHMARK(BM_EngineStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ControllerMove(benchmark::State& state) {
  EngineScene s(false);
  for (int i = 0; i < 300; ++i) {
    s.walk();
    s.step();
  }
  long long n0 = sx::bench::heapAllocations.load(), b0 = bulletAllocs(), moves = 0;
  size_t k = 0;
  for (auto _ : state) {
    s.walkers[k]->Move(walkStep(s.steps));
    ++moves;
    if (++k == s.walkers.size()) {
      k = 0;
      state.PauseTiming();
      s.step();
      state.ResumeTiming();
    }
  }
  countAllocations(state, n0, b0, moves);
}
BENCHMARK(BM_ControllerMove)->Unit(benchmark::kMicrosecond);

// A whole engine frame of one fixed step, the controllers walking from Update.
class Walk : public Behaviour {
public:
  static void describe(Describe<Walk>&) {}
  CharacterController* cc = nullptr;
  long long n = 0;
  // The factor 50 turns a distance per step into a speed: 0.1 * 50 = 5 units a second, which over
  // 0.02 s is 0.1 again. Each instance counts its own updates.
  void Update() override { cc->SimpleMove(walkStep(n++) * 50.0f); }
};

void BM_EngineFrame(benchmark::State& state) {
  EngineScene s(false);
  for (CharacterController* cc : s.walkers) cc->gameObject()->addComponent<Walk>()->cc = cc;
  for (int i = 0; i < 300; ++i) s.engine.step(kStep);
  long long n0 = sx::bench::heapAllocations.load(), b0 = bulletAllocs(), frames = 0;
  for (auto _ : state) {
    s.engine.step(kStep);
    ++frames;
  }
  countAllocations(state, n0, b0, frames);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
