/*
 * Moves or turns an object a little each frame along its own axes, with speeds scaled by the frame
 * time so the pace does not depend on the frame rate. The bob flips the sign of its speeds on a
 * timer and keeps no rest position.
 */
#include "game/world/utility/Decorations.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/reflect/Context.h"

namespace sx {
SX_COMPONENT(UpDownObjectC);
SX_COMPONENT(RotateObjectC);

namespace {
// A speed of infinity or NaN would throw the object out of the world on its first frame.
void checkFinite(float v, const char* field, LoadContext& ctx) {
  if (std::isfinite(v)) return;
  LoadContext::Scope s(ctx, field);
  ctx.failMessage("must be a finite number");
}
}  // namespace

void UpDownObjectC::validate(const UpDownObjectC& c, LoadContext& ctx) {
  checkFinite(c.moveX, "moveX", ctx);
  checkFinite(c.moveY, "moveY", ctx);
  checkFinite(c.moveZ, "moveZ", ctx);
  // Only finiteness is asked of wait: a negative start lengthens the first leg, and one at or
  // above duration turns the object on its first frame.
  checkFinite(c.wait, "wait", ctx);
  if (!std::isfinite(c.duration) || c.duration < 0) {
    LoadContext::Scope s(ctx, "duration");
    ctx.failMessage("must be a number of seconds, 0 or more");
  }
}

void RotateObjectC::validate(const RotateObjectC& c, LoadContext& ctx) {
  checkFinite(c.rotateX, "rotateX", ctx);
  checkFinite(c.rotateY, "rotateY", ctx);
  checkFinite(c.rotateZ, "rotateZ", ctx);
}

void UpDownObjectC::Update() {
  const float dt = engine().time().deltaTime();
  transform()->translate(Vector3{moveX, moveY, moveZ} * dt, Space::Self);
  // The move above comes first, so the turning frame still goes the old way. With duration 1 and
  // frames of 0.25 s, wait reaches 1 on the fourth frame and the turn comes on the fifth, a leg of
  // 1.25 s.
  if (wait >= duration) {
    moveX = -moveX;
    moveY = -moveY;
    moveZ = -moveZ;
    wait = 0;
  } else {
    wait += dt;
  }
}

void RotateObjectC::Update() {
  const float dt = engine().time().deltaTime();
  transform()->rotate(Vector3{rotateX, rotateY, rotateZ} * dt, Space::Self);
}

}  // namespace sx
