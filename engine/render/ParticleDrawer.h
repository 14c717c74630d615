#pragma once
// The renderer's particle pass: after a camera's scene, every showing emitter's particles as
// camera-facing quads in one instanced call, farthest first, depth-tested but not written.
// Blending is premultiplied, so glowing (additive) and dusty (blended) particles share it.
#include <vector>

#include "engine/math/Math.h"
#include "engine/math/Matrix.h"
#include "engine/render/Shader.h"

namespace sx {

class Engine;
struct CameraView;

struct ParticleLight {
  Color sun;      // colour times intensity
  Color ambient;
  bool fog = false;
  Color fogColor;
  float fogStart = 0, fogEnd = 0;
};

class ParticleDrawer {
public:
  ParticleDrawer() = default;
  ~ParticleDrawer();
  ParticleDrawer(const ParticleDrawer&) = delete;
  ParticleDrawer& operator=(const ParticleDrawer&) = delete;

  // Builds the program; false with the compiler's log in `error`.
  bool build(std::string& error);
  // Draws into the current framebuffer and viewport; returns the particles drawn.
  int draw(Engine& engine, const CameraView& view, const Matrix4x4& viewProjection, float aspect, const ParticleLight& light);

private:
  struct Instance {
    float x, y, z, size;
    float r, g, b, a;
    float glow, depth;
  };
  ShaderProgram program_;
  unsigned vao_ = 0, quad_ = 0, indices_ = 0, instances_ = 0;
  std::vector<Instance> staged_;
};

}  // namespace sx
