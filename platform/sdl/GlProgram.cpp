/*
 * Builds a GLSL program from two sources and keeps its name in id_, which the destructor deletes.
 * build() has to succeed before locations can be looked up, and the uniform setters act on the
 * program in use, so use() comes before them. Locations are remembered by name after the first
 * request.
 */
#include "platform/sdl/GlProgram.h"

namespace hv {

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

namespace {
// Gives 0 on failure with the shader already deleted, so build() has just the other stage to clean
// up.
GLuint compile(GLenum kind, const std::string& src, std::string* error, const char* name) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string(name) + (kind == GL_VERTEX_SHADER ? " (vertex): " : " (fragment): ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}
// "A B=2" becomes "#define A 1" and "#define B 2" after the source's first line.
std::string withDefines(const std::string& src, const std::string& defines) {
  if (defines.empty()) return src;
  std::string lines;
  std::size_t i = 0;
  while (i < defines.size()) {
    std::size_t end = defines.find(' ', i);
    if (end == std::string::npos) end = defines.size();
    std::string d = defines.substr(i, end - i);
    if (!d.empty()) {
      std::size_t eq = d.find('=');
      lines += "#define " + (eq == std::string::npos ? d + " 1" : d.substr(0, eq) + " " + d.substr(eq + 1)) + "\n";
    }
    i = end + 1;
  }
  // GLSL wants #version ahead of all other code, so the defines go below it.
  std::size_t nl = src.find('\n');
  return nl == std::string::npos ? src + "\n" + lines : src.substr(0, nl + 1) + lines + src.substr(nl + 1);
}
}  // namespace

bool GlProgram::build(const char* name, const std::string& vs, const std::string& fs, std::string* error, const std::string& defines) {
  GLuint v = compile(GL_VERTEX_SHADER, withDefines(vs, defines), error, name);
  if (!v) return false;
  GLuint f = compile(GL_FRAGMENT_SHADER, withDefines(fs, defines), error, name);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, v);
  glAttachShader(id_, f);
  glLinkProgram(id_);
  // Attached shaders are only marked here; OpenGL frees them together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    if (error) *error = std::string(name) + " (link): " + log;
    return false;
  }
  return true;
}

GLint GlProgram::loc(const char* name) {
  auto it = locs_.find(name);
  if (it != locs_.end()) return it->second;
  GLint l = glGetUniformLocation(id_, name);
  // A name the program lacks is stored as -1 too, which the glUniform calls ignore.
  locs_.emplace(name, l);
  return l;
}

}  // namespace hv
