#include "game/combat/ARPGcameraC.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Particles.h"
#include "platform/CameraShake.h"

namespace sx {
SX_COMPONENT(ARPGcameraC);

void ARPGcameraC::describe(Describe<ARPGcameraC>& d) {
  d.SX_FIELD(target)
      .SX_FIELD(targetBody)
      .SX_FIELD(targetHeight)
      .SX_FIELD(distance)
      .SX_FIELD(maxDistance)
      .SX_FIELD(minDistance)
      .SX_FIELD(xSpeed)
      .SX_FIELD(ySpeed)
      .SX_FIELD(yMinLimit)
      .SX_FIELD(yMaxLimit)
      .SX_FIELD(zoomRate)
      .SX_FIELD(rotationDampening)
      .SX_FIELD(TurnSpeed)
      .SX_FIELD(heightDamping)
      .SX_FIELD(x)
      .SX_FIELD(y)
      .SX_FIELD(lookAngle)
      .SX_FIELD(aim)
      .SX_FIELD(aimAngle)
      .SX_FIELD(lockOn)
      .SX_FIELD(collisionRadius)
      .SX_FIELD(returnSpeed);
}

void ARPGcameraC::validate(const ARPGcameraC& c, LoadContext& ctx) {
  if (!(c.distance >= 0)) {
    LoadContext::Scope s(ctx, "distance");
    ctx.failMessage("must not be negative");
  }
  if (!(c.yMaxLimit >= c.yMinLimit)) {
    LoadContext::Scope s(ctx, "yMaxLimit");
    ctx.failMessage("must not be below yMinLimit");
  }
  if (!(c.collisionRadius >= 0 && c.collisionRadius <= 10)) {
    LoadContext::Scope s(ctx, "collisionRadius");
    ctx.failMessage("must be from 0 to 10");
  }
  if (!(c.returnSpeed > 0 && c.returnSpeed <= 1000)) {
    LoadContext::Scope s(ctx, "returnSpeed");
    ctx.failMessage("must be above 0 and at most 1000");
  }
}

void ARPGcameraC::Start() {
  if (!target)
    if (GameObject* player = engine().findWithTag("Player")) target = player->transform();
  Vector3 e = transform()->eulerAngles();
  x = e.y;
  y = e.x;
  if (auto* body = getComponent<Rigidbody>()) body->constraints = body->constraints | FreezeRotation;
}

void ARPGcameraC::LateUpdate() {
  Transform* t = target.get();
  if (!t) return;
  Transform* body = targetBody ? targetBody.get() : t;
  Time& time = engine().time();
  if (time.timeScale() == 0) return;
  float dt = time.deltaTime();
  Input& in = engine().input();
  float mouseX = in.getAxis("Mouse X"), mouseY = in.getAxis("Mouse Y");
  float side = in.getAxis("Horizontal"), ahead = in.getAxis("Vertical");

  // The look axes are drag distances this frame; the stick is held, so it turns per second
  // (0.1 degrees x TurnSpeed per 1/60 s).
  x += mouseX * xSpeed * 0.04f;
  x += side * TurnSpeed * 0.1f * (dt * 60.0f);
  y += mouseY * ySpeed * -0.02f;
  if (y < -360) y += 360;
  if (y > 360) y -= 360;
  y = Mathf::Clamp(y, yMinLimit, yMaxLimit);

  Transform* cam = transform();
  // Built on the camera's pose without a shake in it, or the jitter would add up frame by frame.
  const auto* shaker = getComponent<CameraShaker>();
  Vector3 own = shaker ? shaker->restRotation().eulerAngles() : cam->eulerAngles();
  float yaw = Mathf::LerpAngle(own.y, t->eulerAngles().y, rotationDampening * dt);
  Quaternion rotation = Quaternion::Euler(lookAngle, yaw, own.z);
  cam->setRotation(rotation);

  aim = Quaternion::Euler(y - aimAngle, x, 0);

  if (mouseX != 0 || side != 0 || ahead != 0 || lockOn) {
    if (engine().activeSceneName() == "jungle") {
      // Terrain tilts the body here; keep it.
      Vector3 b = body->eulerAngles();
      body->setRotation(Quaternion::Euler(b.x, x, b.z));
    } else {
      body->setRotation(Quaternion::Euler(0, x, 0));
    }
  }

  Vector3 look = t->position() + Vector3{0, targetHeight, 0};
  // Dust and smoke between the camera and the creature thin out over it.
  ParticleField::of(engine()).keepClear(t->position() + Vector3{0, targetHeight * 0.5f, 0}, std::max(1.0f, targetHeight * 0.5f));
  Vector3 back = rotation * Vector3::forward();
  // In front of the first obstacle at once; back out gently, along a line that is clear.
  float wanted = distance;
  hit = {};
  if (auto* physics = engine().module<PhysicsWorld>(); physics && distance > 1e-4f)
    wanted = obstacles_.clearDistance(*physics, look, -back, distance, collisionRadius, &hit);
  cam->setPosition(look - back * CameraObstacles::ease(current_, wanted, dt, returnSpeed));
}

}  // namespace sx
