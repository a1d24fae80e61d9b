/*
 * Declares the wrapper that owns one GL program and the table of shader sources fed to it. A
 * program is built once, bound with use(), then given its uniforms through the setters, which
 * resolve names by way of location().
 */
#pragma once
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "engine/math/Vec.h"

namespace tx::gl {

// A linked GLSL program with its uniform locations looked up once.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  // Copying is barred because two owners would delete the same GL program.
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; false with the compiler's words in `error`.
  bool build(const std::string& name, const char* vertexSource, const char* fragmentSource,
             std::string& error);
  // Must come before the setters: glUniform calls write to whichever program is bound, not to id_.
  void use() const { glUseProgram(id_); }
  GLuint id() const { return id_; }

  GLint location(const char* uniform);
  void set(const char* u, int v) { glUniform1i(location(u), v); }
  void set(const char* u, float v) { glUniform1f(location(u), v); }
  void set(const char* u, Vec2 v) { glUniform2f(location(u), v.x, v.y); }
  void set(const char* u, const Vec3& v) { glUniform3f(location(u), v.x, v.y, v.z); }
  void set(const char* u, const Color& c) { glUniform4f(location(u), c.r, c.g, c.b, c.a); }
  void setRgb(const char* u, const Color& c) { glUniform3f(location(u), c.r, c.g, c.b); }
  // The matrix is passed untransposed, so m must hold 16 floats in column-major order; setMat3
  // likewise expects 9.
  void setMat4(const char* u, const float* m) { glUniformMatrix4fv(location(u), 1, GL_FALSE, m); }
  void setMat3(const char* u, const float* m) { glUniformMatrix3fv(location(u), 1, GL_FALSE, m); }

 private:
  // Stays 0 until build() succeeds.
  GLuint id_ = 0;
  // Locations belong to one linked program and are filled on first use.
  std::unordered_map<std::string, GLint> locations_;
};

// Every program the renderer draws with.
struct ShaderSources {
  static const char* meshVertex();
  static const char* meshFragment();
  static const char* pointVertex();
  static const char* pointFragment();
  static const char* glyph3dVertex();
  static const char* glyph3dFragment();
  static const char* uiVertex();
  static const char* uiFragment();
  static const char* flareVertex();
  static const char* flareFragment();
  static const char* fullscreenVertex();
  static const char* copyFragment();
  static const char* radialBlurFragment();
  static const char* radialMixFragment();
  static const char* focusBlurFragment();
};

}  // namespace tx::gl
