#pragma once
// Boxes, view frustums and the view matrix for the renderer. World space is the game's
// (left-handed, +Z forward); a view matrix turns it into OpenGL's right-handed eye space by
// mirroring Z, the last step before projection.
#include <algorithm>
#include <array>

#include "engine/math/Math.h"
#include "engine/math/Matrix.h"

namespace sx {

struct Bounds {
  Vector3 min{1e30f, 1e30f, 1e30f};
  Vector3 max{-1e30f, -1e30f, -1e30f};

  bool empty() const { return min.x > max.x; }
  void add(Vector3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  void add(const Bounds& b) {
    if (b.empty()) return;
    add(b.min);
    add(b.max);
  }
  Vector3 center() const { return (min + max) * 0.5f; }
  Vector3 extents() const { return (max - min) * 0.5f; }
  // The box that holds this one after the affine transform `m`.
  Bounds transformed(const Matrix4x4& m) const;
};

// Six planes facing inward; a box is visible unless it lies wholly outside one of them.
struct Frustum {
  std::array<std::array<float, 4>, 6> planes{};  // a, b, c, d: a*x + b*y + c*z + d >= 0 inside

  // From projection * view, in world space.
  static Frustum fromMatrix(const Matrix4x4& viewProjection);
  bool intersects(const Bounds& b) const;
};

// The view of something standing at `position` looking along its rotation's +Z.
Matrix4x4 viewMatrix(Vector3 position, Quaternion rotation);

}  // namespace sx
