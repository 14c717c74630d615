#include "engine/physics/UprightCapsules.h"

#include <algorithm>
#include <cmath>

namespace sx {

// The squared distance between the two segments, less the squared sum of the radii, is a
// convex function of the time t along the move: the horizontal part is a quadratic, and the
// vertical gap is zero while the segments overlap in height and linear beyond. Each of the (up
// to three) pieces is a quadratic, so the first contact is the first root found going forward.
std::optional<CapsuleContact> sweepUpright(const UprightCapsule& a, Vector3 d, const UprightCapsule& b) {
  const float R = a.radius + b.radius, H = a.halfSegment + b.halfSegment;
  const float wx = a.centre.x - b.centre.x, wz = a.centre.z - b.centre.z, y0 = a.centre.y - b.centre.y;
  float cuts[4] = {0, 1, 1, 1};
  int n = 1;
  if (std::fabs(d.y) > 1e-9f)
    for (float level : {H, -H}) {
      float t = (level - y0) / d.y;
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  if (n == 3 && cuts[2] < cuts[1]) std::swap(cuts[1], cuts[2]);
  cuts[n++] = 1;
  std::optional<float> hit;
  for (int i = 0; i + 1 < n && !hit; ++i) {
    const float ta = cuts[i], tb = cuts[i + 1];
    const float ym = y0 + 0.5f * (ta + tb) * d.y;
    const float side = ym > H ? 1.0f : ym < -H ? -1.0f : 0.0f;
    const float e = y0 - side * H;  // the vertical gap at t = 0 on this piece, when side != 0
    double A = double(d.x) * d.x + double(d.z) * d.z;
    double B = 2.0 * (double(wx) * d.x + double(wz) * d.z);
    double C = double(wx) * wx + double(wz) * wz - double(R) * R;
    if (side != 0) {
      A += double(d.y) * d.y;
      B += 2.0 * double(e) * d.y;
      C += double(e) * e;
    }
    const double atStart = (A * ta + B) * ta + C;
    if (atStart <= 0) {
      hit = ta;
      break;
    }
    if (A < 1e-18) continue;
    const double disc = B * B - 4 * A * C;
    if (disc < 0) continue;
    const double t = (-B - std::sqrt(disc)) / (2 * A);
    if (t >= ta && t <= tb) hit = float(t);
  }
  if (!hit) return std::nullopt;

  const Vector3 p = a.centre + d * *hit;
  const float y = p.y - b.centre.y;
  const float gap = y > H ? y - H : y < -H ? y + H : 0.0f;
  Vector3 normal{p.x - b.centre.x, gap, p.z - b.centre.z};
  const float len = normal.magnitude();
  if (len > 1e-6f) normal = normal / len;
  else normal = d.sqrMagnitude() > 0 ? -d.normalized() : Vector3::up();  // centre on centre: push back
  const float segmentY = gap > 0   ? b.centre.y + b.halfSegment
                         : gap < 0 ? b.centre.y - b.halfSegment
                                   : std::clamp(p.y, b.centre.y - b.halfSegment, b.centre.y + b.halfSegment);
  return CapsuleContact{*hit, normal, Vector3{b.centre.x, segmentY, b.centre.z} + normal * b.radius};
}

std::optional<CapsuleContact> dropOntoBox(const UprightCapsule& a, float drop, Vector3 c, Vector3 h, bool& applies) {
  const float top = c.y + h.y, bottom = a.centre.y - a.halfSegment - a.radius;
  applies = drop > 0 && bottom >= top && std::fabs(a.centre.x - c.x) < h.x && std::fabs(a.centre.z - c.z) < h.z;
  if (!applies || bottom - top > drop) return std::nullopt;
  return CapsuleContact{(bottom - top) / drop, Vector3::up(), Vector3{a.centre.x, top, a.centre.z}};
}

}  // namespace sx
