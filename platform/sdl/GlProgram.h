#pragma once
// A linked GLSL program with its uniform locations looked up once.
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "platform/core/Math.h"

namespace hv {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; false with the driver's log in `error`. `defines` ("A B=2") are set in
  // both stages, right after their #version line.
  bool build(const char* name, const std::string& vs, const std::string& fs, std::string* error, const std::string& defines = {});
  void use() const { glUseProgram(id_); }
  GLuint id() const { return id_; }

  GLint loc(const char* name);
  void set(const char* n, int v) { glUniform1i(loc(n), v); }
  void set(const char* n, float v) { glUniform1f(loc(n), v); }
  void set(const char* n, const Vec2& v) { glUniform2f(loc(n), v.x, v.y); }
  void set(const char* n, const Vec3& v) { glUniform3f(loc(n), v.x, v.y, v.z); }
  void set(const char* n, const Color& c) { glUniform4f(loc(n), c.r, c.g, c.b, c.a); }
  void setRgb(const char* n, const Color& c) { glUniform3f(loc(n), c.r, c.g, c.b); }
  void set(const char* n, const Mat4& m) { glUniformMatrix4fv(loc(n), 1, GL_FALSE, m.m); }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locs_;
};

}  // namespace hv
