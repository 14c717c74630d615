#include "engine/render/Shader.h"

#include <vector>

#include "engine/render/GL.h"

namespace sx {

std::string ShaderProgram::header(bool es) {
  if (es) return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\nprecision highp sampler2DShadow;\nprecision highp sampler2DArray;\n";
  return "#version 330 core\n";
}

ShaderProgram::~ShaderProgram() {
  if (id_ && glLoaded()) glDeleteProgram(id_);
}

namespace {
GLuint compile(GLenum kind, std::string_view source, std::string_view defines, std::string_view name, std::string& error) {
  std::string text = ShaderProgram::header(glIsES()) + std::string(defines) + std::string(source);
  GLuint s = glCreateShader(kind);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(size_t(std::max(len, 1)));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error = "the " + std::string(name) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader does not compile: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

bool ShaderProgram::build(std::string_view name, std::string_view vertex, std::string_view fragment, std::string& error,
                          std::string_view defines) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex, defines, name, error);
  if (!vs) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, defines, name, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(size_t(std::max(len, 1)));
    glGetProgramInfoLog(p, len, nullptr, log.data());
    error = "the " + std::string(name) + " shaders do not link: " + log.data();
    glDeleteProgram(p);
    return false;
  }
  if (id_) glDeleteProgram(id_);
  id_ = p;
  return true;
}

int ShaderProgram::uniform(const char* name) const { return glGetUniformLocation(id_, name); }

void ShaderProgram::use() const { glUseProgram(id_); }

namespace shaders {

// Per-instance records, four floats a texel: the colour; tiling x, y, the texture layer and
// the unlit flag; then three rows of a 4x3 matrix for each node the mesh has. Meshes of one
// node read theirs as instanced vertex attributes (the cheaper fetch on the software
// renderer); meshes with moving nodes fetch them from a float texture, since a vertex names
// its node.
#define SX_INSTANCE_RECORDS                                                                    \
  "#ifdef ATTRIBUTE_RECORDS\n"                                                                 \
  "layout(location = 6) in vec4 iColor;\n"                                                     \
  "layout(location = 7) in vec4 iExtra;\n"                                                     \
  "layout(location = 8) in vec4 iRow0;\n"                                                      \
  "layout(location = 9) in vec4 iRow1;\n"                                                      \
  "layout(location = 10) in vec4 iRow2;\n"                                                     \
  "void instanceRecord(float node, out vec4 color, out vec4 extra, out vec4 r0, out vec4 r1, out vec4 r2) {\n" \
  "  color = iColor; extra = iExtra; r0 = iRow0; r1 = iRow1; r2 = iRow2;\n"                    \
  "}\n"                                                                                        \
  "#else\n"                                                                                    \
  "uniform sampler2D uInstances;\n"                                                            \
  "uniform int uFirst;\n"                                                                      \
  "uniform int uStride;\n"                                                                     \
  "vec4 record(int i) { return texelFetch(uInstances, ivec2(i & 1023, i >> 10), 0); }\n"       \
  "void instanceRecord(float node, out vec4 color, out vec4 extra, out vec4 r0, out vec4 r1, out vec4 r2) {\n" \
  "  int base = uFirst + gl_InstanceID * uStride;\n"                                           \
  "  color = record(base);\n"                                                                  \
  "  extra = record(base + 1);\n"                                                              \
  "  int m = base + 2 + int(node + 0.5) * 3;\n"                                                \
  "  r0 = record(m); r1 = record(m + 1); r2 = record(m + 2);\n"                                \
  "}\n"                                                                                        \
  "#endif\n"

// Lit per vertex: the sun is directional and the meshes are low, so the light varies little
// across a triangle. What stays per pixel is the texture, the shadow and the fog clamp. Fog
// follows depth along the view, which is linear across a triangle and so exact when
// interpolated.
const char* const litVertex = SX_INSTANCE_RECORDS R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aNode;
layout(location = 5) in float aSlot;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uSlotLayers[16];
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uFogPlane;        // dot(world, xyz) + w: 0 where fog starts, 1 where it is whole
out vec3 vUV;
out vec4 vAmbient;             // colour under ambient light, and alpha
out vec3 vDirect;              // colour added by unshadowed sunlight
out vec4 vShadow;              // shadow map coordinate, and the fog factor
void main() {
  vec4 color, extra, r0, r1, r2;
  instanceRecord(aNode, color, extra, r0, r1, r2);
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
  // Normals through the inverse transpose of rotation times scale: each column divided by
  // its squared length.
  vec3 c0 = vec3(r0.x, r1.x, r2.x), c1 = vec3(r0.y, r1.y, r2.y), c2 = vec3(r0.z, r1.z, r2.z);
  vec3 n = aNormal / max(vec3(dot(c0, c0), dot(c1, c1), dot(c2, c2)), vec3(1e-8));
  vec3 normal = normalize(vec3(dot(r0.xyz, n), dot(r1.xyz, n), dot(r2.xyz, n)));
  int slot = int(aSlot + 0.5);
  float layer = slot == 0 ? extra.z : uSlotLayers[slot];
  vUV = vec3(aUV * extra.xy, layer);
  vec4 base = aColor * color;
  float lit = extra.w < 0.5 ? 1.0 : 0.0;
  // Sky light from above, a little less from below.
  vec3 ambient = mix(vec3(1.0), uAmbient * (0.8 + 0.2 * normal.y), lit);
  float lambert = max(dot(normal, -uLightDirection), 0.0) * lit;
  vAmbient = vec4(base.rgb * ambient, base.a);
  vDirect = base.rgb * uLightColor * lambert;
  vec4 shadow = uShadowMatrix * vec4(world, 1.0);
  vShadow = vec4(shadow.xyz / shadow.w, dot(world, uFogPlane.xyz) + uFogPlane.w);
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const litFragment = R"(
in vec3 vUV;
in vec4 vAmbient;
in vec3 vDirect;
in vec4 vShadow;
uniform sampler2DArray uTextures;
uniform sampler2DShadow uShadowMap;
uniform vec3 uFogColor;
uniform float uShadowStrength; // 0: no shadows
out vec4 fragColor;
void main() {
  vec4 texel = texture(uTextures, vUV);
  vec3 p = vShadow.xyz;
  float shadow = 1.0;
  // One tap: the hardware compares and blends the four nearest texels.
  if (uShadowStrength > 0.0 && p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0)
    shadow = mix(1.0, texture(uShadowMap, p), uShadowStrength);
  vec3 color = texel.rgb * (vAmbient.rgb + vDirect * shadow);
  fragColor = vec4(mix(color, uFogColor, clamp(vShadow.w, 0.0, 1.0)), texel.a * vAmbient.a);
}
)";

const char* const depthVertex = SX_INSTANCE_RECORDS R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in float aNode;
uniform mat4 uViewProjection;
void main() {
  vec4 color, extra, r0, r1, r2;
  instanceRecord(aNode, color, extra, r0, r1, r2);
  vec4 p = vec4(aPosition, 1.0);
  gl_Position = uViewProjection * vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0);
}
)";

const char* const depthFragment = R"(
void main() {}
)";

// Positions in framebuffer pixels, origin top-left. Mode 1 vertices address the font's quarter
// of the UI atlas in the font's own coordinates. An element has one colour throughout.
const char* const uiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
uniform float uFontScale;
out vec2 vUV;
flat out vec4 vColor;
void main() {
  vUV = aMode > 0.5 ? aUV * uFontScale : aUV;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Built three ways: filtered; with SX_UI_PLAIN, plain colour for shapes that read no texels;
// with SX_UI_EXACT, one texel per pixel without filtering, for quads on the texel grid.
const char* const uiFragment = R"(
in vec2 vUV;
flat in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
#if defined(SX_UI_PLAIN)
  fragColor = vColor;
#elif defined(SX_UI_EXACT)
  fragColor = vColor * texelFetch(uAtlas, ivec2(vUV * vec2(textureSize(uAtlas, 0))), 0);
#else
  fragColor = vColor * texture(uAtlas, vUV);
#endif
}
)";

}  // namespace shaders

}  // namespace sx
