/*
 * Builds a GL program from a vertex and a fragment source and sets its uniforms by name. The
 * constructor compiles both stages, links them and throws Failure with the GL log if a step fails,
 * so a constructed object holds a linked program. A GL context must be current throughout, the
 * destructor included. The setters write to the program in use, so call use() first.
 */
#include "platform/render/shader_program.hpp"

#include <epoxy/gl.h>

#include "platform/core/failure.hpp"

namespace roadvex::platform {
namespace {

// Throws with the info log when a shader's compile or a program's link failed (the object is
// deleted first).
template <class GetIv, class GetLog, class Delete>
void check(GLuint object, GLenum status, GetIv getIv, GetLog getLog, Delete destroy, const char* what,
           const char* failed) {
  GLint ok = 0;
  getIv(object, status, &ok);
  if (ok) return;
  char log[2048] = {};
  getLog(object, sizeof log, nullptr, log);
  // The log belongs to the object, so it is read before the object is deleted.
  destroy(object);
  throw Failure("Shader {0} does not {1}: {2}", what, failed, std::string(log));
}

GLuint compile(GLenum kind, const std::string& source, const char* what) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  check(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader, what, "compile");
  return s;
}

}  // namespace

ShaderProgram::ShaderProgram(std::string_view defines, const std::string& vertex, const std::string& fragment,
                             const char* what) {
  // GLSL wants #version ahead of everything else, so the defines follow it; both stages get the
  // same ones.
  const std::string header = "#version 330 core\n" + std::string(defines);
  GLuint vs = compile(GL_VERTEX_SHADER, header + vertex, what);
  GLuint fs = 0;
  try {
    fs = compile(GL_FRAGMENT_SHADER, header + fragment, what);
  } catch (...) {
    // The destructor does not run when the constructor throws, so the vertex shader is freed here.
    glDeleteShader(vs);
    throw;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion and go away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  check(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, what, "link");
  id_ = p;
}

ShaderProgram::~ShaderProgram() {
  if (id_) glDeleteProgram(id_);
}

void ShaderProgram::use() const { glUseProgram(id_); }

// Asks GL once per name and caches the answer, including -1 for a name that is no active uniform;
// glUniform calls ignore location -1.
int ShaderProgram::loc(std::string_view name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  GLint l = glGetUniformLocation(id_, std::string(name).c_str());
  locations_.emplace(std::string(name), l);
  return l;
}

// GL_FALSE means no transpose: the elements are read column by column.
void ShaderProgram::setMat4(std::string_view n, const Mat4& m) { glUniformMatrix4fv(loc(n), 1, GL_FALSE, m.m); }
void ShaderProgram::setMat3(std::string_view n, const float m[9]) { glUniformMatrix3fv(loc(n), 1, GL_FALSE, m); }
void ShaderProgram::setVec2(std::string_view n, float x, float y) { glUniform2f(loc(n), x, y); }
void ShaderProgram::setVec3(std::string_view n, const Vec3& v) { glUniform3f(loc(n), v.x, v.y, v.z); }
void ShaderProgram::setColor3(std::string_view n, const Color& c, float s) { glUniform3f(loc(n), c.r * s, c.g * s, c.b * s); }
void ShaderProgram::setVec4(std::string_view n, float x, float y, float z, float w) { glUniform4f(loc(n), x, y, z, w); }
void ShaderProgram::setFloat(std::string_view n, float v) { glUniform1f(loc(n), v); }
void ShaderProgram::setInt(std::string_view n, int v) { glUniform1i(loc(n), v); }

}  // namespace roadvex::platform
