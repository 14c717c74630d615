#include "game/world/vehicles/Effects.h"

#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/reflect/Context.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/vehicles/VehicleHealth.h"

namespace sx {
SX_COMPONENT(EffectPuff);
SX_COMPONENT(TargetMarker);

void EffectPuff::describe(Describe<EffectPuff>& d) {
  d.SX_FIELD(lifetime).SX_FIELD(grow).SX_FIELD(rise).SX_FIELD(endColor).SX_FIELD(flicker);
}

void EffectPuff::validate(const EffectPuff& c, LoadContext& ctx) {
  auto check = [&](const char* name, float v, float lo, float hi) {
    if (std::isfinite(v) && v >= lo && v <= hi) return;
    LoadContext::Scope s(ctx, name);
    ctx.failMessage("must be a number from " + std::to_string(int(lo)) + " to " + std::to_string(int(hi)));
  };
  check("lifetime", c.lifetime, 0, 3600);
  check("grow", c.grow, 0, 100);
  check("rise", c.rise, -100, 100);
  check("flicker", c.flicker, 0, 1);
}

void EffectPuff::Start() {
  startScale_ = transform()->localScale();
  renderer_ = getComponent<MeshRenderer>();
  if (renderer_) startColor_ = renderer_->color;
  if (lifetime > 0) startRoutine(expire());
}

void EffectPuff::OnReuse() { age_ = 0; }

Routine EffectPuff::expire() {
  co_await seconds(lifetime);
  GameObject* root = transform()->root()->gameObject();
  if (root == gameObject()) {
    engine().destroy(gameObject());
    co_return;
  }
  // A puff inside an effect hides, and an effect that is only its puffs goes with the last one:
  // the copy stays whole, so a pooled effect can be used again.
  gameObject()->setActive(false);
  if (root->components().size() > 1) co_return;  // more than a transform: it lives on its own terms
  thread_local std::vector<EffectPuff*> showing;  // one list for every puff: its room is kept
  showing.clear();
  root->getComponentsInChildren(showing);
  const bool last = showing.empty();
  showing.clear();
  if (last) engine().destroy(root);
}

void EffectPuff::Update() {
  float dt = engine().time().deltaTime();
  age_ += dt;
  float k = lifetime > 0 ? std::min(age_ / lifetime, 1.0f) : 1.0f;
  float size = 1 + (grow - 1) * k;
  if (flicker > 0) size *= 1 + flicker * engine().random().range(-1.0f, 1.0f);
  transform()->setLocalScale(startScale_ * size);
  transform()->setLocalPosition(transform()->localPosition() + Vector3::up() * (rise * dt));
  if (renderer_ && lifetime > 0) renderer_->color = Color::Lerp(startColor_, endColor, k);
}

void TargetMarker::describe(Describe<TargetMarker>& d) { d.SX_FIELD(bob).SX_FIELD(spin).SX_FIELD(target); }

void TargetMarker::Awake() {
  if (!target || target->PointingTarget) return;  // another marker was there first
  target->PointingTarget = gameObject();
  if (auto* s = getComponent<AudioSource>()) target->source = s;
}

void TargetMarker::Start() { rest_ = transform()->localPosition(); }

void TargetMarker::Update() {
  age_ += engine().time().deltaTime();
  transform()->setLocalPosition(rest_ + Vector3::up() * (bob * std::sin(age_ * 2.5f)));
  transform()->rotate(Vector3::up(), spin * engine().time().deltaTime(), Space::World);
}

}  // namespace sx
