#include "game/combat/GroundTilt.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SnapToGround.h"

namespace sx {

namespace {

// Probes start this far above the feet and reach this far below them.
constexpr float kProbeAbove = 3.0f;
constexpr float kProbeBelow = 2.0f;

}  // namespace

void GroundTilt::describe(Describe<GroundTilt>& d) {
  d.SX_FIELD(body).SX_FIELD(scene).SX_FIELD(footprint).SX_FIELD(maxTilt).SX_FIELD(smoothing);
}

void GroundTilt::validate(const GroundTilt& g, LoadContext& ctx) {
  if (!(g.footprint > 0 && g.footprint < 100)) {
    LoadContext::Scope s(ctx, "footprint");
    ctx.failMessage("must be greater than 0 and less than 100");
  }
  if (!(g.maxTilt >= 0 && g.maxTilt <= 80)) {
    LoadContext::Scope s(ctx, "maxTilt");
    ctx.failMessage("must be between 0 and 80 degrees");
  }
  if (!(g.smoothing > 0 && g.smoothing <= 1000)) {
    LoadContext::Scope s(ctx, "smoothing");
    ctx.failMessage("must be greater than 0 and at most 1000");
  }
}

void GroundTilt::Start() { active_ = scene.empty() || engine().activeSceneName() == scene; }

Vector3 GroundTilt::groundUp() const {
  PhysicsWorld& world = engine().physics();
  Transform* own = transform();
  Vector3 feet = own->position();
  float yaw = own->eulerAngles().y;
  Quaternion heading = Quaternion::Euler(0, yaw, 0);
  Vector3 ahead = heading * Vector3::forward() * footprint, side = heading * Vector3::right() * footprint;
  auto probe = [&](Vector3 offset) {
    return staticGroundBelow(world, feet + offset + Vector3::up() * kProbeAbove, kProbeAbove + kProbeBelow, own);
  };
  auto front = probe(ahead), back = probe(-ahead), right = probe(side), left = probe(-side);
  if (front && back && right && left) {
    // The plane through the four probes: a lean that follows the ground under the whole body,
    // not the facet under one foot.
    Vector3 n = Vector3::Cross(front->point - back->point, right->point - left->point).normalized();
    return n.y < 0 ? -n : n;
  }
  if (auto under = probe({})) return under->normal;
  return Vector3::up();
}

void GroundTilt::Update() {
  if (!active_) return;
  float dt = engine().time().deltaTime();
  if (dt <= 0) return;
  Transform* b = body ? body.get() : transform();
  Vector3 up = groundUp();
  float angle = Vector3::Angle(Vector3::up(), up);
  if (angle > maxTilt && angle > 1e-3f) up = Quaternion::Slerp(Quaternion{}, Quaternion::FromToRotation(Vector3::up(), up), maxTilt / angle) * Vector3::up();

  // The pitch and roll that bring the body's up to the ground's under its own heading:
  // Euler(p, yaw, r) * up = yawed (-sin r, cos r cos p, cos r sin p).
  Vector3 e = b->eulerAngles();
  Vector3 local = Quaternion::Inverse(Quaternion::Euler(0, e.y, 0)) * up;
  float roll = -std::asin(Mathf::Clamp(local.x, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  float pitch = std::atan2(local.z, local.y) * Mathf::Rad2Deg;
  float t = 1 - std::exp(-smoothing * dt);
  b->setRotation(Quaternion::Euler(Mathf::LerpAngle(e.x, pitch, t), e.y, Mathf::LerpAngle(e.z, roll, t)));
}

SX_COMPONENT(GroundTilt);

}  // namespace sx
