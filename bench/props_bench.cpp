// The city level with its 300 props, 100 of them just shattered (the fragment pool full of
// pieces in flight) and the creature biting among 50 soldiers (CityScene.h). Measures the
// game's frame without rendering, and the physics step alone next to a bare Bullet world that
// steps copies of the same bodies with the same filters. Every 50 steps the shattered props
// break again (outside the timing), so the pieces are always fresh.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "CityScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/props/Props.h"
#include "platform/MeshExplosion.h"

namespace sx {
namespace {

using bench::City;

constexpr int kShattered = 100;
constexpr int kEpisode = 50;  // steps between two rounds of shattering

struct SmashedCity {
  City city{false};
  std::vector<GameObject*> shattered;

  SmashedCity() {
    if (!city.ok) return;
    city.biting = true;
    for (GameObject* p : city.engine->findGameObjectsWithTag("Props")) {
      if ((int)shattered.size() == kShattered) break;
      if (p->getComponent<PropsDestroyer>()) shattered.push_back(p);
    }
    smash();
  }
  // Puts the props back up and breaks them again, as attacks would.
  void smash() {
    for (GameObject* p : shattered) {
      for (MeshRenderer* r : p->getComponentsInChildren<MeshRenderer>()) r->setEnabled(true);
      MeshExplosion::of(*city.engine).Shatter(*p);
    }
  }
  MeshExplosion& explosion() { return MeshExplosion::of(*city.engine); }
};

void BM_SmashedStreetFrame(benchmark::State& state) {
  SmashedCity s;
  if (!s.city.ok) {
    state.SkipWithError("the city did not load");
    return;
  }
  long long frames = 0, moving = 0;
  for (auto _ : state) {
    s.city.step();
    moving += s.explosion().movingCount();
    if (++frames % kEpisode == 0) {
      state.PauseTiming();
      s.smash();
      state.ResumeTiming();
    }
  }
  state.counters["fragments_pool"] = s.explosion().capacity();
  state.counters["fragments_moving"] = double(moving) / double(frames ? frames : 1);
  state.counters["props"] = double(s.city.engine->findGameObjectsWithTag("Props").size());
  state.counters["bodies"] = double(s.city.engine->physics().bulletWorld().getNumCollisionObjects());
}
BENCHMARK(BM_SmashedStreetFrame)->Unit(benchmark::kMicrosecond)->MinTime(3);

void BM_PhysicsStepEngine(benchmark::State& state) {
  SmashedCity s;
  if (!s.city.ok) {
    state.SkipWithError("the city did not load");
    return;
  }
  PhysicsWorld& physics = s.city.engine->physics();
  long long steps = 0;
  for (auto _ : state) {
    physics.fixedStep(Time::fixedDeltaTime);
    if (++steps % kEpisode == 0) {
      state.PauseTiming();
      s.smash();
      state.ResumeTiming();
    }
  }
  state.counters["bodies"] = double(physics.bulletWorld().getNumCollisionObjects());
}
BENCHMARK(BM_PhysicsStepEngine)->Unit(benchmark::kMicrosecond)->MinTime(3);

// Copies of every object of the engine's world at the moment of the shatter, with their shapes
// (shared), poses, velocities, masses and filters; reset to that moment every episode.
struct BareWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  struct Copy {
    std::unique_ptr<btCollisionObject> object;
    btTransform pose;
    btVector3 v, w;
    int state;
  };
  std::vector<Copy> copies;

  explicit BareWorld(btDiscreteDynamicsWorld& from) {
    world.setGravity(from.getGravity());
    world.setForceUpdateAllAabbs(false);
    auto& all = from.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
      btCollisionObject* o = all[i];
      int group = o->getBroadphaseHandle()->m_collisionFilterGroup;
      int mask = o->getBroadphaseHandle()->m_collisionFilterMask;
      Copy c;
      if (btRigidBody* b = btRigidBody::upcast(o)) {
        float mass = b->getInvMass() > 0 ? 1.0f / b->getInvMass() : 0.0f;
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b->getCollisionShape(), b->getLocalInertia());
        auto copy = std::make_unique<btRigidBody>(info);
        copy->setCollisionFlags(b->getCollisionFlags());
        copy->setWorldTransform(b->getWorldTransform());
        copy->setDamping(b->getLinearDamping(), b->getAngularDamping());
        copy->setFriction(b->getFriction());
        copy->setRestitution(b->getRestitution());
        copy->setSleepingThresholds(b->getLinearSleepingThreshold(), b->getAngularSleepingThreshold());
        world.addRigidBody(copy.get(), group, mask);
        copy->setGravity(b->getGravity());
        c.v = b->getLinearVelocity();
        c.w = b->getAngularVelocity();
        c.object = std::move(copy);
      } else {
        auto copy = std::make_unique<btCollisionObject>();
        copy->setCollisionShape(o->getCollisionShape());
        copy->setCollisionFlags(o->getCollisionFlags());
        copy->setWorldTransform(o->getWorldTransform());
        world.addCollisionObject(copy.get(), group, mask);
        c.object = std::move(copy);
      }
      c.pose = o->getWorldTransform();
      c.state = o->getActivationState();
      copies.push_back(std::move(c));
    }
    reset();
  }
  ~BareWorld() {
    for (auto& c : copies) {
      if (btRigidBody* b = btRigidBody::upcast(c.object.get())) world.removeRigidBody(b);
      else world.removeCollisionObject(c.object.get());
    }
  }
  void reset() {
    for (auto& c : copies) {
      c.object->setWorldTransform(c.pose);
      c.object->forceActivationState(c.state);
      if (btRigidBody* b = btRigidBody::upcast(c.object.get())) {
        b->setInterpolationWorldTransform(c.pose);
        b->setLinearVelocity(c.v);
        b->setAngularVelocity(c.w);
        b->clearForces();
        b->setDeactivationTime(0);
      }
    }
  }
};

void BM_PhysicsStepBareBullet(benchmark::State& state) {
  SmashedCity s;
  if (!s.city.ok) {
    state.SkipWithError("the city did not load");
    return;
  }
  auto bare = std::make_unique<BareWorld>(s.city.engine->physics().bulletWorld());
  long long steps = 0;
  for (auto _ : state) {
    bare->world.stepSimulation(Time::fixedDeltaTime, 0);
    if (++steps % kEpisode == 0) {
      state.PauseTiming();
      bare->reset();
      state.ResumeTiming();
    }
  }
  state.counters["bodies"] = double(bare->world.getNumCollisionObjects());
}
BENCHMARK(BM_PhysicsStepBareBullet)->Unit(benchmark::kMicrosecond)->MinTime(3);

}  // namespace
}  // namespace sx

BENCHMARK_MAIN();
