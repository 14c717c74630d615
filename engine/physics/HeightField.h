#pragma once
// Inside the physics layer only: Bullet's height field with what the engine's own contact and
// sweep code needs of it, and that code. Bullet meets a height field one triangle at a time
// through its general convex algorithms (GJK per triangle), which a crowd of characters and a
// shower of fragments on the ground make the bulk of a frame; these do the same work in
// closed form:
//   - boxes (fragments, crates) touch the field at their corners;
//   - an upright capsule (a character) swept through it meets each triangle exactly, and only
//     the triangles it already touches go through Bullet's own cast.
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace sx::phys {

class HeightField final : public btHeightfieldTerrainShape {
public:
  HeightField(int columns, int rows, const float* heights, float minHeight, float maxHeight)
      : btHeightfieldTerrainShape(columns, rows, heights, minHeight, maxHeight, 1, false) {}
  int columns() const { return m_heightStickWidth; }
  int rows() const { return m_heightStickLength; }
  // The surface under a local point (the shape's own space): its height there and the unit
  // normal of its triangle; false outside the field.
  bool surface(const btVector3& local, btScalar& height, btVector3& normal) const;
  // The two triangles of cell (i, j) in local space, split as the collider's own are.
  void cellTriangles(int i, int j, btVector3 (&tri)[2][3]) const;
  // The cells a local box covers, clamped to the field; false when it covers none.
  bool cellsUnder(const btVector3& min, const btVector3& max, int& i0, int& j0, int& i1, int& j1) const;
};

// The first contact of an upright capsule (centre c, cap centres c +- (0, halfSegment, 0),
// radius r) moved by `motion` with a triangle it does not touch at the start: fraction of the
// motion, the normal from the triangle toward the capsule and the point on the triangle.
bool sweepUprightCapsule(const btVector3& c, btScalar halfSegment, btScalar r, const btVector3& motion,
                         const btVector3 (&tri)[3], btScalar& fraction, btVector3& normal, btVector3& point);
// Squared distance between the segment a-b and a triangle.
btScalar segmentTriangleDistance2(const btVector3& a, const btVector3& b, const btVector3 (&tri)[3]);

// Box against height field contacts for a dispatcher, in place of Bullet's per-triangle ones,
// for as long as it lives (it must outlive the world's collision algorithms).
class FieldContacts {
public:
  explicit FieldContacts(btCollisionDispatcher& dispatcher);
  ~FieldContacts();
  FieldContacts(const FieldContacts&) = delete;
  FieldContacts& operator=(const FieldContacts&) = delete;

private:
  struct Create;
  Create* straight_;
  Create* swapped_;
};

}  // namespace sx::phys
