#include "game/world/BulletShotC.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/reflect/Context.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/BulletStatusC.h"

namespace sx {
SX_COMPONENT(BulletShotC);
SX_COMPONENT(BulletSetParentC);

namespace {
// The volume's own effect when the mover has none of its own.
void takeHitEffect(const GameObject& go, Template& effect) {
  if (effect) return;
  if (auto* volume = go.getComponent<BulletStatusC>()) effect = volume->hitEffect;
}

// Lifetimes are seconds a volume lasts: zero is a volume that goes at once, never one that stays.
void checkLifetime(float duration, LoadContext& ctx) {
  // isfinite comes first to reject NaN and infinity.
  if (std::isfinite(duration) && duration >= 0) return;
  LoadContext::Scope s(ctx, "duration");
  ctx.failMessage("must be a number of seconds, 0 or more");
}
}  // namespace

void BulletShotC::validate(const BulletShotC& c, LoadContext& ctx) {
  checkLifetime(c.duration, ctx);
  if (!std::isfinite(c.Speed)) {
    LoadContext::Scope s(ctx, "Speed");
    ctx.failMessage("must be a finite number of units per second");
  }
}

void BulletSetParentC::validate(const BulletSetParentC& c, LoadContext& ctx) { checkLifetime(c.duration, ctx); }

void BulletShotC::Start() {
  takeHitEffect(*gameObject(), hitEffect);
  // Kinematic, so that forces and gravity do not add to the movement made in Update.
  if (auto* body = getComponent<Rigidbody>()) body->isKinematic = true;
  engine().destroy(gameObject(), duration);
}

void BulletShotC::Update() {
  Transform* t = transform();
  // At Speed 20 a frame of 0.05 seconds moves it 1 unit. The direction is not normalised, so a
  // longer vector flies faster.
  t->setPosition(t->position() + t->rotation() * relativeDirection * (Speed * engine().time().deltaTime()));
}

void BulletShotC::OnTriggerEnter(Collider& other) {
  GameObject& target = *other.gameObject();
  if (!target.compareTag("Enemy") || gameObject()->destroyQueued()) return;
  if (!struck_.strike(StruckSet::owner(target))) return;  // the same enemy through another collider
  if (hitEffect) engine().instantiatePooled(*hitEffect, target.transform()->position(), target.transform()->rotation());
  // A piercing shot (the energy ball) is meant to go through the row; the others stop here.
  auto* volume = getComponent<BulletStatusC>();
  if (!volume || !volume->penetrate) engine().destroy(gameObject());
}

void BulletSetParentC::Start() {
  takeHitEffect(*gameObject(), hitEffect);
  // Comes before the pose is saved below, so the forced rotation survives the change of parent.
  if (setRotation) transform()->setRotation(Quaternion::Euler(rotationSetTo));
  // Rides with the shooter from where it appeared, so a bite stays in front of the jaws.
  if (auto* volume = getComponent<BulletStatusC>(); volume && volume->shooter) {
    // The world pose is saved and written back, so attaching to the shooter does not shift the
    // volume.
    Vector3 at = transform()->position();
    Quaternion turn = transform()->rotation();
    transform()->setParent(volume->shooter->transform());
    transform()->setPosition(at);
    transform()->setRotation(turn);
  }
  engine().destroy(gameObject(), duration);
}

void BulletSetParentC::OnTriggerEnter(Collider& other) {
  if (penetrate || !other.gameObject()->compareTag("Wall") || gameObject()->destroyQueued()) return;
  // The effect appears at the volume's own position, not at the wall's, whose origin may be far
  // from the touch.
  if (hitEffect) engine().instantiatePooled(*hitEffect, transform()->position(), transform()->rotation());
  engine().destroy(gameObject());
}

}  // namespace sx
