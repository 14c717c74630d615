/*
 * Keeps one Bullet rigid body in step with a game object's fields and transform, and carries the
 * simulated pose back. Public fields are plain values that take effect only once refresh copies
 * them into applied_, from which applyParams sets up the body. Bullet puts a body's origin at its
 * centre of mass, so placeBody adds the offset com_ and position and writeToTransform take it off
 * again. attach and detach change the collider list, and rebuildShape turns it into a shape and a
 * new com_. version_ holds the transform version last matched, which tells an outside move from
 * the body's own write.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace sx {

using namespace phys;

namespace {

struct ConstraintName {
  const char* name;
  unsigned bits;
};
// Order matters: save walks entries 1 to 6, which must stay the six single axes, with None before
// them and the combined names after.
constexpr ConstraintName kConstraintNames[] = {
    {"None", ConstraintsNone},
    {"FreezePositionX", FreezePositionX},
    {"FreezePositionY", FreezePositionY},
    {"FreezePositionZ", FreezePositionZ},
    {"FreezeRotationX", FreezeRotationX},
    {"FreezeRotationY", FreezeRotationY},
    {"FreezeRotationZ", FreezeRotationZ},
    {"FreezePosition", FreezePosition},
    {"FreezeRotation", FreezeRotation},
    {"FreezeAll", FreezeAll},
};

unsigned constraintBits(const Json& j, LoadContext& ctx) {
  if (!j.is_string()) ctx.fail("a constraint name", j);
  for (auto& n : kConstraintNames)
    if (j.get<std::string>() == n.name) return n.bits;
  std::string all;
  for (auto& n : kConstraintNames) all += (all.empty() ? "" : ", ") + std::string(n.name);
  ctx.failMessage("unknown constraint \"" + j.get<std::string>() + "\", expected one of " + all);
}

// Per-second damping from the engine's drag (1/s): v shrinks by e^-drag each second.
float dampingOf(float drag) { return Mathf::Clamp(1.0f - std::exp(-drag), 0.0f, 1.0f); }

// Builds Bullet's per-axis multiplier, 0 for a frozen axis and 1 for a free one. The Y and Z bits
// must follow the X bit directly: freezing only xBit << 1 gives (1, 0, 1).
btVector3 factors(unsigned frozen, unsigned xBit) {
  return btVector3(frozen & xBit ? 0 : 1, frozen & (xBit << 1) ? 0 : 1, frozen & (xBit << 2) ? 0 : 1);
}

}  // namespace

void Codec<RigidbodyConstraints, void>::load(const Json& j, RigidbodyConstraints& out, LoadContext& ctx) {
  if (j.is_number_integer()) {
    long long v = j.get<long long>();
    // Checked at 64 bits, before narrowing: 4294967296 would otherwise shrink to 0 and load as no
    // constraints.
    if (v < 0 || (unsigned long long)v & ~(unsigned long long)FreezeAll) ctx.failMessage("not a set of constraint bits");
    out = RigidbodyConstraints(unsigned(v));
    return;
  }
  if (j.is_array()) {
    unsigned bits = 0;
    for (size_t i = 0; i < j.size(); ++i) {
      LoadContext::Scope s(ctx, i);
      bits |= constraintBits(j[i], ctx);
    }
    out = RigidbodyConstraints(bits);
    return;
  }
  if (j.is_string()) {
    out = RigidbodyConstraints(constraintBits(j, ctx));
    return;
  }
  ctx.fail("a constraint name, a list of names or a number", j);
}

// Writes single axes only, so FreezeAll becomes six names and no constraints an empty list; load
// reads both back to the same bits.
Json Codec<RigidbodyConstraints, void>::save(RigidbodyConstraints v, const SaveContext&) {
  Json a = Json::array();
  for (size_t i = 1; i <= 6; ++i)
    if (unsigned(v) & kConstraintNames[i].bits) a.push_back(kConstraintNames[i].name);
  return a;
}

Rigidbody::Rigidbody() = default;

// Passes quiet as true, where OnDisable passes false.
Rigidbody::~Rigidbody() {
  if (world_) world_->removeBody(this, true);
}

void Rigidbody::describe(Describe<Rigidbody>& d) {
  d.SX_FIELD(mass)
      .SX_FIELD(drag)
      .SX_FIELD(angularDrag)
      .SX_FIELD(useGravity)
      .SX_FIELD(isKinematic)
      .SX_FIELD(constraints)
      .SX_FIELD(collisionDetectionMode);
}

// Checks loaded data only; values set at run time are caught by refresh. Each test is written as
// what must hold, so NaN fails it too.
void Rigidbody::validate(const Rigidbody& b, LoadContext& ctx) {
  auto check = [&](bool ok, const char* field, const char* message) {
    if (ok) return;
    LoadContext::Scope s(ctx, field);
    ctx.failMessage(message);
  };
  check(b.mass > 0, "mass", "must be greater than zero");
  check(b.drag >= 0, "drag", "must not be negative");
  check(b.angularDrag >= 0, "angularDrag", "must not be negative");
}

void Rigidbody::OnEnable() {
  PhysicsWorld& w = engine().physics();
  if (!world_) w.addBody(this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->removeBody(this, false);
}

// Returns true when the value is bad, so callers leave on true. The error is logged here, once per
// refused call.
bool Rigidbody::refuse(bool ok, const char* what) const {
  if (!ok) engine().log().error(std::string("Rigidbody: refused a non-finite ") + what, gameObject()->logPath());
  return !ok;
}

// Reads applied_ rather than the public fields, so the mass matches what the body was last given.
// Zero is how Bullet marks a body that forces can't move.
float Rigidbody::activeMass() const { return applied_.isKinematic ? 0.0f : applied_.mass; }

// Brings the body up to date with the public fields. The setters and force calls run it first, so
// a script can clear isKinematic and push the body on the next line. Costs little when nothing
// changed.
void Rigidbody::refresh() {
  if (!body_) return;
  // Bad values typed in at run time keep the last good ones.
  if (!(mass > 0) || !std::isfinite(mass)) {
    engine().log().error("Rigidbody: mass must be greater than zero", gameObject()->logPath());
    mass = applied_.mass > 0 ? applied_.mass : 1.0f;
  }
  // The negated comparison also catches NaN, which fails every comparison; infinity needs the
  // second test.
  if (!(drag >= 0) || !std::isfinite(drag)) drag = std::max(applied_.drag, 0.0f);
  if (!(angularDrag >= 0) || !std::isfinite(angularDrag)) angularDrag = std::max(applied_.angularDrag, 0.0f);
  Applied now{mass, drag, angularDrag, useGravity, isKinematic, unsigned(constraints), collisionDetectionMode};
  if (now == applied_) return;
  bool kinematicChanged = now.isKinematic != applied_.isKinematic;
  applied_ = now;
  applyParams(kinematicChanged && inBullet_);
}

// Pushes applied_ into the body. With readd the body leaves the world first and returns last,
// because Bullet sorts bodies by their static and kinematic flags when they are added. Needs the
// final collision shape in place, as inertia and the sweep sizes come from it.
void Rigidbody::applyParams(bool readd) {
  if (readd) world_->removeBodyFromBullet(this);
  btRigidBody& b = *body_;
  float m = activeMass();
  btVector3 inertia(0, 0, 0);
  if (m > 0) {
    if (children_.empty()) inertia = btVector3(m / 6, m / 6, m / 6);  // no shape: a unit cube
    else b.getCollisionShape()->calculateLocalInertia(m, inertia);
  }
  // Must come before setGravity, which turns the acceleration into a force using the mass set
  // here.
  b.setMassProps(m, inertia);
  // Mass zero marks a body static; a kinematic one is not.
  int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (applied_.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.setCollisionFlags(flags);
  b.updateInertiaTensor();
  b.setDamping(dampingOf(applied_.drag), dampingOf(applied_.angularDrag));
  // The flag stops Bullet from giving the body the world's gravity when it is added, which would
  // undo the zero set below.
  if (applied_.useGravity && !applied_.isKinematic) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(toBt(world_->gravity()));
  } else {
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
  b.setLinearFactor(factors(applied_.constraints, FreezePositionX));
  b.setAngularFactor(factors(applied_.constraints, FreezeRotationX));
  // Bullet sweeps a sphere for the body once it moves farther than the threshold in a step; zero
  // turns that off. Sizes follow the thinnest half extent, at least 0.01: a half extent of 0.5
  // gives a threshold of 0.25 and a radius of 0.2.
  if (applied_.mode != CollisionDetectionMode::Discrete) {
    float ext = 0.5f;
    if (!children_.empty()) {
      btVector3 mn, mx;
      b.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 e = (mx - mn) * 0.5f;
      ext = float(std::max(btScalar(0.01), std::min(e.x(), std::min(e.y(), e.z()))));
    }
    b.setCcdMotionThreshold(ext * 0.5f);
    b.setCcdSweptSphereRadius(ext * 0.4f);
  } else {
    b.setCcdMotionThreshold(0);
    b.setCcdSweptSphereRadius(0);
  }
  if (applied_.isKinematic) {
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    if (readd) {  // was kinematic: starts at rest where it stands
      b.setLinearVelocity(btVector3(0, 0, 0));
      b.setAngularVelocity(btVector3(0, 0, 0));
      b.setInterpolationWorldTransform(b.getWorldTransform());
    }
    // Forced, because a plain state change can't leave DISABLE_DEACTIVATION, which a formerly
    // kinematic body still has.
    b.forceActivationState(ACTIVE_TAG);
    b.activate(true);
  }
  if (readd) world_->addBodyToBullet(this);
}

// Rebuilds the collision shape and centre of mass from the attached colliders, then puts the body
// back into Bullet. The order is fixed: the old com_ is needed to recover a pose, the new one must
// be set before placeBody, and applyParams comes after both so that inertia fits the new shape and
// rotation.
void Rigidbody::rebuildShape() {
  world_->removeBodyFromBullet(this);
  clearCompound();
  Transform* t = transform();
  Vector3 p = t->position();
  Quaternion q = t->rotation();
  // With a broken transform the body's own pose is used, moved from the centre of mass back to the
  // object's origin with the old com_.
  if (!finite(p) || !finite(q)) {
    const btTransform& tr = body_->getWorldTransform();
    q = toSx(tr.getRotation());
    p = toSx(tr.getOrigin()) - q * com_;
  }
  Quaternion qi = q.inverse();
  struct Child {
    Collider* c;
    Vector3 pos;
    Quaternion rot;
    float volume;
  };
  Child kids[64];
  size_t n = 0;
  for (Collider* c : attached_) {
    if (!c->shape_) continue;
    Transform* ct = c->transform();
    Quaternion cr = ct->rotation();
    // Poses are kept relative to the body's object in world units, with its rotation undone but
    // not its scale. The shape's own offset goes into the child position below, not into relPos_.
    c->relPos_ = qi * (ct->position() - p);
    c->relRot_ = (qi * cr).normalized();
    if (n == std::size(kids)) continue;  // more than a body needs
    btVector3 mn, mx;
    c->shape_->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 e = mx - mn;
    kids[n++] = {c, qi * (ct->position() + cr * c->shapeOffset(c->scale_) - p), c->relRot_, float(e.x() * e.y() * e.z())};
  }
  Vector3 com;
  float total = 0;
  for (size_t i = 0; i < n; ++i) total += kids[i].volume;
  // Averages child centres weighted by bounding box volume: volumes 1 at x = 0 and 3 at x = 4 put
  // the centre at 0.25 * 0 + 0.75 * 4 = 3. If all volumes are zero, each child counts equally.
  for (size_t i = 0; i < n; ++i) com += kids[i].pos * (total > 0 ? kids[i].volume / total : 1.0f / float(n));
  btCollisionShape* shape = compound_.get();
  // A lone collider turned less than about half a degree from the body is used directly, without a
  // compound around it. The absolute value is taken because q and -q are the same rotation.
  if (n == 1 && std::fabs(Quaternion::Dot(kids[0].rot, Quaternion{})) > 0.99999f) {
    compoundUsed_ = false;
    shape = kids[0].c->shape_.get();
    com = kids[0].pos;
    children_.push_back(kids[0].c);
  } else {
    compoundUsed_ = true;
    for (size_t i = 0; i < n; ++i) {
      // Subtracting com puts the centre of mass at the body's origin. Children go into compound_
      // and children_ in the same order, which colliderAt relies on.
      compound_->addChildShape(btTransform(toBt(kids[i].rot), toBt(kids[i].pos - com)), kids[i].c->shape_.get());
      children_.push_back(kids[i].c);
    }
    if (n == 0) com = {};
  }
  com_ = com;
  body_->setCollisionShape(shape);
  if (!children_.empty()) {
    // A Bullet body has one friction and one restitution, so the first child's values stand for
    // the whole body.
    body_->setFriction(children_[0]->friction);
    body_->setRestitution(children_[0]->bounciness);
  }
  placeBody(p, q);
  applyParams(false);
  shapeDirty_ = false;
  world_->addBodyToBullet(this);
}

// Takes in a collider and gives it a fresh shape. The body lets go of every shape before the old
// one is freed. The collider must not still be on a body's list, since nothing here removes it
// from one.
void Rigidbody::attach(Collider* c) {
  c->body_ = this;
  attached_.push_back(c);
  world_->removeBodyFromBullet(this);
  clearCompound();
  c->shape_.reset();
  c->shape_ = c->makeShape(c->scale_, true);
  rebuildShape();
}

void Rigidbody::clearCompound() {
  while (compound_->getNumChildShapes() > 0) compound_->removeChildShapeByIndex(compound_->getNumChildShapes() - 1);
  // The body may have been pointing straight at a lone collider's shape; compound_ belongs to the
  // body, so this pointer stays valid whatever happens to the colliders.
  body_->setCollisionShape(compound_.get());
  children_.clear();
  compoundUsed_ = true;
}

// Drops a collider and frees the body from its shape. When quiet, the rebuild is put off: the body
// stays out of Bullet with an empty compound, and shapeDirty_ marks the work as owed until
// rebuildShape clears it.
void Rigidbody::detach(Collider* c, bool quiet) {
  std::erase(attached_, c);
  c->body_ = nullptr;
  world_->removeBodyFromBullet(this);
  clearCompound();  // nothing may keep pointing at the collider's shape
  if (quiet) {
    shapeDirty_ = true;
    world_->noteMoved(*transform());  // rebuilt before the next query
  } else {
    rebuildShape();
  }
}

// Maps Bullet's child index to a collider. The index is ignored when a lone shape is used
// directly, as such a shape has no children; an index out of range gives null.
Collider* Rigidbody::colliderAt(int child) const {
  if (!compoundUsed_) return children_.empty() ? nullptr : children_[0];
  return child >= 0 && size_t(child) < children_.size() ? children_[size_t(child)] : nullptr;
}

// Takes the object's pose, not the centre of mass: with com_ (0, 1, 0), p (2, 0, 0) and no
// rotation the body's origin lands at (2, 1, 0).
void Rigidbody::placeBody(Vector3 p, Quaternion q) {
  btTransform tr = toBt(p + q * com_, q);
  body_->setWorldTransform(tr);
  // A kinematic body keeps its old interpolation transform, since Bullet works out its velocity
  // from the distance between that and the new pose.
  if (dynamic()) {
    body_->setInterpolationWorldTransform(tr);
    body_->activate(true);
  }
  if (inBullet_) world_->bulletWorld().updateSingleAabb(body_.get());
}

// Moves the body to where the transform went, if its version changed, and then to any MovePosition
// or MoveRotation target, which therefore wins over the transform.
void Rigidbody::syncFromTransform() {
  Transform* t = transform();
  if (t->worldVersion() != version_) {
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    if (!finite(p) || !finite(q)) {
      engine().log().error("Rigidbody: refused a non-finite position or rotation", gameObject()->logPath());
      writeToTransform();  // back where the body is
    } else {
      version_ = t->worldVersion();
      placeBody(p, q);
    }
  }
  if (hasTargetPos_ || hasTargetRot_) {
    // The half without a target comes from the body itself, so moving only the position keeps the
    // rotation.
    placeBody(hasTargetPos_ ? targetPos_ : position(), hasTargetRot_ ? targetRot_ : rotation());
    // For a dynamic body the target is a single jump. Otherwise it stays set until
    // writeToTransform hands it to the transform.
    if (dynamic()) hasTargetPos_ = hasTargetRot_ = false;
  }
}

// Copies the body's pose to the transform, taking the centre of mass offset off again.
void Rigidbody::writeToTransform() {
  Transform* t = transform();
  const btTransform& tr = body_->getWorldTransform();
  Quaternion q = toSx(tr.getRotation());
  Vector3 p = toSx(tr.getOrigin()) - q * com_;
  if (!finite(p) || !finite(q)) {
    engine().log().error("Rigidbody: the simulation gave a non-finite pose; the body was put back", gameObject()->logPath());
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    // Forces a version mismatch, so the next syncFromTransform puts the body back at the
    // transform's last pose.
    version_ = ~0u;
    return;
  }
  // Writes the exact target instead of the pose read back from the body, which has picked up
  // rounding from com_.
  if (hasTargetPos_ || hasTargetRot_) {
    if (hasTargetPos_) p = targetPos_;
    if (hasTargetRot_) q = targetRot_;
    hasTargetPos_ = hasTargetRot_ = false;
  }
  t->setPositionAndRotation(p, q);
  // Read after the write, so the body's own change isn't taken for an outside move. Colliders on
  // the same object share that transform and get the same version; those on child objects have
  // their own.
  version_ = t->worldVersion();
  for (Collider* c : attached_)
    if (c->gameObject() == gameObject()) c->version_ = version_;
}

// ---- game-facing ----------------------------------------------------------------------------

Vector3 Rigidbody::velocity() const { return body_ ? toSx(body_->getLinearVelocity()) : Vector3{}; }

// Does nothing without a body or on one that isn't dynamic. Waking is needed because Bullet
// doesn't move a sleeping body, whatever its velocity.
void Rigidbody::setVelocity(Vector3 v) {
  if (refuse(v.isFinite(), "velocity") || !body_) return;
  refresh();
  if (!dynamic()) return;
  body_->setLinearVelocity(toBt(v));
  body_->activate(true);
}

Vector3 Rigidbody::angularVelocity() const { return body_ ? toSx(body_->getAngularVelocity()) : Vector3{}; }

void Rigidbody::setAngularVelocity(Vector3 w) {
  if (refuse(w.isFinite(), "angular velocity") || !body_) return;
  refresh();
  if (!dynamic()) return;
  body_->setAngularVelocity(toBt(w));
  body_->activate(true);
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  if (refuse(f.isFinite(), "force") || !body_) return;
  refresh();
  if (!dynamic()) return;
  switch (mode) {
    case ForceMode::Force: body_->applyCentralForce(toBt(f)); break;
    // Multiplying by mass cancels Bullet's division: 3 on a mass of 2 is a force of 6 and
    // accelerates the body by 3.
    case ForceMode::Acceleration: body_->applyCentralForce(toBt(f * applied_.mass)); break;
    case ForceMode::Impulse: body_->applyCentralImpulse(toBt(f)); break;
    case ForceMode::VelocityChange:
      // Setting a velocity skips the linear factor that Bullet's force and impulse calls apply, so
      // frozen axes are masked here.
      body_->setLinearVelocity(body_->getLinearVelocity() + toBt(f) * body_->getLinearFactor());
      break;
  }
  body_->activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddForceAtPosition(Vector3 f, Vector3 at, ForceMode mode) {
  if (refuse(f.isFinite() && at.isFinite(), "force") || !body_) return;
  refresh();
  if (!dynamic()) return;
  // Bullet wants the arm from the centre of mass, in world axes; the force's cross product with it
  // gives the spin.
  btVector3 rel = toBt(at) - body_->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: body_->applyForce(toBt(f), rel); break;
    case ForceMode::Acceleration: body_->applyForce(toBt(f * applied_.mass), rel); break;
    case ForceMode::Impulse: body_->applyImpulse(toBt(f), rel); break;
    case ForceMode::VelocityChange: body_->applyImpulse(toBt(f * applied_.mass), rel); break;
  }
  body_->activate(true);
}

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
  if (refuse(t.isFinite(), "torque") || !body_) return;
  refresh();
  if (!dynamic()) return;
  switch (mode) {
    case ForceMode::Force: body_->applyTorque(toBt(t)); break;
    // Inverting the inverse inertia gives the inertia tensor, so the resulting torque produces the
    // same angular acceleration whatever the mass or shape.
    case ForceMode::Acceleration: body_->applyTorque(body_->getInvInertiaTensorWorld().inverse() * toBt(t)); break;
    case ForceMode::Impulse: body_->applyTorqueImpulse(toBt(t)); break;
    case ForceMode::VelocityChange:
      body_->setAngularVelocity(body_->getAngularVelocity() + toBt(t) * body_->getAngularFactor());
      break;
  }
  body_->activate(true);
}

// Pushes away from a point lowered by upwards, fading linearly to zero at radius; a radius of zero
// or less means full force at any distance. With force 100, radius 10, upwards 4 and the body 3
// along x, the offset is (3, 4, 0), the distance 5 and the force (30, 40, 0).
void Rigidbody::AddExplosionForce(float force, Vector3 at, float radius, float upwards, ForceMode mode) {
  if (refuse(std::isfinite(force) && std::isfinite(radius) && std::isfinite(upwards) && at.isFinite(), "explosion") || !body_)
    return;
  Vector3 origin = at - Vector3{0, upwards, 0};
  Vector3 d = worldCenterOfMass() - origin;
  float dist = d.magnitude();
  if (radius > 0 && dist > radius) return;
  float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
  // At the very centre there is no direction to normalize, so the push goes straight up.
  Vector3 dir = dist > 1e-5f ? d / dist : Vector3::up();
  AddForce(dir * (force * falloff), mode);
}

// Only stores the target; syncFromTransform moves the body. A later call before that replaces the
// earlier one, and position and rotation targets are kept apart.
void Rigidbody::MovePosition(Vector3 p) {
  if (refuse(p.isFinite(), "position")) return;
  targetPos_ = p;
  hasTargetPos_ = true;
  if (world_) world_->noteMoved(*transform());  // a query before the step finds it there
}

void Rigidbody::MoveRotation(Quaternion q) {
  if (refuse(finite(q), "rotation")) return;
  targetRot_ = q.normalized();
  hasTargetRot_ = true;
  if (world_) world_->noteMoved(*transform());
}

// Reads the body, so it can differ from the transform until the two are next synced. Undoes the
// offset that placeBody adds.
Vector3 Rigidbody::position() const {
  if (!body_) return transform()->position();
  const btTransform& tr = body_->getWorldTransform();
  return toSx(tr.getOrigin()) - toSx(tr.getRotation()) * com_;
}

Quaternion Rigidbody::rotation() const {
  return body_ ? toSx(body_->getWorldTransform().getRotation()) : transform()->rotation();
}

Vector3 Rigidbody::worldCenterOfMass() const {
  return body_ ? toSx(body_->getCenterOfMassPosition()) : transform()->position();
}

// Velocities are cleared first, so the body doesn't carry on with its old motion when woken.
void Rigidbody::Sleep() {
  if (!body_ || !dynamic()) return;
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (body_ && dynamic()) body_->activate(true);
}

// False without a body, and for a kinematic one too, as applyParams keeps it from being
// deactivated.
bool Rigidbody::IsSleeping() const { return body_ && body_->getActivationState() == ISLAND_SLEEPING; }

SX_COMPONENT(Rigidbody);

}  // namespace sx
