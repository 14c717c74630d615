#pragma once
// GLSL programs. Sources are written once in the common part of GLSL 3.30 and GLSL ES 3.00;
// the header line is chosen for the context (desktop or ES).
#include <string>
#include <string_view>

namespace sx {

class ShaderProgram {
public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Compiles and links for the current context; false with the compiler's log in `error`.
  // `defines` ("#define NAME\n" lines) go after the header of both sources.
  bool build(std::string_view name, std::string_view vertex, std::string_view fragment, std::string& error,
             std::string_view defines = {});
  unsigned id() const { return id_; }
  int uniform(const char* name) const;
  void use() const;

  // The header a source gets for the current context.
  static std::string header(bool es);

private:
  unsigned id_ = 0;
};

namespace shaders {
extern const char* const litVertex;
extern const char* const litFragment;
extern const char* const depthVertex;
extern const char* const depthFragment;
extern const char* const uiVertex;
extern const char* const uiFragment;
}  // namespace shaders

}  // namespace sx
