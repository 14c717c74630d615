/*
 * Simulates particles on the CPU, one emitter at a time, in world space. Enabled emitters list
 * themselves in the engine's shared ParticleField, which is where the drawing pass finds them.
 * Update() feeds frame time to simulate(), which seeds and bursts on its first step, then ages,
 * moves, emits and finally checks for the end. Colour and size are not stored per frame but
 * computed from a particle's age when asked for.
 */
#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace sx {
SX_COMPONENT(ParticleEmitter);

void ParticleEmitter::describe(Describe<ParticleEmitter>& d) {
  d.SX_FIELD(duration)
      .SX_FIELD(loop)
      .SX_FIELD(burst)
      .SX_FIELD(rate)
      .SX_FIELD(maxParticles)
      .SX_FIELD(lifetime)
      .SX_FIELD(startSize)
      .SX_FIELD(endSize)
      .SX_FIELD(area)
      .SX_FIELD(ring)
      .SX_FIELD(outward)
      .SX_FIELD(velocity)
      .SX_FIELD(spread)
      .SX_FIELD(gravity)
      .SX_FIELD(drag)
      .SX_FIELD(startColor)
      .SX_FIELD(endColor)
      .SX_FIELD(fadeIn)
      .SX_FIELD(additive)
      .SX_FIELD(destroyWhenDone);
}

void ParticleEmitter::validate(const ParticleEmitter& c, LoadContext& ctx) {
  auto check = [&](const char* name, bool ok, const char* rule) {
    if (ok) return;
    LoadContext::Scope s(ctx, name);
    ctx.failMessage(rule);
  };
  auto finite = [](float v) { return std::isfinite(v); };
  check("duration", finite(c.duration) && c.duration >= 0 && c.duration <= 3600, "must be from 0 to 3600 seconds");
  check("burst", c.burst >= 0 && c.burst <= 1024, "must be from 0 to 1024");
  check("rate", finite(c.rate) && c.rate >= 0 && c.rate <= 1000, "must be from 0 to 1000 a second");
  check("maxParticles", c.maxParticles >= 1 && c.maxParticles <= 1024, "must be from 1 to 1024");
  // The shortest life must be above 0 because colorOf() and sizeOf() divide by it.
  check("lifetime", finite(c.lifetime.x) && finite(c.lifetime.y) && c.lifetime.x > 0 && c.lifetime.y >= c.lifetime.x && c.lifetime.y <= 60,
        "must be [shortest, longest] seconds, above 0 and at most 60");
  for (auto [name, v] : {std::pair{"startSize", c.startSize}, std::pair{"endSize", c.endSize}})
    check(name, finite(v.x) && finite(v.y) && v.x >= 0 && v.y >= v.x && v.y <= 1000, "must be [smallest, largest] from 0 to 1000");
  check("gravity", finite(c.gravity) && std::abs(c.gravity) <= 1000, "must be from -1000 to 1000");
  check("ring", finite(c.ring) && c.ring >= 0 && c.ring <= 1000, "must be from 0 to 1000 units");
  check("outward", finite(c.outward) && std::abs(c.outward) <= 1000, "must be from -1000 to 1000");
  check("drag", finite(c.drag) && c.drag >= 0 && c.drag <= 100, "must be from 0 to 100");
  check("fadeIn", finite(c.fadeIn) && c.fadeIn >= 0 && c.fadeIn < 1, "must be from 0 up to 1");
  for (auto [name, v] : {std::pair{"area", c.area}, std::pair{"spread", c.spread}, std::pair{"velocity", c.velocity}})
    check(name, finite(v.x) && finite(v.y) && finite(v.z) && std::abs(v.x) <= 1000 && std::abs(v.y) <= 1000 && std::abs(v.z) <= 1000,
          "must be within 1000 units each way");
}

// Creates the field on first use. OnDisable() looks the module up directly instead, so that
// switching an emitter off never brings a field into being.
ParticleField& ParticleField::of(Engine& engine) {
  if (ParticleField* f = engine.module<ParticleField>()) return *f;
  return engine.addModule<ParticleField>();
}

void ParticleEmitter::OnEnable() {
  auto& list = ParticleField::of(engine()).emitters;
  // A second entry would have the emitter's particles drawn twice.
  if (std::none_of(list.begin(), list.end(), [this](const Ref<ParticleEmitter>& e) { return e.get() == this; })) list.push_back(this);
  particles_.reserve(size_t(maxParticles));
}

// Entries whose emitter no longer exists are swept out in the same pass.
void ParticleEmitter::OnDisable() {
  // The field may already be gone while the engine shuts down.
  if (ParticleField* field = engine().module<ParticleField>())
    std::erase_if(field->emitters, [this](const Ref<ParticleEmitter>& e) { return !e || e.get() == this; });
}

void ParticleEmitter::OnReuse() {
  particles_.clear();
  age_ = 0;
  owed_ = 0;
  // Clearing started_ makes the next simulate() seed again from the new position and repeat the
  // burst.
  started_ = finished_ = false;
}

float ParticleEmitter::random01() {
  // Its own generator, so effects never shift the game's draws; seeded where it starts, so a
  // copy started at the same place plays the same.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // The top 24 bits fit a float exactly, so the result runs from 0 up to but never reaching 1.
  return float(seed_ >> 8) * (1.0f / 16777216.0f);
}

// Adds up to n particles, stopping silently at maxParticles. The random draws come in a fixed
// order, so reordering these lines changes how every effect looks for a given seed.
void ParticleEmitter::emit(int n) {
  Vector3 origin = transform()->position();
  auto between = [this](float a, float b) { return a + (b - a) * random01(); };
  for (int i = 0; i < n && int(particles_.size()) < maxParticles; ++i) {
    Particle p;
    float angle = between(0, 2 * Mathf::PI);
    // A level direction, measured from +Z. The same one places the particle on the ring and pushes
    // it outward, so a ring expands evenly even when its radius starts at 0.
    Vector3 away{std::sin(angle), 0, std::cos(angle)};
    p.position = origin + away * ring + Vector3{between(-area.x, area.x), between(-area.y, area.y), between(-area.z, area.z)};
    p.velocity = velocity + away * outward + Vector3{between(-spread.x, spread.x), between(-spread.y, spread.y), between(-spread.z, spread.z)};
    p.life = between(lifetime.x, lifetime.y);
    p.size0 = between(startSize.x, startSize.y);
    p.size1 = between(endSize.x, endSize.y);
    particles_.push_back(p);
  }
}

void ParticleEmitter::Update() { simulate(engine().time().deltaTime()); }

void ParticleEmitter::simulate(float dt) {
  if (finished_ || dt <= 0) return;
  if (!started_) {
    started_ = true;
    Vector3 at = transform()->position();
    seed_ = 2166136261u;
    // Positions are rounded to sixteenths of a unit before mixing, so tiny differences do not
    // matter: 2.0 and 2.03 both give 32.
    for (float v : {at.x, at.y, at.z}) seed_ = (seed_ ^ uint32_t(int32_t(std::lround(v * 16)))) * 16777619u;
    // The shifts and xors in random01() would turn a zero seed into zero for ever.
    if (seed_ == 0) seed_ = 1;
    emit(burst);
  }
  age_ += dt;
  // Age and move; the dead swap out (their order does not matter, the renderer sorts).
  float keep = std::max(0.0f, 1 - drag * dt);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    // The index stays put after a removal, because the particle moved in from the back has not
    // been aged yet in this step.
    if (p.age >= p.life) {
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    // Velocity changes before position, so this step's move already includes gravity and drag.
    // With drag 2 and a step of 0.1 a particle keeps 0.8 of its velocity; keep stops at 0, so a
    // long step cannot reverse it.
    p.velocity = p.velocity * keep + Vector3{0, -gravity * dt, 0};
    p.position += p.velocity * dt;
    ++i;
  }
  if (loop || age_ <= duration) {
    // Fractions carry over: a rate of 10 with steps of 0.25 owes 2.5, emits 2, and the next step
    // emits 3. Particles refused by a full emitter are not owed again.
    owed_ += rate * dt;
    int n = int(owed_);
    owed_ -= float(n);
    emit(n);
  }
  if (done()) finish();
}

// Uses the opposite of the emission test in simulate(), so nothing more can appear once this
// holds. The last particles are allowed to live out their time.
bool ParticleEmitter::done() const { return started_ && !loop && age_ > duration && particles_.empty(); }

Color ParticleEmitter::colorOf(const Particle& p) const {
  float k = std::clamp(p.age / p.life, 0.0f, 1.0f);
  Color c = Color::Lerp(startColor, endColor, k);
  // With fadeIn 0.2, a particle a tenth of the way through its life shows at half its alpha.
  if (fadeIn > 0 && k < fadeIn) c.a *= k / fadeIn;
  return c;
}

float ParticleEmitter::sizeOf(const Particle& p) const {
  float k = std::clamp(p.age / p.life, 0.0f, 1.0f);
  // Quick to swell, slow to finish, as a puff of dust does.
  float e = 1 - (1 - k) * (1 - k);
  // From size 1 to 3, at half its life e is 0.75 and the size already 2.5.
  return p.size0 + (p.size1 - p.size0) * e;
}

// Without destroyWhenDone the emitter merely goes idle until OnReuse(). Otherwise an emitter on
// the root destroys its object, while one further down switches itself off and leaves the root to
// the last emitter to finish.
void ParticleEmitter::finish() {
  finished_ = true;
  if (!destroyWhenDone) return;
  GameObject* root = transform()->root()->gameObject();
  if (root == gameObject()) {
    engine().destroy(gameObject());
    return;
  }
  gameObject()->setActive(false);
  if (root->components().size() > 1) return;  // more than a transform: it lives on its own terms
  // The vector keeps its storage between calls, and is emptied again after use so that no emitter
  // pointers linger in it.
  thread_local std::vector<ParticleEmitter*> showing;
  showing.clear();
  root->getComponentsInChildren(showing);
  const bool last = showing.empty();
  showing.clear();
  if (last) engine().destroy(root);
}

}  // namespace sx
