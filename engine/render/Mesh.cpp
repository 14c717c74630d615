#include "engine/render/Mesh.h"

#include <array>
#include <cmath>

namespace sx {

namespace {

// Few segments: the software renderer this runs on pays for every triangle.
constexpr int kRoundSegments = 8;
constexpr int kSphereRings = 6;
// Shadow casters need only their outline.
constexpr int kLowSegments = 6;
constexpr int kLowRings = 4;

uint8_t toByte(float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255.0f)); }

// Texture coordinates: s runs to the right and t downward as a face is seen from outside,
// with t = 0 at the top row of the texture's recipe.
class Builder {
public:
  explicit Builder(int roundSegments = kRoundSegments) : segments(roundSegments) {}
  MeshData mesh;
  int segments;

  uint32_t vertex(Vector3 p, Vector3 n, Vector2 uv) {
    Vertex v{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {255, 255, 255, 255}, 0, 0, {0, 0}};
    mesh.vertices.push_back(v);
    return uint32_t(mesh.vertices.size() - 1);
  }
  // Wound so that the face's outward side is the one cross(b - a, c - a) points to.
  void triangle(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }
  // A flat rectangle from its top-left corner as seen from outside, `right` and `down` being
  // its edges in that view; the outside is cross(right, down).
  void face(Vector3 topLeft, Vector3 right, Vector3 down) {
    Vector3 n = Vector3::Cross(right, down).normalized();
    uint32_t a = vertex(topLeft, n, {0, 0});
    uint32_t b = vertex(topLeft + right, n, {1, 0});
    uint32_t c = vertex(topLeft + right + down, n, {1, 1});
    uint32_t d = vertex(topLeft + down, n, {0, 1});
    quad(a, b, c, d);
  }
  // Rings of `kRoundSegments` around Y, one per (radius, y, v, normal) point, bottom to top.
  struct Ring {
    float radius, y, v;
    float normalRadial, normalY;  // the outward normal in the (radius, y) plane
  };
  void rings(Vector3 centre, const std::vector<Ring>& profile) {
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
      uint32_t base = uint32_t(mesh.vertices.size());
      for (int s = 0; s <= segments; ++s) {
        float u = float(s) / float(segments);
        float a = u * 2 * Mathf::PI;  // from +Z toward +X
        float cx = std::sin(a), cz = std::cos(a);
        for (const Ring* r : {&profile[i], &profile[i + 1]})
          vertex(centre + Vector3{cx * r->radius, r->y, cz * r->radius}, Vector3{cx * r->normalRadial, r->normalY, cz * r->normalRadial},
                 {1 - u, 1 - r->v});
      }
      // A ring of radius 0 (a pole, a cone's tip) needs one triangle a segment, not two.
      bool bottomPoint = profile[i].radius < 1e-6f, topPoint = profile[i + 1].radius < 1e-6f;
      for (int s = 0; s < segments; ++s) {
        uint32_t a = base + uint32_t(s) * 2, b = a + 2;
        if (!bottomPoint) triangle(a, b, b + 1);
        if (!topPoint) triangle(a, b + 1, a + 1);
      }
    }
  }
  // A straight side from (r0, y0) up to (r1, y1).
  void side(float r0, float y0, float r1, float y1) {
    float dr = r1 - r0, dy = y1 - y0;
    float len = std::sqrt(dr * dr + dy * dy);
    float nr = dy / len, ny = -dr / len;
    rings({}, {{r0, y0, 0, nr, ny}, {r1, y1, 1, nr, ny}});
  }
  // Part of a sphere between two latitudes (radians), with true sphere normals.
  void sphereBand(Vector3 centre, float radius, float fromLat, float toLat, int count, float vFrom, float vTo) {
    std::vector<Ring> profile;
    for (int r = 0; r <= count; ++r) {
      float t = fromLat + (toLat - fromLat) * float(r) / float(count);
      float v = vFrom + (vTo - vFrom) * float(r) / float(count);
      profile.push_back({std::cos(t) * radius, std::sin(t) * radius, v, std::cos(t), std::sin(t)});
    }
    rings(centre, profile);
  }
  // A flat disc at height y facing up or down.
  void disc(float radius, float y, bool up) {
    Vector3 n{0, up ? 1.0f : -1.0f, 0};
    uint32_t centre = vertex({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t base = uint32_t(mesh.vertices.size());
    for (int s = 0; s <= segments; ++s) {
      float a = float(s) / float(segments) * 2 * Mathf::PI;
      vertex({std::sin(a) * radius, y, std::cos(a) * radius}, n, {0.5f + std::sin(a) * 0.5f, 0.5f - std::cos(a) * 0.5f});
    }
    for (int s = 0; s < segments; ++s) {
      uint32_t a = base + uint32_t(s), b = a + 1;
      if (up) triangle(centre, a, b);
      else triangle(centre, b, a);
    }
  }
};

MeshData makeBox() {
  Builder b;
  const float h = 0.5f;
  b.face({h, h, -h}, {0, 0, 1}, {0, -1, 0});   // +X
  b.face({-h, h, h}, {0, 0, -1}, {0, -1, 0});  // -X
  b.face({-h, h, h}, {1, 0, 0}, {0, 0, -1});   // +Y
  b.face({h, -h, h}, {-1, 0, 0}, {0, 0, -1});  // -Y
  b.face({h, h, h}, {-1, 0, 0}, {0, -1, 0});   // +Z
  b.face({-h, h, -h}, {1, 0, 0}, {0, -1, 0});  // -Z
  return b.mesh;
}

MeshData makeSphere(int segments, int rings) {
  Builder b(segments);
  b.sphereBand({}, 0.5f, -Mathf::PI / 2, Mathf::PI / 2, rings, 0, 1);
  return b.mesh;
}

MeshData makeCapsule(int segments, int rings) {
  Builder b(segments);
  b.sphereBand({0, -0.5f, 0}, 0.5f, -Mathf::PI / 2, 0, rings / 2, 0, 0.25f);
  b.rings({}, {{0.5f, -0.5f, 0.25f, 1, 0}, {0.5f, 0.5f, 0.75f, 1, 0}});
  b.sphereBand({0, 0.5f, 0}, 0.5f, 0, Mathf::PI / 2, rings / 2, 0.75f, 1);
  return b.mesh;
}

MeshData makeCylinder(int segments) {
  Builder b(segments);
  b.side(0.5f, -1, 0.5f, 1);
  b.disc(0.5f, 1, true);
  b.disc(0.5f, -1, false);
  return b.mesh;
}

MeshData makeCone(int segments) {
  Builder b(segments);
  b.side(0.5f, -0.5f, 0, 0.5f);
  b.disc(0.5f, -0.5f, false);
  return b.mesh;
}

MeshData makePlane() {
  Builder b;
  b.face({-5, 0, 5}, {10, 0, 0}, {0, 0, -10});
  return b.mesh;
}

MeshData makeQuad() {
  Builder b;
  b.face({-0.5f, 0.5f, 0}, {1, 0, 0}, {0, -1, 0});
  return b.mesh;
}

}  // namespace

void MeshData::computeBounds() {
  bounds = {};
  for (const Vertex& v : vertices) bounds.add({v.position[0], v.position[1], v.position[2]});
}

void MeshData::append(const MeshData& other, const Matrix4x4& placement, Color tint, Vector2 uvScale, uint8_t node, uint8_t slot) {
  uint32_t base = uint32_t(vertices.size());
  // Normals go through the inverse transpose; for rotation and scale that is the matrix with
  // each column divided by its squared length.
  Vector3 c0{placement(0, 0), placement(1, 0), placement(2, 0)};
  Vector3 c1{placement(0, 1), placement(1, 1), placement(2, 1)};
  Vector3 c2{placement(0, 2), placement(1, 2), placement(2, 2)};
  auto inv = [](Vector3 c) { float s = c.sqrMagnitude(); return s > 1e-12f ? 1.0f / s : 0.0f; };
  float s0 = inv(c0), s1 = inv(c1), s2 = inv(c2);
  // A mirroring placement turns triangles inside out; swap their order back.
  float det = Vector3::Dot(Vector3::Cross(c0, c1), c2);
  for (const Vertex& v : other.vertices) {
    Vertex o = v;
    Vector3 p = placement.multiplyPoint3x4({v.position[0], v.position[1], v.position[2]});
    Vector3 n = (c0 * (v.normal[0] * s0) + c1 * (v.normal[1] * s1) + c2 * (v.normal[2] * s2)).normalized();
    o.position[0] = p.x, o.position[1] = p.y, o.position[2] = p.z;
    o.normal[0] = n.x, o.normal[1] = n.y, o.normal[2] = n.z;
    o.uv[0] = v.uv[0] * uvScale.x;
    o.uv[1] = v.uv[1] * uvScale.y;
    o.color[0] = toByte(v.color[0] / 255.0f * tint.r);
    o.color[1] = toByte(v.color[1] / 255.0f * tint.g);
    o.color[2] = toByte(v.color[2] / 255.0f * tint.b);
    o.color[3] = toByte(v.color[3] / 255.0f * tint.a);
    o.node = node;
    o.slot = slot;
    vertices.push_back(o);
    bounds.add(p);
  }
  for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    uint32_t a = other.indices[i] + base, b = other.indices[i + 1] + base, c = other.indices[i + 2] + base;
    if (det < 0) indices.insert(indices.end(), {a, c, b});
    else indices.insert(indices.end(), {a, b, c});
  }
}

std::shared_ptr<const MeshData> primitiveMesh(PrimitiveMesh kind, MeshDetail detail) {
  using Set = std::array<std::shared_ptr<const MeshData>, 8>;
  auto build = [](int segments, int rings) {
    Set m{};
    auto make = [](MeshData d) {
      d.computeBounds();
      return std::make_shared<const MeshData>(std::move(d));
    };
    m[size_t(PrimitiveMesh::Box)] = make(makeBox());
    m[size_t(PrimitiveMesh::Sphere)] = make(makeSphere(segments, rings));
    m[size_t(PrimitiveMesh::Capsule)] = make(makeCapsule(segments, rings));
    m[size_t(PrimitiveMesh::Cylinder)] = make(makeCylinder(segments));
    m[size_t(PrimitiveMesh::Cone)] = make(makeCone(segments));
    m[size_t(PrimitiveMesh::Plane)] = make(makePlane());
    m[size_t(PrimitiveMesh::Quad)] = make(makeQuad());
    return m;
  };
  static const Set full = build(kRoundSegments, kSphereRings);
  // Flat shapes have no coarser form: sharing theirs keeps near and far copies in one batch.
  static const Set low = [&] {
    Set m = build(kLowSegments, kLowRings);
    for (PrimitiveMesh flat : {PrimitiveMesh::Box, PrimitiveMesh::Plane, PrimitiveMesh::Quad}) m[size_t(flat)] = full[size_t(flat)];
    return m;
  }();
  size_t i = size_t(kind);
  const Set& set = detail == MeshDetail::Low ? low : full;
  return i < set.size() ? set[i] : nullptr;
}

}  // namespace sx
