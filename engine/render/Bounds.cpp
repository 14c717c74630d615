#include "engine/render/Bounds.h"

#include <cmath>

namespace sx {

Bounds Bounds::transformed(const Matrix4x4& m) const {
  if (empty()) return *this;
  // The new extents are the absolute matrix applied to the old ones.
  Vector3 c = m.multiplyPoint3x4(center());
  Vector3 e = extents();
  Vector3 ne{std::fabs(m(0, 0)) * e.x + std::fabs(m(0, 1)) * e.y + std::fabs(m(0, 2)) * e.z,
             std::fabs(m(1, 0)) * e.x + std::fabs(m(1, 1)) * e.y + std::fabs(m(1, 2)) * e.z,
             std::fabs(m(2, 0)) * e.x + std::fabs(m(2, 1)) * e.y + std::fabs(m(2, 2)) * e.z};
  Bounds b;
  b.min = c - ne;
  b.max = c + ne;
  return b;
}

Frustum Frustum::fromMatrix(const Matrix4x4& vp) {
  Frustum f;
  for (int i = 0; i < 4; ++i) {
    size_t k = size_t(i);
    f.planes[0][k] = vp(3, i) + vp(0, i);  // left
    f.planes[1][k] = vp(3, i) - vp(0, i);  // right
    f.planes[2][k] = vp(3, i) + vp(1, i);  // bottom
    f.planes[3][k] = vp(3, i) - vp(1, i);  // top
    f.planes[4][k] = vp(3, i) + vp(2, i);  // near
    f.planes[5][k] = vp(3, i) - vp(2, i);  // far
  }
  return f;
}

bool Frustum::intersects(const Bounds& b) const {
  if (b.empty()) return false;
  for (const auto& p : planes) {
    // The corner furthest along the plane's normal.
    float x = p[0] >= 0 ? b.max.x : b.min.x;
    float y = p[1] >= 0 ? b.max.y : b.min.y;
    float z = p[2] >= 0 ? b.max.z : b.min.z;
    if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
  }
  return true;
}

Matrix4x4 viewMatrix(Vector3 position, Quaternion rotation) {
  // Inverse of the rigid placement: rotate back, then mirror Z (the game looks along +Z,
  // OpenGL's eye along -Z).
  Matrix4x4 v = Matrix4x4::Rotate(rotation.inverse());
  Vector3 t = rotation.inverse() * (position * -1.0f);
  v(0, 3) = t.x;
  v(1, 3) = t.y;
  v(2, 3) = t.z;
  for (int c = 0; c < 4; ++c) v(2, c) = -v(2, c);
  return v;
}

}  // namespace sx
