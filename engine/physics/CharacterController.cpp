/*
 * Moves an upright capsule through the Bullet world by collide and slide instead of by forces.
 * Move first undoes an overlap flagged by an earlier move, then slides horizontally, retries from
 * a raised position when a step may be in the way, and finishes with the vertical part and a short
 * probe for ground. Each of these passes asks sweep for the nearest obstacle and gathers flags and
 * hits in a MoveState. Only at the end does Move write the transform, velocity_, flags_ and the
 * hit reports. SimpleMove adds gravity on top and feeds Move.
 */
#include "engine/physics/CharacterController.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <cstring>

#include "engine/core/Engine.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/HeightField.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/UprightCapsules.h"

namespace sx {

using namespace phys;

// Nearest obstacle of one cast. The fraction is a share of the whole from-to distance and stays 1
// on a free path; the normal points against the motion.
struct CharacterController::Sweep {
  bool hit = false;
  float fraction = 1;
  Vector3 normal, point;
  Collider* collider = nullptr;
};

// What one move gathers on its way through slide and moveVertical. It is plain data, so Move can
// run two attempts on copies and drop the losing one with its flags and hits.
struct CharacterController::MoveState {
  CollisionFlags flags = CollisionFlags::None;
  float travelled = 0;
  bool blocked = false;  // ran into something too steep to walk on
  bool mayStep = false;  // blocked by something that may be a step
  bool stuck = false;    // started the move touching what it moved into
  float maxTop = 0;      // edges higher than this are not steps
  struct Hit {
    Collider* collider;
    Vector3 point, normal;
    float moveLength;
  };
  Hit hits[8];
  int hitCount = 0;
  void record(const Sweep& s) {
    for (int i = 0; i < hitCount; ++i)
      if (hits[i].collider == s.collider) return;  // one report per collider and move
    // Hits beyond the eighth collider are dropped. The length stored is the distance covered up to
    // this contact, so travelled must be updated before the call.
    if (hitCount < int(std::size(hits))) hits[hitCount++] = {s.collider, s.point, s.normal, travelled};
  }
};

// One unit up, so that a capsule of height 2 has its feet at the object's origin.
CharacterController::CharacterController() { center = {0, 1, 0}; }

void CharacterController::describe(Describe<CharacterController>& d) {
  d.SX_FIELD(center)
      .SX_FIELD(height)
      .SX_FIELD(radius)
      .SX_FIELD(slopeLimit)
      .SX_FIELD(stepOffset)
      .SX_FIELD(skinWidth)
      .SX_FIELD(minMoveDistance);
}

void CharacterController::validate(const CharacterController& c, LoadContext& ctx) {
  // The conditions are written as what must hold, so a NaN, which fails any comparison, is
  // reported as well.
  auto check = [&](bool ok, const char* field, const char* message) {
    if (ok) return;
    LoadContext::Scope s(ctx, field);
    ctx.failMessage(message);
  };
  check(c.height > 0, "height", "must be greater than zero");
  check(c.radius > 0, "radius", "must be greater than zero");
  check(c.slopeLimit >= 0 && c.slopeLimit <= 180, "slopeLimit", "must be between 0 and 180 degrees");
  check(c.stepOffset >= 0, "stepOffset", "must not be negative");
  check(c.skinWidth >= 0, "skinWidth", "must not be negative");
  check(c.minMoveDistance >= 0, "minMoveDistance", "must not be negative");
}

// The capsule has to stay round, so the larger horizontal scale wins: radius 0.5 with scale (2, 1,
// 3) gives 1.5.
float CharacterController::scaledRadius() const { return radius * std::max(std::fabs(scale_.x), std::fabs(scale_.z)); }

float CharacterController::scaledHalfHeight() const {
  // A capsule shorter than its own diameter becomes a sphere in makeShape, so the half height
  // never drops below the radius: height 1 with radius 0.6 gives 0.6.
  return std::max(height * std::fabs(scale_.y) * 0.5f, scaledRadius());
}

// Distance kept between the capsule and what it meets. A skinWidth of 0.08 gives 0.01; the lower
// limit keeps a gap even when skinWidth is 0.
float CharacterController::gap() const { return Mathf::Clamp(skinWidth * 0.125f, 0.001f, 0.02f); }

std::unique_ptr<btCollisionShape> CharacterController::makeShape(Vector3 scale, bool) {
  float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
  float h = height * std::fabs(scale.y);
  // Negating the test makes NaN fail too, and the sum catches an infinite radius or height.
  if (!(r > 0 && h > 0) || !std::isfinite(r + h)) {
    engine().log().error("CharacterController: radius, height and scale must be greater than zero", gameObject()->logPath());
    return nullptr;
  }
  // Bullet wants the distance between the cap centres, not the full height: height 2 and radius
  // 0.5 leave 1. With nothing left between the caps, a sphere does the job.
  float cylinder = h - 2 * r;
  if (cylinder < 1e-4f) return std::make_unique<btSphereShape>(r);
  return std::make_unique<btCapsuleShape>(r, cylinder);
}

// The caller must provide room for at least five floats. Scale is not among them.
int CharacterController::shapeParams(float* out) const {
  float v[] = {center.x, center.y, center.z, height, radius};
  std::memcpy(out, v, sizeof v);
  return 5;
}

namespace {
bool isIdentity(const btMatrix3x3& m) {
  return m.getRow(0) == btVector3(1, 0, 0) && m.getRow(1) == btVector3(0, 1, 0) && m.getRow(2) == btVector3(0, 0, 1);
}

// A capsule standing upright or a sphere, unscaled.
bool uprightCapsule(const btCollisionShape& shape, const btTransform& at, UprightCapsule& out) {
  if (shape.getLocalScaling() != btVector3(1, 1, 1)) return false;
  if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    // A sphere is a capsule whose two cap centres coincide, hence the half segment of 0.
    out = {toSx(at.getOrigin()), 0, float(static_cast<const btSphereShape&>(shape).getRadius())};
    return true;
  }
  if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
  const auto& capsule = static_cast<const btCapsuleShape&>(shape);
  // Column 1 is the capsule's own Y axis in world space. Its y may fall short of 1 by a millionth,
  // a tilt of under a tenth of a degree; anything more is left to Bullet's general cast.
  if (capsule.getUpAxis() != 1 || at.getBasis().getColumn(1).y() < 1 - 1e-6f) return false;
  out = {toSx(at.getOrigin()), float(capsule.getHalfHeight()), float(capsule.getRadius())};
  return true;
}
}  // namespace

CharacterController::Sweep CharacterController::sweep(Vector3 from, Vector3 to) const {
  Sweep out;
  Vector3 delta = to - from;
  // A move shorter than a millionth of a unit has no usable direction and counts as free, as does
  // a controller without a shape.
  if (delta.sqrMagnitude() < 1e-12f || !shape_) return out;
  struct Callback : btCollisionWorld::ConvexResultCallback {
    const Transform* root;
    btVector3 dir;
    Sweep* out;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      consider(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1, n, r.m_hitPointLocal, r.m_hitFraction);
      return m_closestHitFraction;
    }
    // Bullet's casts and the closed forms both report here, so the nearest hit wins whichever way
    // it was found and in whatever order the candidates come. On equal fractions the first one
    // stays.
    void consider(const btCollisionObject* o, int triangle, btVector3 n, btVector3 point, btScalar fraction) {
      // Touching something while moving along it or away from it: not in the way.
      if (n.dot(dir) > -1e-3f || fraction >= m_closestHitFraction) return;
      Collider* c = PhysicsWorld::colliderOf(o, triangle);
      // Must come before the closest fraction shrinks, or a collider on the controller's own child
      // would hide the wall behind it.
      if (!c || c->transform()->isChildOf(root)) return;  // its own parts
      m_closestHitFraction = fraction;
      out->hit = true;
      out->fraction = float(fraction);
      out->normal = toSx(n).normalized();
      out->point = toSx(point);
      out->collider = c;
    }
  } cb;
  cb.root = transform();
  cb.dir = toBt(delta.normalized());
  cb.out = &out;
  // Bullet's own sweep walks the broadphase as a fat ray and tests whatever the loose boxes
  // touch, the ground under every step included. The capsule's exact box over the move is
  // tighter: what lies outside it can at most be grazed side-on, which never blocks.
  // Another upright capsule (another character, mostly) is met in closed form.
  struct Candidates : btBroadphaseAabbCallback {
    const btConvexShape* cast;
    const btCollisionObject* self;
    btTransform from, to;
    btVector3 min, max;
    Callback* cb;
    bool upright;
    UprightCapsule me;
    Vector3 motion;
    // Returns true for each proxy to keep the walk going, because a later candidate may be nearer;
    // cb sorts them out.
    bool process(const btBroadphaseProxy* p) override {
      auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
      if (o == self || o->getUserIndex() != kTag || !o->hasContactResponse()) return true;
      const btCollisionShape* shape = o->getCollisionShape();
      btVector3 omin, omax;
      shape->getAabb(o->getWorldTransform(), omin, omax);
      if (!TestAabbAgainstAabb2(min, max, omin, omax)) return true;
      UprightCapsule other;
      if (upright && uprightCapsule(*shape, o->getWorldTransform(), other)) {
        if (auto hit = sweepUpright(me, motion, other)) cb->consider(o, -1, toBt(hit->normal), toBt(hit->point), hit->fraction);
        return true;
      }
      // Coming down on the ground or a roof, mostly: a flat box top under the capsule.
      if (upright && motion.x == 0 && motion.z == 0 && shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
          shape->getLocalScaling() == btVector3(1, 1, 1) && isIdentity(o->getWorldTransform().getBasis())) {
        // Only when dropOntoBox sets this is its answer final. Otherwise the box goes on to
        // Bullet's cast below, so a missing hit is not mistaken for a free path.
        bool applies = false;
        Vector3 half = toSx(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
        auto hit = dropOntoBox(me, -motion.y, toSx(o->getWorldTransform().getOrigin()), half, applies);
        if (hit) cb->consider(o, -1, toBt(hit->normal), toBt(hit->point), hit->fraction);
        if (applies) return true;
      }
      if (upright && shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE)
        if (const auto* field = dynamic_cast<const HeightField*>(shape)) {
          acrossField(o, *field);
          return true;
        }
      btCollisionWorld::objectQuerySingle(cast, from, to, o, shape, o->getWorldTransform(), *cb, 0);
      return true;
    }
    // The field's triangles under the move, each met in closed form unless the capsule already
    // touches it (then Bullet's own cast decides, as for any other shape).
    void acrossField(const btCollisionObject* o, const HeightField& field) {
      const btTransform& toWorld = o->getWorldTransform();
      btTransform toLocal = toWorld.inverse();
      btVector3 lmin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), lmax = -lmin;
      // Takes the eight corners of the world box into the field's space, since the field may be
      // turned. The bits of k choose the sides: k = 5 is max x, min y, max z.
      for (int k = 0; k < 8; ++k) {
        btVector3 p = toLocal(btVector3(k & 1 ? max.x() : min.x(), k & 2 ? max.y() : min.y(), k & 4 ? max.z() : min.z()));
        lmin.setMin(p);
        lmax.setMax(p);
      }
      int i0, j0, i1, j1;
      if (!field.cellsUnder(lmin, lmax, i0, j0, i1, j1)) return;
      const btVector3 c = from.getOrigin(), m = to.getOrigin() - from.getOrigin();
      const btVector3 up(0, me.halfSegment, 0);
      // Squared, to compare with a squared distance, and slightly widened so that a capsule just
      // resting on the field counts as touching.
      const btScalar touching = (me.radius + btScalar(1e-3)) * (me.radius + btScalar(1e-3));
      btVector3 cell[2][3];
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
          field.cellTriangles(i, j, cell);
          for (int t = 0; t < 2; ++t) {
            // Tested in world space, so the normals and points found need no turning back.
            btVector3 tri[3] = {toWorld(cell[t][0]), toWorld(cell[t][1]), toWorld(cell[t][2])};
            btVector3 tmin = tri[0], tmax = tri[0];
            tmin.setMin(tri[1]), tmin.setMin(tri[2]), tmax.setMax(tri[1]), tmax.setMax(tri[2]);
            if (!TestAabbAgainstAabb2(min, max, tmin, tmax)) continue;
            // Two triangles per cell, row after row: with 5 columns of points, cell i = 1, j = 2,
            // t = 1 is (2 * 4 + 1) * 2 + 1 = 19. colliderOf receives this index.
            int index = (j * (field.columns() - 1) + i) * 2 + t;
            if (segmentTriangleDistance2(c - up, c + up, tri) < touching) {
              btTriangleShape triangle(tri[0], tri[1], tri[2]);
              triangle.setMargin(field.getMargin());
              btVoronoiSimplexSolver simplex;
              btGjkEpaPenetrationDepthSolver penetration;
              btContinuousConvexCollision caster(cast, &triangle, &simplex, &penetration);
              btConvexCast::CastResult r;
              r.m_fraction = 1;
              r.m_allowedPenetration = 0;
              // The triangle's corners are already in world space, so it is cast with an identity
              // transform at both ends.
              const btTransform& same = btTransform::getIdentity();
              // The length check keeps a degenerate normal from being normalized.
              if (caster.calcTimeOfImpact(from, to, same, same, r) && r.m_normal.length2() > btScalar(0.0001))
                cb->consider(o, index, r.m_normal.normalized(), r.m_hitPoint, r.m_fraction);
              continue;
            }
            btScalar fraction;
            btVector3 n, p;
            if (sweepUprightCapsule(c, me.halfSegment, me.radius, m, tri, fraction, n, p)) cb->consider(o, index, n, p, fraction);
          }
        }
    }
  } near;
  near.cast = static_cast<const btConvexShape*>(shape_.get());
  near.self = object_.get();
  near.from = toBt(from, {});
  near.to = toBt(to, {});
  near.cb = &cb;
  // Reads near.from, so it must follow that assignment; it also fills near.me, which the closed
  // forms start from.
  near.upright = uprightCapsule(*shape_, near.from, near.me);
  near.motion = delta;
  btVector3 min2, max2;
  near.cast->getAabb(near.from, near.min, near.max);
  near.cast->getAabb(near.to, min2, max2);
  // The capsule moves straight and does not turn, so the union of its first and last boxes covers
  // the whole path.
  near.min.setMin(min2);
  near.max.setMax(max2);
  world_->bulletWorld().getBroadphase()->aabbTest(near.min, near.max, near);
  return out;
}

// Pushes the capsule out of what it overlaps, changing centre in place, and returns whether it
// moved. Each of up to four passes undoes only the deepest contact and tests again, because one
// push may solve several overlaps or cause a new one. The Bullet object is left at the last tested
// pose; Move poses it again when it is done.
bool CharacterController::recover(Vector3& centre) {
  btCollisionObject* o = object_.get();
  if (!o) return false;
  bool moved = false;
  for (int iter = 0; iter < 4; ++iter) {
    o->setWorldTransform(toBt(centre, {}));
    struct Callback : btCollisionWorld::ContactResultCallback {
      const btCollisionObject* self;
      const Transform* root;
      btVector3 push{0, 0, 0};
      btScalar deepest = 0;
      bool needsCollision(btBroadphaseProxy* p) const override {
        auto* other = static_cast<const btCollisionObject*>(p->m_clientObject);
        return other != self && other->getUserIndex() == kTag && other->hasContactResponse();
      }
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                               const btCollisionObjectWrapper* b, int, int indexB) override {
        btScalar d = cp.getDistance();
        bool selfIsA = a->getCollisionObject() == self;
        Collider* other = selfIsA ? PhysicsWorld::colliderOf(b->getCollisionObject(), indexB)
                                  : PhysicsWorld::colliderOf(a->getCollisionObject(), indexA);
        if (!other || other->transform()->isChildOf(root)) return 0;
        // Negative distances are penetration. Starting from 0 leaves out contacts that merely
        // touch.
        if (d < deepest) {
          deepest = d;
          // The contact normal points from B towards A, so the push follows it when the controller
          // is A and opposes it when it is B. For d = -0.1 that is 0.1 along or against the
          // normal.
          push = cp.m_normalWorldOnB * (selfIsA ? -d : d);
        }
        return 0;
      }
    } cb;
    cb.self = o;
    cb.root = transform();
    world_->inQuery_ = true;
    world_->bulletWorld().contactTest(o, cb);
    world_->inQuery_ = false;
    if (cb.deepest > -1e-4f) break;
    Vector3 push = toSx(cb.push);
    // The extra gap leaves the capsule clear of the surface, so the next sweep does not start in
    // contact.
    centre += push + push.normalized() * gap();
    moved = true;
  }
  return moved;
}

// Expects a unit normal. At a limit of 45 degrees n.y must reach about 0.707; the slack keeps a
// flat floor walkable at a limit of 0 despite rounding.
bool CharacterController::walkable(Vector3 n) const { return n.y >= std::cos(slopeLimit * Mathf::Deg2Rad) - 1e-4f; }

// A walkable contact normal is enough by itself. maxTop matters only for the second chance, where
// a ray looks at the surface behind an edge.
bool CharacterController::standable(const Sweep& s, Vector3 centre, float maxTop) const {
  if (!s.hit) return false;
  if (walkable(s.normal)) return true;
  // A rounded bottom meets edges at slants: look at the surface just past the contact.
  Vector3 toward{s.point.x - centre.x, 0, s.point.z - centre.z};
  // Steps slightly past the contact, away from the capsule's axis, so the ray lands on top of the
  // ledge and not on its corner.
  Vector3 at = s.point + toward.normalized() * 0.02f;
  struct Ray : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self = nullptr;
    using ClosestRayResultCallback::ClosestRayResultCallback;
    bool needsCollision(btBroadphaseProxy* p) const override {
      auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      return o != self && o->getUserIndex() == kTag && o->hasContactResponse();
    }
  } ray(toBt(at + Vector3{0, 0.05f, 0}), toBt(at - Vector3{0, 0.05f, 0}));
  ray.self = object_.get();
  world_->bulletWorld().rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
  // A flat top above maxTop is refused here; otherwise the capsule's round bottom could settle on
  // ledges higher than a step.
  return ray.hasHit() && float(ray.m_hitPointWorld.y()) <= maxTop && walkable(toSx(ray.m_hitNormalWorld).normalized());
}

// Collide and slide. Horizontal passes treat anything steeper than slopeLimit as a wall (no
// climbing it) and follow walkable slopes up; vertical passes stop on ground it can stand on
// and slide down steep ground. Every sweep looks a gap further than it goes, so the capsule
// stops short of what it meets.
Vector3 CharacterController::slide(Vector3 pos, Vector3 motion, MoveState& st, bool horizontal) {
  float g = gap();
  Vector3 wanted = motion.normalized();
  Vector3 remaining = motion;
  // Each pass handles one surface. Whatever motion is left after five is dropped, which bounds the
  // cost in tight corners.
  for (int iter = 0; iter < 5; ++iter) {
    float len = remaining.magnitude();
    if (len < 1e-5f) break;
    Vector3 dir = remaining / len;
    Sweep s = sweep(pos, pos + dir * (len + g));
    if (!s.hit) {
      pos += remaining;
      st.travelled += len;
      break;
    }
    float reach = s.fraction * (len + g);
    // A hit right at the start means the capsule was already in contact. Move turns this into a
    // recover for the next call.
    if (reach < 1e-4f) st.stuck = true;
    // With len 1, a gap of 0.01 and a hit at fraction 0.5, reach is 0.505, the capsule goes 0.495
    // and 0.505 remains to slide with.
    float travel = Mathf::Clamp(reach - g, 0.0f, len);
    pos += dir * travel;
    st.travelled += travel;
    st.record(s);
    remaining = dir * (len - travel);
    Vector3 n = s.normal;
    // Horizontal passes judge the contact normal alone, so a low edge still counts as a wall and
    // can set off the step attempt in Move.
    if (horizontal ? walkable(n) : standable(s, pos, st.maxTop)) {
      st.flags |= CollisionFlags::Below;
      if (!horizontal && remaining.y <= 0) break;  // landed
      // Turns the rest of the motion along the slope: (1, 0, 0) against the normal (-0.6, 0.8, 0)
      // becomes (0.64, 0.48, 0), which climbs.
      remaining -= n * Vector3::Dot(remaining, n);
    } else {
      // A wall leaning over only slightly, with n.y at -0.1 say, still reports Sides.
      st.flags |= n.y <= -0.2f ? CollisionFlags::Above : CollisionFlags::Sides;
      Vector3 nh{n.x, 0, n.z};
      if (horizontal && nh.sqrMagnitude() > 1e-8f) {
        st.blocked = true;
        // Another character standing taller than a step is never one: a crowd costs no tries.
        st.mayStep = st.mayStep || !s.collider->controller_ || s.collider->bounds().max.y <= st.maxTop;
        // The flattened normal takes out only the horizontal push into the surface. With the full
        // normal a steep slope would turn walking into climbing.
        nh = nh.normalized();
        remaining -= nh * Vector3::Dot(remaining, nh);
      } else {
        // The full normal is what makes a fall slide off steep ground: (0, -1, 0) on the normal
        // (0.8, 0.6, 0) continues as (0.48, -0.64, 0).
        remaining -= n * Vector3::Dot(remaining, n);
      }
    }
    if (horizontal && Vector3::Dot(remaining, wanted) <= 1e-5f) break;  // would turn back in a corner
  }
  return pos;
}

Vector3 CharacterController::moveVertical(Vector3 pos, float dy, float snap, MoveState& st) {
  if (dy <= 0 && snap > 0) {
    // Keep to the ground walking down slopes and steps: land on standable ground within reach.
    float reach = -dy + snap, g = gap();
    // Looks down by the fall plus the snap in one cast. If nothing standable is found, no snap
    // happens and the plain fall below runs instead.
    Sweep s = sweep(pos, pos - Vector3{0, reach + g, 0});
    if (standable(s, pos, st.maxTop)) {
      float travel = Mathf::Clamp(s.fraction * (reach + g) - g, 0.0f, reach);
      pos.y -= travel;
      // The snap is not motion that was asked for: for a drop of 0.35 with dy = -0.1, only 0.1
      // counts as travelled.
      st.travelled += std::min(travel, -dy);
      st.record(s);
      st.flags |= CollisionFlags::Below;
      return pos;
    }
  }
  if (std::fabs(dy) < 1e-7f) return pos;
  return slide(pos, {0, dy, 0}, st, false);
}

CollisionFlags CharacterController::Move(Vector3 motion) {
  if (!world_ || !isActiveAndEnabled() || !object_) return CollisionFlags::None;
  if (!motion.isFinite()) {
    engine().log().error("CharacterController: refused a non-finite motion", gameObject()->logPath());
    return flags_;
  }
  // Too small a move keeps the flags of the last real one but clears velocity and hits. The test
  // is strict, so with minMoveDistance 0 even a zero motion runs in full, ground probe included.
  if (motion.sqrMagnitude() < minMoveDistance * minMoveDistance) {
    velocity_ = {};
    lastHitCount_ = 0;
    return flags_;
  }
  world_->sync(false);
  Transform* t = transform();
  // From here on positions are those of the capsule's centre; the offset is taken off again when
  // the transform is written.
  Vector3 offset = offsetTurn(t->rotation()) * shapeOffset(scale_);
  Vector3 start = t->position() + offset;
  Vector3 c = start;
  // start stays at the position before the recovery, so the push out is written to the transform
  // and counted in velocity_.
  if (needsRecover_) {
    recover(c);
    needsRecover_ = false;
  }
  // Read before this move replaces flags_.
  bool wasGrounded = isGrounded();
  float g = gap();
  MoveState st;
  // Measured once from the feet at the start, so rising during the move does not let the
  // controller reach higher steps. With feet at 0, stepOffset 0.3 and gap 0.01 the limit is 0.31.
  st.maxTop = c.y - scaledHalfHeight() + stepOffset + g;
  Vector3 horiz{motion.x, 0, motion.z};
  bool walked = horiz.sqrMagnitude() > 1e-12f;
  if (walked) {
    MoveState plain = st;
    Vector3 a = slide(c, horiz, plain, true);
    if (plain.mayStep && stepOffset > 0 && (wasGrounded || motion.y <= 0)) {
      // Step up: rise, walk, come down; kept only if it got further and landed on something to
      // stand on.
      MoveState stepped = st;
      Vector3 b = c;
      Sweep up = sweep(b, b + Vector3{0, stepOffset + g, 0});
      // A low ceiling cuts the rise short, again leaving the gap.
      float rise = up.hit ? Mathf::Clamp(up.fraction * (stepOffset + g) - g, 0.0f, stepOffset) : stepOffset;
      b.y += rise;
      b = slide(b, horiz, stepped, true);
      // Slightly more than the rise, so that the gaps kept on the way do not leave the ground just
      // out of reach.
      float fall = rise + 2 * g;
      Sweep down = sweep(b, b - Vector3{0, fall + g, 0});
      Vector3 dir = horiz.normalized();
      // Progress is measured along the wanted direction only; sideways sliding does not make the
      // step worthwhile. The margin rejects gains that are mere rounding.
      bool further = Vector3::Dot(b - c, dir) > Vector3::Dot(a - c, dir) + 1e-3f;
      if (further && standable(down, b, st.maxTop)) {
        b.y -= Mathf::Clamp(down.fraction * (fall + g) - g, 0.0f, fall);
        stepped.record(down);
        stepped.flags |= CollisionFlags::Below;
        // If either attempt got away from the start, no recovery is needed.
        stepped.stuck = plain.stuck && stepped.stuck;
        c = b;
        st = stepped;
      } else {
        c = a;
        st = plain;
      }
    } else {
      c = a;
      st = plain;
    }
  }
  // Snapping needs ground before the move, a horizontal part and no upward motion, so a jump is
  // not pulled back down and a standing controller is not dragged.
  float snap = wasGrounded && walked && motion.y <= 0 ? stepOffset : 0.0f;
  c = moveVertical(c, motion.y, snap, st);
  if (!has(st.flags, CollisionFlags::Below) && motion.y <= 0) {
    // Resting within half the skin of ground counts as standing on it.
    float reach = skinWidth * 0.5f;
    Sweep s = sweep(c, c - Vector3{0, reach + g, 0});
    if (standable(s, c, st.maxTop)) {
      c.y -= Mathf::Clamp(s.fraction * (reach + g) - g, 0.0f, reach);
      st.record(s);
      st.flags |= CollisionFlags::Below;
    }
  }

  // The transform is left alone when nothing moved. version_ is read after the write, so it
  // matches the position set here.
  if (!(c == start)) {
    t->setPosition(c - offset);
    version_ = t->worldVersion();
  }
  world_->poseStandalone(this, false);
  float dt = engine().time().deltaTime();
  // Taken from the distance really covered, so walking straight into a wall gives zero, as does a
  // stopped clock.
  velocity_ = dt > 0 ? (c - start) / dt : Vector3{};
  flags_ = st.flags;
  if (st.stuck) needsRecover_ = true;
  Vector3 dir = motion.normalized();
  lastHitCount_ = 0;
  for (int i = 0; i < st.hitCount; ++i) {
    const MoveState::Hit& h = st.hits[i];
    Collider* other = h.collider;
    lastHits_[size_t(lastHitCount_++)] = {this, other, other->gameObject(), other->transform(), other->attachedRigidbody(),
                                           h.point, h.normal, dir, h.moveLength};
    // The queued report names both colliders by id and serial, so unlike lastHits_ the queue entry
    // holds no pointers to them.
    world_->queueHit({id(), h.collider->id(), serial_, h.collider->serial_, h.point, h.normal, dir, h.moveLength});
  }
  return flags_;
}

// speed is in units per second and its y is ignored, since falling is tracked in fallSpeed_.
// Returns whether the controller stands on ground after the move.
bool CharacterController::SimpleMove(Vector3 speed) {
  if (!world_ || !isActiveAndEnabled()) return false;
  if (!speed.isFinite()) {
    engine().log().error("CharacterController: refused a non-finite speed", gameObject()->logPath());
    return isGrounded();
  }
  float dt = engine().time().deltaTime();
  if (isGrounded()) fallSpeed_ = 0;
  // Gravity is added on the ground too, so each move presses down a little and can find the floor:
  // -9.81 over 0.02 s gives -0.1962, a drop of about 0.004.
  fallSpeed_ += world_->gravity().y * dt;
  Move({speed.x * dt, fallSpeed_ * dt, speed.z * dt});
  // Clears the speed on landing, so it does not carry into the next fall.
  if (isGrounded()) fallSpeed_ = 0;
  return isGrounded();
}

SX_COMPONENT(CharacterController);

}  // namespace sx
