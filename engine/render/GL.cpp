/*
 * Defines the OpenGL function pointers and fills them through the caller's lookup, then records
 * what kind of context answered. loadGL has to run with the context current, since it calls
 * glGetString itself, and before setAttrib, whose pointers are null until then.
 */
#include "engine/render/GL.h"

#include <cstring>
#include <string>

namespace sx {

#define SX_GL_DEFINE(type, name) type name = nullptr;
SX_GL_FUNCTIONS(SX_GL_DEFINE)
#undef SX_GL_DEFINE

namespace {
bool loaded = false;
bool es = false;
bool software = false;
std::string description;
}  // namespace

bool loadGL(void* (*getProc)(const char*), std::string& error) {
  // Cleared first, so a failed reload leaves glLoaded() false.
  loaded = false;
#define SX_GL_LOAD(type, name)                                  \
  name = reinterpret_cast<type>(getProc(#name));                \
  if (!name) {                                                  \
    error = "the OpenGL function " #name " is missing";         \
    return false;                                               \
  }
  SX_GL_FUNCTIONS(SX_GL_LOAD)
#undef SX_GL_LOAD
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    error = "the OpenGL context reports no version";
    return false;
  }
  // ES contexts start their version string with these nine characters; desktop ones start with the
  // version number.
  es = std::strncmp(version, "OpenGL ES", 9) == 0;
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  description = std::string(version) + " (" + (renderer ? renderer : "unknown renderer") + ")";
  software = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") || std::strstr(renderer, "SwiftShader"));
  loaded = true;
  return true;
}

bool glLoaded() { return loaded; }
bool glIsES() { return es; }
bool glIsSoftware() { return software; }
const std::string& glDescription() { return description; }

void setAttrib(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(index);
  // With an array buffer bound, OpenGL takes this pointer argument as a byte offset into it.
  glVertexAttribPointer(index, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
}

}  // namespace sx
