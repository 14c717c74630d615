/*
 * Supplies the collision geometry for a terrain height field: height lookups, distance and sweep
 * tests for upright capsules, and box contacts for Bullet. The field methods turn local positions
 * into grid cells and split each cell into two triangles. The capsule tests work on one triangle
 * at a time, handed in by the caller, and build on the small closest-point and ray helpers. For
 * boxes, FieldContacts registers a factory with the dispatcher in both shape orders; it creates a
 * BoxOnField, which asks the field for the surface at each corner of the box. Fields of another
 * type go to Bullet's own algorithm.
 */
#include "engine/physics/HeightField.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>
#include <cmath>

namespace sx::phys {

// ---- the field --------------------------------------------------------------------------------

void HeightField::cellTriangles(int i, int j, btVector3 (&tri)[2][3]) const {
  // Bullet's default split: from the cell's (i + 1, j) corner to its (i, j + 1) corner.
  btVector3 a, b, c, d;
  // Reads one vertex past i and j, so the cell must satisfy i < m_width and j < m_length; both
  // count cells, not vertices.
  getVertex(i, j, a);
  getVertex(i + 1, j, b);
  getVertex(i, j + 1, c);
  getVertex(i + 1, j + 1, d);
  // Both triangles share the edge b-c and are wound to face up when the scales are positive.
  tri[0][0] = a, tri[0][1] = c, tri[0][2] = b;
  tri[1][0] = b, tri[1][1] = c, tri[1][2] = d;
}

// Turns a local box into an inclusive range of cells; y plays no part. With 10 cells at scale 2, x
// from -3 to 1 becomes 3.5 to 5.5 in grid units, so cells 3 to 5.
bool HeightField::cellsUnder(const btVector3& min, const btVector3& max, int& i0, int& j0, int& i1, int& j1) const {
  btScalar x0 = min.x() / m_localScaling.x() + m_width * btScalar(0.5), x1 = max.x() / m_localScaling.x() + m_width * btScalar(0.5);
  btScalar z0 = min.z() / m_localScaling.z() + m_length * btScalar(0.5), z1 = max.z() / m_localScaling.z() + m_length * btScalar(0.5);
  // A negative scale reverses the order of the ends.
  if (x0 > x1) std::swap(x0, x1);
  if (z0 > z1) std::swap(z0, z1);
  if (!(x1 >= 0 && z1 >= 0 && x0 <= m_width && z0 <= m_length)) return false;
  i0 = std::max(0, int(std::floor(x0)));
  j0 = std::max(0, int(std::floor(z0)));
  i1 = std::min(int(m_width) - 1, int(std::floor(x1)));
  j1 = std::min(int(m_length) - 1, int(std::floor(z1)));
  // Fails for a box that merely touches the far edge: x0 = 10 of 10 cells gives i0 = 10 but i1 =
  // 9. The outputs have been written by then, so they mean nothing after false.
  return i0 <= i1 && j0 <= j1;
}

bool HeightField::surface(const btVector3& local, btScalar& height, btVector3& normal) const {
  btScalar gx = local.x() / m_localScaling.x() + m_width * btScalar(0.5);
  btScalar gz = local.z() / m_localScaling.z() + m_length * btScalar(0.5);
  if (!(gx >= 0 && gz >= 0 && gx <= m_width && gz <= m_length)) return false;
  // A point exactly on the far edge belongs to the last cell, since there is none beyond it.
  int i = std::min(int(gx), int(m_width) - 1), j = std::min(int(gz), int(m_length) - 1);
  btVector3 tri[2][3];
  cellTriangles(i, j, tri);
  // The diagonal is where the two fractions add up to 1: (3.2, 4.5) gives 0.7 and the first
  // triangle, (3.8, 4.5) gives 1.3 and the second. This must match the split in cellTriangles.
  const btVector3* t = tri[(gx - btScalar(i)) + (gz - btScalar(j)) <= 1 ? 0 : 1];
  btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
  if (n.y() < 0) n = -n;
  btScalar len = n.length();
  if (!(len > SIMD_EPSILON)) return false;
  normal = n / len;
  // Solves the triangle's plane for y. With normal (-0.6, 0.8, 0), a point one unit along x from
  // t[0] lies 0.75 higher.
  height = t[0].y() - (normal.x() * (local.x() - t[0].x()) + normal.z() * (local.z() - t[0].z())) / normal.y();
  return true;
}

// ---- geometry ---------------------------------------------------------------------------------

namespace {

// Rules out the corners and edges one after another, and what remains is the inside. For a = (0,
// 0, 0), b = (1, 0, 0), c = (0, 0, 1) and p = (0.5, 2, -1), vc is -1, so p is beyond edge ab and
// the answer is (0.5, 0, 0).
btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  btVector3 ab = b - a, ac = c - a, ap = p - a;
  btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  btVector3 bp = p - b;
  btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  // vc, vb and va are the unscaled weights of c, b and a; one that is not positive puts the point
  // on or beyond the opposite edge.
  btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  btVector3 cp = p - c;
  btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  btScalar denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Finds the closest points as fractions s and t of the two segments. Segments shorter than a
// millionth are treated as points, which keeps the divisions by a and e sound.
btScalar segmentSegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
  btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
  btScalar s = 0, t = 0;
  const btScalar eps = btScalar(1e-12);
  if (a <= eps && e <= eps) return r.length2();
  if (a <= eps) {
    t = btClamped(f / e, btScalar(0), btScalar(1));
  } else {
    btScalar c = d1.dot(r);
    if (e <= eps) {
      s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else {
      btScalar b = d1.dot(d2), denom = a * e - b * b;
      // Parallel segments have no single closest pair, so s starts at 0 and t follows from it.
      s = denom != 0 ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (b * s + f) / e;
      // Once t is held at an end, the best s for that end differs from the one found before, so it
      // is worked out again.
      if (t < 0) t = 0, s = btClamped(-c / a, btScalar(0), btScalar(1));
      else if (t > 1) t = 1, s = btClamped((b - c) / a, btScalar(0), btScalar(1));
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Entry of the ray c + t m into a sphere of radius r about v.
bool raySphere(const btVector3& c, const btVector3& m, const btVector3& v, btScalar r, btScalar& t) {
  btVector3 w = c - v;
  btScalar b = w.dot(m), cc = w.length2() - r * r, a = m.length2();
  // A start inside the sphere or a movement away from it is no entry. Getting past this with b
  // below zero also means m is not zero, so the division by a is sound.
  if (cc <= 0 || b >= 0) return false;
  btScalar disc = b * b - a * cc;
  if (disc < 0) return false;
  // The earlier root, as a fraction of m. From 3 units away toward radius 1 with a movement of 4:
  // b = -12, cc = 8, a = 16, so t = 0.5. It can exceed 1; the caller checks that.
  t = (-b - std::sqrt(disc)) / a;
  return true;
}

// Entry into the side of a cylinder of radius r round the segment p-q (its ends are spheres).
bool rayCylinder(const btVector3& c, const btVector3& m, const btVector3& p, const btVector3& q, btScalar r, btScalar& t, btScalar& s) {
  // The terms are multiplied through by dd, the squared axis length, so that the axis need not be
  // normalized.
  btVector3 d = q - p, w = c - p;
  btScalar dd = d.dot(d), md = w.dot(d), nd = m.dot(d), nn = m.dot(m), mn = w.dot(m), mm = w.dot(w);
  btScalar a = dd * nn - nd * nd;
  if (a <= btScalar(1e-12) * dd * nn) return false;  // along the axis: the end spheres meet it
  btScalar k = mm - r * r;
  btScalar cc = dd * k - md * md;
  if (cc <= 0) return false;  // already within the infinite cylinder
  btScalar b = dd * mn - nd * md;
  btScalar disc = b * b - a * cc;
  if (b >= 0 || disc < 0) return false;
  t = (-b - std::sqrt(disc)) / a;
  s = (md + t * nd) / dd;
  // Beyond either end the side does not exist; there the spheres at the ends take over.
  return s >= 0 && s <= 1;
}

}  // namespace

// Squared distance, so compare it with a squared radius. The minimum lies at an end of the segment
// or between the segment and an edge, unless the segment pierces the triangle, which is tested
// last and gives 0.
btScalar segmentTriangleDistance2(const btVector3& a, const btVector3& b, const btVector3 (&tri)[3]) {
  btScalar best = (a - closestOnTriangle(a, tri[0], tri[1], tri[2])).length2();
  best = std::min(best, (b - closestOnTriangle(b, tri[0], tri[1], tri[2])).length2());
  for (int e = 0; e < 3; ++e) best = std::min(best, segmentSegmentDistance2(a, b, tri[e], tri[(e + 1) % 3]));
  // The segment through the triangle.
  btVector3 n = (tri[1] - tri[0]).cross(tri[2] - tri[0]);
  btScalar da = n.dot(a - tri[0]), db = n.dot(b - tri[0]);
  // The ends lie on different sides of the plane, so x is the crossing point. It is within the
  // triangle if its closest point there is x itself, give or take a millionth.
  if ((da < 0) != (db < 0) && da != db) {
    btVector3 x = a + (b - a) * (da / (da - db));
    if ((x - closestOnTriangle(x, tri[0], tri[1], tri[2])).length2() < btScalar(1e-12)) return 0;
  }
  return best;
}

// c is the capsule's centre, h the distance from it to a cap centre and m the whole movement.
// fraction is the part of m covered before contact, normal points from the triangle toward the
// capsule, and point lies on the triangle. The outputs stay untouched on false. A start already
// deep inside is not reported as a hit at 0.
bool sweepUprightCapsule(const btVector3& c, btScalar h, btScalar r, const btVector3& m, const btVector3 (&tri)[3],
                         btScalar& fraction, btVector3& normal, btVector3& point) {
  // The capsule's centre against the triangle swept along the capsule's segment (a prism) and
  // rounded by its radius: its faces moved out by r, its edges as cylinders, its corners as
  // spheres. The earliest entry into any of them is the first contact.
  const btVector3 up(0, h, 0);
  btVector3 top[3], bottom[3];
  for (int k = 0; k < 3; ++k) top[k] = tri[k] + up, bottom[k] = tri[k] - up;
  btVector3 centroid = (tri[0] + tri[1] + tri[2]) / 3;
  // Any value above 1 stands for no hit, since a real one lies within 0 to 1.
  btScalar best = 2;
  btVector3 bestNormal, bestPoint;
  auto take = [&](btScalar t, const btVector3& n, const btVector3& onTriangle) {
    // Only an earlier hit replaces the best, so on a tie the faces, tested first, keep their flat
    // normal over edges and corners.
    if (t >= 0 && t <= 1 && t < best) best = t, bestNormal = n, bestPoint = onTriangle;
  };
  // Faces: the two triangles and the three walls swept by the edges.
  auto face = [&](const btVector3* poly, int count, const btVector3& shift) {
    btVector3 n = (poly[1] - poly[0]).cross(poly[2] - poly[0]);
    btScalar len = n.length();
    if (!(len > btScalar(1e-9))) return;
    n /= len;
    if (n.dot(centroid - poly[0]) > 0) n = -n;  // outward
    btScalar approach = n.dot(m);
    if (approach >= 0) return;
    // The moment the centre is r away from the face's plane. For level ground at y = 0 with h =
    // 0.5, r = 0.5, the centre at y = 3 and m = (0, -4, 0): t = (0.5 + 0.5 - 3) / -4 = 0.5,
    // leaving the centre at y = 1.
    btScalar t = (n.dot(poly[0]) + r - n.dot(c)) / approach;
    if (t < 0 || t > best) return;
    btVector3 q = c + m * t - n * r;  // on the face
    for (int k = 0; k < count; ++k) {
      const btVector3 &p0 = poly[k], &p1 = poly[(k + 1) % count];
      // q must be on the inner side of each edge. Multiplying by the polygon's own winding makes
      // the test work whichever way n was turned.
      if ((p1 - p0).cross(q - p0).dot(n) * ((poly[1] - poly[0]).cross(poly[2] - poly[0]).dot(n)) < 0) return;
    }
    // Removing the shift brings the contact from the raised or lowered copy back onto the triangle
    // itself.
    take(t, n, q - shift);
  };
  face(top, 3, up);
  face(bottom, 3, -up);
  for (int e = 0; e < 3; ++e) {
    int f = (e + 1) % 3;
    btVector3 wall[4] = {top[e], top[f], bottom[f], bottom[e]};
    btVector3 n = (wall[1] - wall[0]).cross(wall[2] - wall[0]);
    btScalar len = n.length();
    // An edge that runs straight up sweeps no area, so it has no wall; the rounded edges below
    // cover it.
    if (!(len > btScalar(1e-9))) continue;
    n /= len;
    if (n.dot(centroid - wall[0]) > 0) n = -n;
    btScalar approach = n.dot(m);
    if (approach >= 0) continue;
    btScalar t = (n.dot(wall[0]) + r - n.dot(c)) / approach;
    if (t < 0 || t > best) continue;
    btVector3 q = c + m * t - n * r;
    bool inside = true;
    btScalar winding = (wall[1] - wall[0]).cross(wall[2] - wall[0]).dot(n);
    for (int k = 0; k < 4 && inside; ++k) inside = (wall[(k + 1) % 4] - wall[k]).cross(q - wall[k]).dot(n) * winding >= 0;
    if (!inside) continue;
    // On the triangle, the point of the edge the wall was swept from.
    btVector3 edge = tri[f] - tri[e];
    btScalar along = edge.length2() > 0 ? btClamped((q - tri[e]).dot(edge) / edge.length2(), btScalar(0), btScalar(1)) : 0;
    take(t, n, tri[e] + edge * along);
  }
  // Edges: the triangle's edges at the top and the bottom of the segment, and the upright ones.
  btScalar t, s;
  for (int e = 0; e < 3; ++e) {
    int f = (e + 1) % 3;
    if (rayCylinder(c, m, top[e], top[f], r, t, s) && t < best) {
      btVector3 axis = top[e] + (top[f] - top[e]) * s;
      // At contact the centre is exactly r from the axis, so dividing by r gives a unit normal.
      take(t, (c + m * t - axis) / r, axis - up);
    }
    if (rayCylinder(c, m, bottom[e], bottom[f], r, t, s) && t < best) {
      btVector3 axis = bottom[e] + (bottom[f] - bottom[e]) * s;
      take(t, (c + m * t - axis) / r, axis + up);
    }
    // These upright axes belong to the triangle's corners, so the contact is the corner itself
    // wherever along the axis the hit falls. With h = 0 the corner spheres are enough.
    if (h > 0 && rayCylinder(c, m, bottom[e], top[e], r, t, s) && t < best) {
      btVector3 axis = bottom[e] + (top[e] - bottom[e]) * s;
      take(t, (c + m * t - axis) / r, tri[e]);
    }
  }
  for (int k = 0; k < 3; ++k) {
    if (raySphere(c, m, top[k], r, t) && t < best) take(t, (c + m * t - top[k]) / r, tri[k]);
    if (raySphere(c, m, bottom[k], r, t) && t < best) take(t, (c + m * t - bottom[k]) / r, tri[k]);
  }
  if (best > 1) return false;
  fraction = best;
  normal = bestNormal.normalized();
  point = bestPoint;
  return true;
}

// ---- boxes on the field -------------------------------------------------------------------------

namespace {

// Makes contacts by measuring each of the box's eight corners against the field's surface at the
// same x and z. It holds one manifold from construction to destruction, so contacts persist
// between steps.
class BoxOnField final : public btActivatingCollisionAlgorithm {
public:
  BoxOnField(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
             bool swapped)
      : btActivatingCollisionAlgorithm(ci, a, b), swapped_(swapped) {
    manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
  }
  ~BoxOnField() override {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, const btDispatcherInfo&,
                        btManifoldResult* result) override {
    const btCollisionObjectWrapper* boxW = swapped_ ? b : a;
    const btCollisionObjectWrapper* fieldW = swapped_ ? a : b;
    // Has to come before addContactPoint, which stores its points in this manifold.
    result->setPersistentManifold(manifold_);
    const auto* box = static_cast<const btBoxShape*>(boxW->getCollisionShape());
    const auto* field = static_cast<const HeightField*>(fieldW->getCollisionShape());
    const btTransform& fieldToWorld = fieldW->getWorldTransform();
    const btTransform& boxToWorld = boxW->getWorldTransform();
    btTransform boxToField = fieldToWorld.inverseTimes(boxToWorld);
    btVector3 half = box->getHalfExtentsWithMargin();
    btScalar threshold = manifold_->getContactBreakingThreshold();
    for (int k = 0; k < 8; ++k) {
      btVector3 corner(k & 1 ? half.x() : -half.x(), k & 2 ? half.y() : -half.y(), k & 4 ? half.z() : -half.z());
      btVector3 local = boxToField(corner);
      btScalar height;
      btVector3 n;
      if (!field->surface(local, height, n)) continue;
      // The vertical gap times n.y is the distance to the slope's plane: a corner 0.1 below a
      // surface with n.y = 0.5 is 0.05 deep. Corners slightly above the surface, up to the
      // threshold, still give a contact.
      btScalar depth = (local.y() - height) * n.y();  // along the normal; below zero is inside
      if (depth > threshold) continue;
      btVector3 normal = fieldToWorld.getBasis() * n;
      btVector3 at = boxToWorld(corner);
      // Bullet's convention: the normal on the second object, toward the first; the point on the second.
      if (!swapped_) result->addContactPoint(normal, at - normal * depth, depth);
      else result->addContactPoint(-normal, at, depth);
    }
    // Updates the points kept from earlier steps and drops those that have moved apart.
    result->refreshContactPoints();
  }
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
    // The full step: this algorithm does not shorten the movement of fast boxes.
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_) manifolds.push_back(manifold_);
  }

private:
  btPersistentManifold* manifold_ = nullptr;
  bool swapped_;
};

}  // namespace

// Picks the algorithm when Bullet meets a new pair; m_swapped tells which of the two objects is
// the field.
struct FieldContacts::Create final : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;  // Bullet's own, for fields that are not ours
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                                                 const btCollisionObjectWrapper* b) override {
    const btCollisionShape* field = (m_swapped ? a : b)->getCollisionShape();
    if (!dynamic_cast<const HeightField*>(field)) return fallback->CreateCollisionAlgorithm(ci, a, b);
    // Bullet destroys algorithms and returns their memory to the dispatcher itself, so the memory
    // must come from there and not from plain new.
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxOnField));
    return new (mem) BoxOnField(ci, a, b, m_swapped);
  }
};

FieldContacts::FieldContacts(btCollisionDispatcher& dispatcher) : straight_(new Create), swapped_(new Create) {
  btCollisionConfiguration* config = dispatcher.getCollisionConfiguration();
  // Taken from the configuration for the same shape order, so a fallback algorithm gets its
  // objects the way round it expects.
  straight_->fallback = config->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE);
  swapped_->fallback = config->getCollisionAlgorithmCreateFunc(TERRAIN_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
  swapped_->m_swapped = true;
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE, straight_);
  dispatcher.registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, swapped_);
}

// The dispatcher keeps both raw pointers after this, so it must not be asked for a box and terrain
// pair any more.
FieldContacts::~FieldContacts() {
  delete straight_;
  delete swapped_;
}

}  // namespace sx::phys
