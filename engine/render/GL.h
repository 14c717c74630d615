/*
 * Gives each OpenGL function in the list a global pointer of the same name, so rendering code
 * calls it like an ordinary function. A single list drives the declarations here and both the
 * definitions and the loading in GL.cpp, which keeps the three in step. The pointers start out
 * null: loadGL must succeed with a context current before any of them, or setAttrib, is used. The
 * queries about the context report what loadGL found and do not ask the driver again.
 */
#pragma once
// The OpenGL functions the renderer uses, loaded at run time from the current context. Only
// calls that exist in both OpenGL 3.3 core and OpenGL ES 3.0 are listed, so the same code
// runs on the desktop and on the phone.
#include <GL/glcorearb.h>

#include <cstddef>
#include <string>

namespace sx {

// Each row hands a pointer type and a function name to the macro passed as X. To add a function,
// add one row here and nothing else. The name must be spelled exactly as OpenGL spells it, because
// the loader turns it into the string it looks up, and the type must be the matching one from
// glcorearb.h, because the loader casts to it unchecked. Every row is required: one function the
// driver does not offer makes loadGL fail. glGetString has to stay, as loadGL calls it. Each row
// but the last ends in a backslash.
#define SX_GL_FUNCTIONS(X)                                                                       \
  X(PFNGLGETSTRINGPROC, glGetString)                                                             \
  X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                                         \
  X(PFNGLGETERRORPROC, glGetError)                                                               \
  X(PFNGLVIEWPORTPROC, glViewport)                                                               \
  X(PFNGLSCISSORPROC, glScissor)                                                                 \
  X(PFNGLENABLEPROC, glEnable)                                                                   \
  X(PFNGLDISABLEPROC, glDisable)                                                                 \
  X(PFNGLCLEARPROC, glClear)                                                                     \
  X(PFNGLCLEARCOLORPROC, glClearColor)                                                           \
  X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                                             \
  X(PFNGLDEPTHMASKPROC, glDepthMask)                                                             \
  X(PFNGLCOLORMASKPROC, glColorMask)                                                             \
  X(PFNGLCULLFACEPROC, glCullFace)                                                               \
  X(PFNGLFRONTFACEPROC, glFrontFace)                                                             \
  X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                                             \
  X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset)                                                     \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                           \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                     \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                           \
  X(PFNGLBUFFERDATAPROC, glBufferData)                                                           \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                                     \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                 \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                           \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                 \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                 \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                               \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                         \
  X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)                                         \
  X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                                                 \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                               \
  X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                         \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                               \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                         \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                 \
  X(PFNGLFLUSHPROC, glFlush)                                                                     \
  X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                                       \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)                                     \
  X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                                           \
  X(PFNGLCREATESHADERPROC, glCreateShader)                                                       \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                       \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                     \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                         \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                               \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                                                       \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                     \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                                                       \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                         \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                       \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                             \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                     \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                           \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                           \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                                                             \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                                                             \
  X(PFNGLUNIFORM1FVPROC, glUniform1fv)                                                           \
  X(PFNGLUNIFORM2FPROC, glUniform2f)                                                             \
  X(PFNGLUNIFORM3FPROC, glUniform3f)                                                             \
  X(PFNGLUNIFORM4FPROC, glUniform4f)                                                             \
  X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                                           \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                                               \
  X(PFNGLGENTEXTURESPROC, glGenTextures)                                                         \
  X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                                   \
  X(PFNGLBINDTEXTUREPROC, glBindTexture)                                                         \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                     \
  X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                                           \
  X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                                     \
  X(PFNGLTEXIMAGE3DPROC, glTexImage3D)                                                           \
  X(PFNGLTEXSUBIMAGE3DPROC, glTexSubImage3D)                                                     \
  X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                                     \
  X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                                                   \
  X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                                         \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                 \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                           \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                 \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                       \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                   \
  X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                                                         \
  X(PFNGLREADBUFFERPROC, glReadBuffer)                                                           \
  X(PFNGLREADPIXELSPROC, glReadPixels)                                                           \
  X(PFNGLFINISHPROC, glFinish)

// Turns the row for glFinish into "extern PFNGLFINISHPROC glFinish;". The extern matters: without
// it every source file including this header would define its own pointers and linking would fail.
// The semicolon is part of the macro, so the rows and the expansion below carry none.
#define SX_GL_DECLARE(type, name) extern type name;
// Expanded inside namespace sx, so the pointers are sx::glFinish and so on, distinct from
// functions of the same name in a linked OpenGL library. Code outside the namespace has to qualify
// them. There is one set for the whole program, not one per context, and another loadGL call
// overwrites it. Only the small helper macro is undefined afterwards; SX_GL_FUNCTIONS stays
// defined because GL.cpp expands it twice more.
SX_GL_FUNCTIONS(SX_GL_DECLARE)
#undef SX_GL_DECLARE

// Loads every function through `getProc` (SDL_GL_GetProcAddress or eglGetProcAddress). On
// failure names the first missing function.
bool loadGL(void* (*getProc)(const char*), std::string& error);
// True once loadGL succeeded.
bool glLoaded();
// The current context is OpenGL ES (shaders then take the "300 es" header).
bool glIsES();
// The context draws on the CPU (llvmpipe, softpipe, SwiftShader).
bool glIsSoftware();
// The context's version and renderer, as the driver names them.
const std::string& glDescription();

// Enables attribute `index` and points it at `offset` bytes into the bound array buffer.
void setAttrib(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, size_t offset);

}  // namespace sx
