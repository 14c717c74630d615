#pragma once
// Triangle meshes on the CPU side: the primitive shapes and meshes merged from them. The GPU
// copy lives in the renderer.
//
// Sizes follow the engine we model: a box of 1 x 1 x 1, a sphere 1 across, a capsule and a
// cylinder 2 high and 1 across (along Y), a cone 1 high and 1 across with its tip up, a plane
// of 10 x 10 facing up and a quad of 1 x 1 facing -Z; all centred on the origin.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/reflect/Codec.h"
#include "engine/render/Bounds.h"

namespace sx {

enum class PrimitiveMesh { None, Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];  // multiplied into the material colour
  uint8_t node = 0;  // which placement moves it: 0 the object, 1.. a model's nodes
  uint8_t slot = 0;  // which texture of its model, 0: none (the renderer's own texture)
  uint8_t pad[2] = {0, 0};
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles; seen from outside, cross(b - a, c - a) points out
  Bounds bounds;

  size_t triangleCount() const { return indices.size() / 3; }
  // Adds `other` placed by `placement`, tinted, with its texture coordinates scaled, moved by
  // node `node` and textured from slot `slot`.
  void append(const MeshData& other, const Matrix4x4& placement, Color tint = Color::white(), Vector2 uvScale = {1, 1},
              uint8_t node = 0, uint8_t slot = 0);
  void computeBounds();
};

// Low detail has fewer segments around round shapes: for shadow casters.
enum class MeshDetail { Full, Low };

// The shared, never-changing mesh of a primitive; null for None.
std::shared_ptr<const MeshData> primitiveMesh(PrimitiveMesh kind, MeshDetail detail = MeshDetail::Full);

}  // namespace sx

SX_ENUM(sx::PrimitiveMesh, "None", "Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Quad");
