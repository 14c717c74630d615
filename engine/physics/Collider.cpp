/*
 * Turns collider components into Bullet collision shapes and tells when such a shape is out of
 * date. Each subclass builds its shape from its fields and the given scale in makeShape, and lists
 * the numbers behind it in shapeParams. takeParams stores those numbers with friction and
 * bounciness, and paramsChanged later compares the live fields with them. The validate functions
 * report bad fields to a LoadContext, while makeShape checks again because fields and scale can
 * change at run time, and returns null after logging. Enabling, disabling and destroying go
 * through PhysicsWorld, with world_ telling whether the collider is registered.
 */
#include "engine/physics/Collider.h"

#include <cstring>

#include "engine/core/Engine.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace sx {

using namespace phys;

namespace {

Vector3 absScale(Vector3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }
float maxOf(Vector3 v) { return std::max(v.x, std::max(v.y, v.z)); }
float minOf(Vector3 v) { return std::min(v.x, std::min(v.y, v.z)); }

// Keeps Bullet's collision margin well inside thin shapes.
void fitMargin(btConvexShape& s, float smallestHalfSize) {
  // A fifth of the smallest half size, held between 0.001 and 0.04: a half size of 0.05 gives
  // 0.01, and anything from 0.2 up gives 0.04.
  float m = std::min(0.04f, std::max(0.001f, smallestHalfSize * 0.2f));
  s.setMargin(m);
}

void requirePositive(float v, const char* field, LoadContext& ctx) {
  // Written as a negated test so that NaN, which fails every comparison, is refused too.
  if (!(v > 0)) {
    LoadContext::Scope s(ctx, field);
    ctx.failMessage("must be greater than zero");
  }
}

}  // namespace

// ---- Collider -------------------------------------------------------------------------------

Collider::Collider() = default;

// By now the subclass part is gone, so virtual calls such as makeShape must not be made on this
// object. A subclass whose shape points into its own members has to leave the world in its own
// destructor, before those members die.
Collider::~Collider() {
  if (world_) world_->removeCollider(this, true);
}

void Collider::describe(Describe<Collider>& d) {
  d.SX_FIELD(isTrigger).SX_FIELD(friction).SX_FIELD(bounciness);
}

void Collider::validate(const Collider& c, LoadContext& ctx) {
  if (!(c.friction >= 0)) {
    LoadContext::Scope s(ctx, "friction");
    ctx.failMessage("must not be negative");
  }
  if (!(c.bounciness >= 0 && c.bounciness <= 1)) {
    LoadContext::Scope s(ctx, "bounciness");
    ctx.failMessage("must be between 0 and 1");
  }
}

Quaternion Collider::offsetTurn(Quaternion q) const {
  if (!controller_) return q;
  return Quaternion::Euler(0, q.eulerAngles().y, 0);
}

void Collider::leaveWorldQuietly() {
  if (world_) world_->removeCollider(this, true);
}

void Collider::OnEnable() {
  PhysicsWorld& w = engine().physics();
  if (!world_) w.addCollider(this);
}

void Collider::OnDisable() {
  if (world_) world_->removeCollider(this, false);
}

// Walks from the collider's own object up to the root and takes the nearest body that is in the
// world. A body that is not in the world is passed over, so the collider can then belong to one
// further up.
Rigidbody* Collider::findBody() const {
  for (const Transform* t = transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject()->getComponent<Rigidbody>(); rb && rb->inWorld()) return rb;
  return nullptr;
}

// Compares raw bytes, so a NaN field equals itself and does not look like a change on each call. A
// controller counts as no trigger whatever isTrigger says, just as in takeParams; the two must
// agree.
bool Collider::paramsChanged() const {
  if (trigger_ != (isTrigger && !controller_)) return true;
  float p[kMaxParams + 2];
  int n = shapeParams(p);
  p[n++] = friction;
  p[n++] = bounciness;
  return n != paramCount_ || std::memcmp(p, params_, sizeof(float) * size_t(n)) != 0;
}

// Must write the same numbers in the same order as paramsChanged. Two of the kMaxParams places go
// to friction and bounciness, so a shape may list at most eight numbers; with more, the stored
// count is cut short and paramsChanged would report a change each time.
void Collider::takeParams() {
  trigger_ = isTrigger && !controller_;
  float p[kMaxParams + 2];
  int n = shapeParams(p);
  p[n++] = friction;
  p[n++] = bounciness;
  paramCount_ = std::min(n, kMaxParams);
  std::memcpy(params_, p, sizeof(float) * size_t(paramCount_));
}

// Uses the stored scale_, not the transform's present one, so that the offset matches the shape as
// built. A controller's capsule is measured upright, while its offset still turns with the
// heading.
Aabb Collider::bounds() const {
  if (!world_ || !shape_) return {};
  Transform* t = transform();
  Quaternion q = controller_ ? Quaternion{} : t->rotation();
  Vector3 c = t->position() + offsetTurn(t->rotation()) * shapeOffset(scale_);
  btVector3 mn, mx;
  shape_->getAabb(toBt(c, q), mn, mx);
  return {toSx(mn), toSx(mx)};
}

// ---- Box ------------------------------------------------------------------------------------

void BoxCollider::describe(Describe<BoxCollider>& d) {
  d.base<Collider>().SX_FIELD(center).SX_FIELD(size);
}

void BoxCollider::validate(const BoxCollider& c, LoadContext& ctx) {
  if (!(c.size.x > 0 && c.size.y > 0 && c.size.z > 0)) {
    LoadContext::Scope s(ctx, "size");
    ctx.failMessage("every side must be greater than zero");
  }
  Collider::validate(c, ctx);
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(Vector3 scale, bool) {
  // Bullet wants half sides: size (1, 2, 1) at scale (2, 1, -1) gives (1, 1, 0.5), the sign of the
  // scale being dropped. The isFinite test is needed besides minOf, since std::min can pass over a
  // NaN.
  Vector3 h = Vector3::Scale(size, absScale(scale)) * 0.5f;
  if (!(minOf(h) > 0) || !h.isFinite()) {
    engine().log().error("BoxCollider: size and scale must be greater than zero", gameObject()->logPath());
    return nullptr;
  }
  auto s = std::make_unique<btBoxShape>(toBt(h));
  fitMargin(*s, minOf(h));
  return s;
}

int BoxCollider::shapeParams(float* out) const {
  float v[] = {center.x, center.y, center.z, size.x, size.y, size.z};
  std::memcpy(out, v, sizeof v);
  return 6;
}

// ---- Sphere ---------------------------------------------------------------------------------

void SphereCollider::describe(Describe<SphereCollider>& d) {
  d.base<Collider>().SX_FIELD(center).SX_FIELD(radius);
}

void SphereCollider::validate(const SphereCollider& c, LoadContext& ctx) {
  requirePositive(c.radius, "radius", ctx);
  Collider::validate(c, ctx);
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(Vector3 scale, bool) {
  // A Bullet sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1, 3, 2)
  // becomes 1.5.
  float r = radius * maxOf(absScale(scale));
  if (!(r > 0) || !std::isfinite(r)) {
    engine().log().error("SphereCollider: radius and scale must be greater than zero", gameObject()->logPath());
    return nullptr;
  }
  return std::make_unique<btSphereShape>(r);
}

int SphereCollider::shapeParams(float* out) const {
  float v[] = {center.x, center.y, center.z, radius};
  std::memcpy(out, v, sizeof v);
  return 4;
}

// ---- Capsule --------------------------------------------------------------------------------

void CapsuleCollider::describe(Describe<CapsuleCollider>& d) {
  d.base<Collider>()
      .SX_FIELD(center)
      .SX_FIELD(radius)
      .SX_FIELD(height)
      .SX_FIELD(direction);
}

void CapsuleCollider::validate(const CapsuleCollider& c, LoadContext& ctx) {
  requirePositive(c.radius, "radius", ctx);
  requirePositive(c.height, "height", ctx);
  if (c.direction < 0 || c.direction > 2) {
    LoadContext::Scope s(ctx, "direction");
    ctx.failMessage("expected 0 (X), 1 (Y) or 2 (Z)");
  }
  Collider::validate(c, ctx);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(Vector3 scale, bool) {
  Vector3 s = absScale(scale);
  // A direction set at run time has not been through validate, so it is brought into range here.
  int axis = std::clamp(direction, 0, 2);
  float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
  float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  float r = radius * across, h = height * along;
  if (!(r > 0 && h > 0) || !std::isfinite(r + h)) {
    engine().log().error("CapsuleCollider: radius, height and scale must be greater than zero", gameObject()->logPath());
    return nullptr;
  }
  // Bullet's capsule height runs between the cap centres: height 2 with radius 0.5 leaves a
  // cylinder of 1. When the caps meet or overlap a sphere is used, and the radius wins: height 0.5
  // with radius 0.5 gives a ball 1 high.
  float cylinder = h - 2 * r;
  if (cylinder < 1e-4f) return std::make_unique<btSphereShape>(r);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
  return std::make_unique<btCapsuleShape>(r, cylinder);
}

int CapsuleCollider::shapeParams(float* out) const {
  float v[] = {center.x, center.y, center.z, radius, height, float(direction)};
  std::memcpy(out, v, sizeof v);
  return 6;
}

// ---- Mesh -----------------------------------------------------------------------------------

MeshCollider::MeshCollider() = default;

MeshCollider::~MeshCollider() {
  // Leave before the triangle data the shape points at goes.
  leaveWorldQuietly();
}

void MeshCollider::describe(Describe<MeshCollider>& d) {
  d.base<Collider>()
      .SX_FIELD(primitive)
      .SX_FIELD(vertices)
      .SX_FIELD(indices)
      .SX_FIELD(convex);
}

const std::vector<std::string>& MeshCollider::primitiveNames() {
  static const std::vector<std::string> names = {"Cube", "Plane", "Quad", "Sphere", "Cylinder"};
  return names;
}

// Both lists are cleared first, so an unknown name leaves them empty. Triangles are wound so that
// the cross product of their first two edges points outward, or the way the flat shapes face.
bool MeshCollider::primitiveMesh(const std::string& name, std::vector<Vector3>& v, std::vector<int>& t) {
  v.clear();
  t.clear();
  auto quad = [&](int a, int b, int c, int d) { t.insert(t.end(), {a, b, c, a, c, d}); };
  if (name == "Cube") {
    // The bits of i choose the sides: bit 0 is x, bit 1 is y, bit 2 is z, so corner 5 is (0.5,
    // -0.5, 0.5). The face lists below rely on this numbering.
    for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    quad(0, 2, 3, 1), quad(4, 5, 7, 6), quad(0, 1, 5, 4), quad(2, 6, 7, 3), quad(0, 4, 6, 2), quad(1, 3, 7, 5);
  } else if (name == "Plane") {  // 10 x 10 on XZ, facing up
    v = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    quad(0, 3, 2, 1);
  } else if (name == "Quad") {  // 1 x 1 on XY, facing -Z
    v = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    quad(0, 3, 2, 1);
  } else if (name == "Sphere") {  // radius 0.5
    const int rings = 8, segs = 16;
    for (int r = 0; r <= rings; ++r)
      for (int s = 0; s < segs; ++s) {
        float th = Mathf::PI * float(r) / rings, ph = 2 * Mathf::PI * float(s) / segs;
        v.push_back({0.5f * std::sin(th) * std::cos(ph), 0.5f * std::cos(th), 0.5f * std::sin(th) * std::sin(ph)});
      }
    // The modulo joins the last segment to the first without repeated seam vertices. Each pole is
    // a whole ring of vertices in one place, so one triangle of each quad touching a pole has
    // practically no area.
    for (int r = 0; r < rings; ++r)
      for (int s = 0; s < segs; ++s) {
        int a = r * segs + s, b = r * segs + (s + 1) % segs;
        quad(a, b, b + segs, a + segs);
      }
  } else if (name == "Cylinder") {  // radius 0.5, height 2
    const int segs = 16;
    for (int s = 0; s < segs; ++s) {
      float ph = 2 * Mathf::PI * float(s) / segs;
      v.push_back({0.5f * std::cos(ph), -1, 0.5f * std::sin(ph)});
      v.push_back({0.5f * std::cos(ph), 1, 0.5f * std::sin(ph)});
    }
    // The rim takes 32 vertices, bottom ones even and top ones odd, so the cap centres land at 32
    // and 33.
    int bottom = int(v.size()), top = bottom + 1;
    v.push_back({0, -1, 0});
    v.push_back({0, 1, 0});
    for (int s = 0; s < segs; ++s) {
      int a = 2 * s, b = 2 * ((s + 1) % segs);
      quad(a, a + 1, b + 1, b);
      t.insert(t.end(), {bottom, a, b, top, b + 1, a + 1});
    }
  } else {
    return false;
  }
  return true;
}

void MeshCollider::validate(const MeshCollider& c, LoadContext& ctx) {
  // A primitive takes precedence; vertices and indices are then neither checked here nor used by
  // makeShape.
  if (!c.primitive.empty()) {
    std::vector<Vector3> v;
    std::vector<int> t;
    if (!primitiveMesh(c.primitive, v, t)) {
      std::string all;
      for (auto& n : primitiveNames()) all += (all.empty() ? "" : ", ") + n;
      LoadContext::Scope s(ctx, "primitive");
      ctx.failMessage("unknown primitive \"" + c.primitive + "\", expected one of " + all);
    }
  } else {
    if (c.indices.empty() || c.indices.size() % 3 != 0) {
      LoadContext::Scope s(ctx, "indices");
      ctx.failMessage("expected a primitive, or vertices and three indices per triangle");
    }
    for (size_t i = 0; i < c.indices.size(); ++i)
      if (c.indices[i] < 0 || size_t(c.indices[i]) >= c.vertices.size()) {
        LoadContext::Scope s(ctx, "indices");
        LoadContext::Scope si(ctx, i);
        ctx.failMessage("no vertex " + std::to_string(c.indices[i]));
      }
  }
  Collider::validate(c, ctx);
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(Vector3 scale, bool needConvex) {
  std::vector<Vector3> pv;
  std::vector<int> pt;
  const std::vector<Vector3>* v = &vertices;
  const std::vector<int>* t = &indices;
  if (!primitive.empty()) {
    if (!primitiveMesh(primitive, pv, pt)) {
      engine().log().error("MeshCollider: unknown primitive \"" + primitive + "\"", gameObject()->logPath());
      return nullptr;
    }
    v = &pv;
    t = &pt;
  }
  // Counts the triangles whose indices all exist, by the same test that skips bad ones below. With
  // four vertices, indices 0, 1, 2, 0, 2, 9 leave one triangle; one or two indices left over at
  // the end are ignored.
  size_t triangles = 0;
  for (size_t i = 0; i + 2 < t->size(); i += 3) {
    bool ok = true;
    for (size_t k = 0; k < 3; ++k) ok &= (*t)[i + k] >= 0 && size_t((*t)[i + k]) < v->size();
    triangles += ok;
  }
  if (!triangles || !scale.isFinite()) {
    engine().log().warning("MeshCollider has no triangles", gameObject()->logPath());
    return nullptr;
  }
  // The scale is baked into the hull's points, and vertices that no triangle uses count too.
  // Adding points with false puts off the bounds update, so recalcLocalAabb must follow the loop.
  if (needConvex || convex) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (Vector3 p : *v) hull->addPoint(toBt(Vector3::Scale(p, scale)), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
  }
  // The tree is built without scale and kept, so a new scale costs just a new wrapper. The old
  // tree goes before the triangles it points at; any wrapper made from it must not be used
  // afterwards.
  if (!bvh_ || builtRevision_ != meshRevision_) {
    bvh_.reset();
    mesh_ = std::make_unique<btTriangleMesh>();
    for (size_t i = 0; i + 2 < t->size(); i += 3) {
      int a = (*t)[i], b = (*t)[i + 1], c = (*t)[i + 2];
      if (a < 0 || b < 0 || c < 0 || size_t(std::max(a, std::max(b, c))) >= v->size()) continue;
      mesh_->addTriangle(toBt((*v)[size_t(a)]), toBt((*v)[size_t(b)]), toBt((*v)[size_t(c)]), false);
    }
    bvh_ = std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), true);
    builtRevision_ = meshRevision_;
  }
  return std::make_unique<btScaledBvhTriangleMeshShape>(bvh_.get(), toBt(scale));
}

// Gives -1 for no primitive and -2 for an unknown one, so going from one to the other counts as a
// change. Vertices enter by number, not by position, so moving one goes unnoticed until
// refreshMesh raises the revision.
int MeshCollider::shapeParams(float* out) const {
  int prim = -1;
  auto& names = primitiveNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == primitive) prim = int(i);
  if (!primitive.empty() && prim < 0) prim = -2;
  float v[] = {float(prim), float(vertices.size()), float(indices.size()), convex ? 1.0f : 0.0f, float(meshRevision_)};
  std::memcpy(out, v, sizeof v);
  return 5;
}

SX_COMPONENT(BoxCollider);
SX_COMPONENT(SphereCollider);
SX_COMPONENT(CapsuleCollider);
SX_COMPONENT(MeshCollider);

}  // namespace sx
