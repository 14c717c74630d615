#pragma once
// Soft particles: dust, smoke, fire and sparks as camera-facing round puffs that grow, fade and
// blend. A ParticleEmitter simulates its own (on the CPU, a few dozen each); the renderer draws
// every emitter's particles after the scene in one instanced call, farthest first, lit by the
// sun's colour unless `additive` (flames and sparks glow). Cheap enough for a phone: one quad
// per particle, no texture, at most kMaxDrawn a frame.
//
// Scene fields: "duration" 1 (seconds it emits; 0: only the burst), "loop" false, "burst" 0,
// "rate" 10 (per second), "maxParticles" 64, "lifetime" [1, 2] (seconds, at random between),
// "startSize" [1, 1.5], "endSize" [2, 3] (units across), "area" [0.5, 0.5, 0.5] (half sizes of the
// box they start in), "ring" 0 (radius of a level circle they start on instead, as dust round
// a building's foot), "outward" 0 (units/s away from the centre at birth), "velocity" [0, 1, 0] (units/s at birth), "spread" [0.5, 0.5, 0.5] (random
// velocity added, each way), "gravity" 0 (units/s² down; below 0 they rise), "drag" 0 (share of
// speed lost per second), "startColor", "endColor" (alpha 0 fades out), "fadeIn" 0.1 (share of
// a life spent fading in), "additive" false, "destroyWhenDone" true.
//
// When an emitter has emitted and its last particle has gone: an emitter on an effect's root
// destroys the effect; one inside an effect hides, and an effect that is only a holder of
// emitters goes with its last one. A pooled copy starts over as new.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace sx {

class Engine;

class ParticleEmitter : public Behaviour {
public:
  float duration = 1;
  bool loop = false;
  int burst = 0;
  float rate = 10;
  int maxParticles = 64;
  Vector2 lifetime{1, 2};
  Vector2 startSize{1, 1.5f};
  Vector2 endSize{2, 3};
  Vector3 area{0.5f, 0.5f, 0.5f};
  float ring = 0;     // units: start on a level circle this wide around the object (then `area` jitters)
  float outward = 0;  // units/s away from the object's upright axis, added at birth
  Vector3 velocity{0, 1, 0};
  Vector3 spread{0.5f, 0.5f, 0.5f};
  float gravity = 0;
  float drag = 0;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  float fadeIn = 0.1f;
  bool additive = false;
  bool destroyWhenDone = true;

  struct Particle {
    Vector3 position, velocity;
    float age = 0, life = 1;
    float size0 = 1, size1 = 1;
  };

  static void describe(Describe<ParticleEmitter>& d);
  static void validate(const ParticleEmitter& c, LoadContext& ctx);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnReuse() override;

  std::span<const Particle> particles() const { return {particles_.data(), particles_.size()}; }
  // What a particle looks like now: its colour (alpha included) and its size across.
  Color colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;
  // Done emitting and every particle gone.
  bool done() const;

  // Steps the simulation by dt seconds (Update does this with the frame's time).
  void simulate(float dt);

private:
  void emit(int n);
  float random01();
  void finish();

  std::vector<Particle> particles_;
  float age_ = 0;
  float owed_ = 0;  // particles due but not yet made
  bool started_ = false, finished_ = false;
  uint32_t seed_ = 0;
};

// The emitters that show, and a point the camera keeps clear: a particle nearer the camera
// than that point and over it on screen fades almost away, so a cloud never hides what the
// player steers.
class ParticleField final : public EngineModule {
public:
  static constexpr int kMaxDrawn = 2048;

  static ParticleField& of(Engine& engine);
  std::vector<Ref<ParticleEmitter>> emitters;  // handles: one gone without a word reads empty
  void sceneUnloaded() override { emitters.clear(); }

  void keepClear(Vector3 point, float radius) {
    clearPoint = point;
    clearRadius = radius;
  }
  Vector3 clearPoint;
  float clearRadius = 0;  // units around the point; 0: nothing is kept clear
};

}  // namespace sx
