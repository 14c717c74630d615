/*
 * Turns the live particles of all enabled emitters into one sorted, instanced draw of soft round
 * sprites. build() must succeed once, with a GL context current, before draw() does anything. Each
 * draw() gathers visible particles into a reused staging vector, sorts them by depth, sets the
 * camera, light, fog and clear-point uniforms, then uploads and draws. The vertex shader widens
 * each instance into a quad and works out its tint and fading, and the fragment shader rounds it
 * off.
 */
#include "engine/render/ParticleDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/Engine.h"
#include "engine/render/CameraViews.h"
#include "engine/render/GL.h"
#include "engine/render/Particles.h"

namespace sx {

namespace {

// Sizes and places come per particle; the sun and ambient light tint the dust (the glow of
// flames and sparks is their own), fog takes the far ones, and what comes too near the lens or
// between the camera and the point it keeps clear fades.
const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentre;  // position, size across
layout(location = 2) in vec4 aColor;   // straight alpha
layout(location = 3) in vec2 aGlow;    // 1: additive; depth along the view
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;     // start, 1 / span (0: no fog)
uniform vec4 uClear;   // the kept point on screen (x, y), its depth, its radius on screen (0: none)
uniform vec2 uLens;    // aspect, 1 / tan(half the field of view)
out vec2 vUV;
out vec4 vColor;       // premultiplied
void main() {
  float halfSize = aCentre.w * 0.5;
  vec3 world = aCentre.xyz + (uRight * aCorner.x + uUp * aCorner.y) * halfSize;
  gl_Position = uViewProjection * vec4(world, 1.0);
  vUV = aCorner;
  float depth = aGlow.y;
  float fade = smoothstep(0.5, 4.0, depth);
  if (uClear.w > 0.0 && depth < uClear.z - 1.0) {
    vec4 c = uViewProjection * vec4(aCentre.xyz, 1.0);
    vec2 d = (c.xy / max(c.w, 1e-3) - uClear.xy) * vec2(uLens.x, 1.0);
    float edge = length(d) - 0.5 * halfSize * uLens.y / max(depth, 0.1);
    fade *= smoothstep(uClear.w, uClear.w * 1.6, edge);
  }
  float glow = aGlow.x;
  vec3 rgb = mix(aColor.rgb * (uAmbient + uSun * 0.65), aColor.rgb, glow);
  float fog = clamp((depth - uFog.x) * uFog.y, 0.0, 1.0);
  rgb = mix(mix(rgb, uFogColor, fog), rgb * (1.0 - fog), glow);
  float a = aColor.a * fade;
  vColor = vec4(rgb * a, a * (1.0 - glow));
}
)";

// The corners run from -1 to 1, so r2 reaches 1 on the circle touching the quad's edges and the
// rest is discarded. Halfway out r2 is 0.25 and the strength 0.75 squared, about 0.56. Colour and
// alpha are scaled together because the colour is premultiplied.
const char* const kParticleFragment = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r2 = dot(vUV, vUV);
  if (r2 >= 1.0) discard;
  float soft = 1.0 - r2;
  fragColor = vColor * (soft * soft);
}
)";

}  // namespace

ParticleDrawer::~ParticleDrawer() {
  // Without a vertex array nothing was created, and without loaded GL functions nothing can be
  // deleted.
  if (!vao_ || !glLoaded()) return;
  GLuint buffers[] = {quad_, indices_, instances_};
  glDeleteBuffers(3, buffers);
  glDeleteVertexArrays(1, &vao_);
}

bool ParticleDrawer::build(std::string& error) {
  if (!program_.build("particles", kParticleVertex, kParticleFragment, error)) return false;
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  GLuint buffers[3];
  glGenBuffers(3, buffers);
  quad_ = buffers[0];
  indices_ = buffers[1];
  instances_ = buffers[2];
  // Four corners shared by two triangles, 0-1-2 and 0-2-3. The shader also uses a corner as the
  // position within the disc.
  const float corners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
  const unsigned short order[] = {0, 1, 2, 0, 2, 3};
  glBindBuffer(GL_ARRAY_BUFFER, quad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  // The index buffer binding is stored in the bound vertex array, so this has to happen while vao_
  // is bound; draw() then needs only the vertex array to find its indices.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof order, order, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  // Attributes 1 to 3 read straight from Instance, so its field order and the shader's layout
  // locations must change together. The divisor of 1 advances them once per particle instead of
  // once per corner.
  const GLsizei stride = sizeof(Instance);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, x)));
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, r)));
  glVertexAttribDivisor(2, 1);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, glow)));
  glVertexAttribDivisor(3, 1);
  glBindVertexArray(0);
  staged_.reserve(ParticleField::kMaxDrawn);
  return true;
}

int ParticleDrawer::draw(Engine& engine, const CameraView& view, const Matrix4x4& viewProjection, float aspect,
                         const ParticleLight& light) {
  ParticleField* field = engine.module<ParticleField>();
  // Orthographic views get no particles: the fading and the on-screen sizes in the shader assume a
  // perspective camera.
  if (!field || !vao_ || view.orthographic) return 0;
  Vector3 forward = view.rotation * Vector3::forward();
  staged_.clear();
  for (const Ref<ParticleEmitter>& ref : field->emitters) {
    const ParticleEmitter* e = ref.get();
    if (!e || !e->isActiveAndEnabled()) continue;
    float glow = e->additive ? 1.0f : 0.0f;
    for (const ParticleEmitter::Particle& p : e->particles()) {
      // The cap is shared by all emitters in list order, so once it is reached the later ones get
      // nothing this frame.
      if (staged_.size() >= size_t(ParticleField::kMaxDrawn)) break;
      // Depth is measured along the view direction, not as distance from the camera; culling,
      // sorting, fog and fading all use this one value.
      float depth = Vector3::Dot(p.position - view.position, forward);
      float size = e->sizeOf(p);
      // The margin is the full size, twice the sprite's half width. With the near plane at 0.3, a
      // particle of size 1 at depth -0.5 is kept (0.5 is past 0.3), and one at -0.8 is dropped.
      if (depth + size < view.nearClip || depth - size > view.farClip) continue;
      Color c = e->colorOf(p);
      // Alpha this low is about one step of an 8-bit channel, too faint to be worth a slot under
      // the cap.
      if (c.a <= 0.004f) continue;
      staged_.push_back({p.position.x, p.position.y, p.position.z, size, c.r, c.g, c.b, c.a, glow, depth});
    }
  }
  if (staged_.empty()) return 0;
  // Particles write no depth, so this order alone decides which one covers which.
  std::sort(staged_.begin(), staged_.end(), [](const Instance& a, const Instance& b) { return a.depth > b.depth; });

  program_.use();
  glUniformMatrix4fv(program_.uniform("uViewProjection"), 1, GL_FALSE, viewProjection.data());
  Vector3 right = view.rotation * Vector3::right(), up = view.rotation * Vector3::up();
  glUniform3f(program_.uniform("uRight"), right.x, right.y, right.z);
  glUniform3f(program_.uniform("uUp"), up.x, up.y, up.z);
  glUniform3f(program_.uniform("uSun"), light.sun.r, light.sun.g, light.sun.b);
  glUniform3f(program_.uniform("uAmbient"), light.ambient.r, light.ambient.g, light.ambient.b);
  glUniform3f(program_.uniform("uFogColor"), light.fogColor.r, light.fogColor.g, light.fogColor.b);
  // No fog, or a range that ends before it starts, sends 0, which makes the shader's fog term 0
  // and avoids a division by zero. From 50 to 150 it sends 0.01, so a particle at depth 100 is
  // half fogged.
  float span = light.fog ? light.fogEnd - light.fogStart : 0;
  glUniform2f(program_.uniform("uFog"), light.fogStart, span > 0 ? 1 / span : 0);
  float lens = 1 / std::tan(view.fieldOfView * 0.5f * Mathf::Deg2Rad);
  glUniform2f(program_.uniform("uLens"), aspect, lens);
  // A radius of 0 switches the clearing off in the shader, and it stays so unless the point is
  // properly in front of the camera.
  float clear[4] = {0, 0, 0, 0};
  if (field->clearRadius > 0) {
    Vector3 k = field->clearPoint;
    float depth = Vector3::Dot(k - view.position, forward);
    if (depth > 0.1f) {
      // Projects the point by hand with the x, y and w rows; the z row is not needed because the
      // shader compares view depths.
      float x = viewProjection(0, 0) * k.x + viewProjection(0, 1) * k.y + viewProjection(0, 2) * k.z + viewProjection(0, 3);
      float y = viewProjection(1, 0) * k.x + viewProjection(1, 1) * k.y + viewProjection(1, 2) * k.z + viewProjection(1, 3);
      float w = viewProjection(3, 0) * k.x + viewProjection(3, 1) * k.y + viewProjection(3, 2) * k.z + viewProjection(3, 3);
      if (w > 1e-3f) {
        clear[0] = x / w;
        clear[1] = y / w;
        clear[2] = depth;
        // The radius in half screen heights: 1 unit at depth 10 with a 90 degree view gives 0.1.
        // Particles more than 1 unit nearer than the point vanish where their edge is within 0.1
        // of it and are whole again from 0.16.
        clear[3] = field->clearRadius * lens / depth;
      }
    }
  }
  glUniform4fv(program_.uniform("uClear"), 1, clear);

  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staged_.size() * sizeof(Instance)), staged_.data(), GL_STREAM_DRAW);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // The scene still hides particles behind it, but particles must not hide each other, or soft
  // edges would cut holes in the sprites drawn after them.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The source is added as it is and the background is dimmed by its alpha. Dust of colour 0.8 and
  // alpha 0.5 adds 0.4 over half the background; a glowing particle adds the same 0.4 but outputs
  // alpha 0, so the background stays whole.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, GLsizei(staged_.size()));
  glDisable(GL_BLEND);
  // Depth writes must come back on, since a depth clear is masked by this setting too.
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
  return int(staged_.size());
}

}  // namespace sx
