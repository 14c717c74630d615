/*
 * Builds and applies the transforms that take points between spaces. Translate, Rotate and Scale
 * each fill part of an identity matrix and TRS multiplies them; Perspective and Ortho map view
 * space to clip space, and inverse() leads back. Vectors are columns, so in a product the
 * right-hand matrix acts first. Of the three ways to transform a vector, only multiplyPoint
 * divides by w, which a perspective matrix needs.
 */
#pragma once
// 4x4 matrices for cameras and the renderer, and rays for picking and physics queries.
// Storage is column-major (m[column * 4 + row]), so data() goes to OpenGL untransposed.
#include <cmath>

#include "engine/math/Math.h"

namespace sx {

struct Ray {
  Vector3 origin;
  // getPoint() does not normalise it, so its argument is a true distance only while this has
  // length 1.
  Vector3 direction;  // unit length
  Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static constexpr Matrix4x4 identity() { return {}; }
  static constexpr Matrix4x4 zero() {
    Matrix4x4 z;
    for (float& v : z.m) v = 0;
    return z;
  }

  // Takes row before column although columns are contiguous in memory: (0, 3) is m[12], the x
  // translation.
  float& operator()(int row, int col) { return m[col * 4 + row]; }
  float operator()(int row, int col) const { return m[col * 4 + row]; }
  const float* data() const { return m; }

  Matrix4x4 operator*(const Matrix4x4& b) const {
    // Must start from zero, since the loop accumulates and a default matrix is the identity. The
    // inner loop runs down a column, matching the storage order.
    Matrix4x4 r = zero();
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) {
        float bk = b(k, c);
        for (int row = 0; row < 4; ++row) r(row, c) += (*this)(row, k) * bk;
      }
    return r;
  }

  // Full projective transform of a point (divides by w).
  Vector3 multiplyPoint(Vector3 p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A point with w near zero has no finite image; it comes back as the zero vector instead of
    // infinities.
    float inv = std::fabs(w) > 1e-12f ? 1.0f / w : 0.0f;
    return {x * inv, y * inv, z * inv};
  }
  // Affine transforms only (no projection): cheaper.
  Vector3 multiplyPoint3x4(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Leaves out the translation column, as suits directions and offsets. Length changes with scale,
  // and surface normals under uneven scale need the inverse transpose instead.
  Vector3 multiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  static Matrix4x4 Translate(Vector3 t) {
    Matrix4x4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
  }
  static Matrix4x4 Scale(Vector3 s) {
    Matrix4x4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
  }
  // The columns are the images of the three axes, so q must be unit length or the matrix would
  // also distort.
  static Matrix4x4 Rotate(Quaternion q) {
    Matrix4x4 r;
    Vector3 x = q * Vector3::right(), y = q * Vector3::up(), z = q * Vector3::forward();
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z;
    return r;
  }
  // Scales, then rotates, then moves. With s = 2 on each axis, a 90 degree yaw and t = (5, 0, 0),
  // the point (1, 0, 0) goes to (2, 0, 0), (0, 0, -2) and finally (5, 0, -2).
  static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s) { return Translate(t) * Rotate(q) * Scale(s); }

  // OpenGL-style projections: the view looks down -Z, clip depth runs -1 (near) to 1 (far).
  static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
    Matrix4x4 r = zero();
    // The cotangent of half the vertical field of view: 1 at 90 degrees. Dividing by aspect
    // narrows x so that shapes keep their proportions on a wide view.
    float f = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With near 1 and far 3 these two entries are -2 and -3: z = -1 gives -1 over w = 1, and z =
    // -3 gives 3 over w = 3, the two ends of clip depth.
    r(2, 2) = (zFar + zNear) / (zNear - zFar);
    r(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    // Copies -z into w, so the later division shrinks distant points.
    r(3, 2) = -1.0f;
    return r;
  }
  // Maps each range linearly to -1..1 and leaves w at 1: with left 0 and right 1280, x = 640 gives
  // 1 - 1 = 0. The two bounds of a pair must differ.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
  }

  // For a pure rotation this equals the inverse at far less cost.
  Matrix4x4 transpose() const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) r(i, j) = (*this)(j, i);
    return r;
  }

  // General inverse by cofactors; the zero matrix when singular.
  Matrix4x4 inverse() const {
    const float* a = m;
    float inv[16];
    // inv receives the signed cofactors already transposed, so only the division by the
    // determinant remains.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The first row of inv times the first column of m, which reuses cofactors already computed.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r = zero();
    // The limit is absolute, so very small scales count as singular too: 1e-7 on each axis gives a
    // determinant of 1e-21.
    if (std::fabs(det) < 1e-20f) return r;
    float id = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * id;
    return r;
  }
};

}  // namespace sx
