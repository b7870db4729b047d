#pragma once
// A linked GL program with its uniform locations looked up once by name. Needs a current GL
// context for every call, the destructor included.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"

namespace roadvex::platform {

class ShaderProgram {
 public:
  // Compiles "#version 330 core", then `defines`, then each stage's source; throws Failure with the
  // compiler's or linker's log, naming the program `what`.
  ShaderProgram(std::string_view defines, const std::string& vertex, const std::string& fragment, const char* what);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  unsigned id() const { return id_; }
  void use() const;
  // -1 for a name the program does not use (setting it is then a no-op, as in GL).
  int loc(std::string_view name);

  void setMat4(std::string_view n, const Mat4& m);
  void setMat3(std::string_view n, const float m[9]);
  void setVec2(std::string_view n, float x, float y);
  void setVec3(std::string_view n, const Vec3& v);
  void setColor3(std::string_view n, const Color& c, float scale = 1);
  void setVec4(std::string_view n, float x, float y, float z, float w);
  void setFloat(std::string_view n, float v);
  void setInt(std::string_view n, int v);

 private:
  unsigned id_ = 0;
  std::map<std::string, int, std::less<>> locations_;
};

}  // namespace roadvex::platform
