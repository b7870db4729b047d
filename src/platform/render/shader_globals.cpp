/*
 * Keeps one process-wide table of named floats, named vectors and a level-of-detail limit, and
 * computes the world bend from it. Setters overwrite by name, and getters give zero for unknown
 * names, so the has-functions tell unset from zero. bendPoint reads its parameters from the table
 * on each call and passes them to bendOffset, which depends on its arguments alone.
 */
#include "platform/render/shader_globals.hpp"

#include <map>

namespace roadvex::platform {
namespace {

struct Globals {
  // std::less<> lets find take a string_view without building a std::string.
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, Vec4, std::less<>> vectors;
  int maximumLOD = 2147483647;
};

Globals& globals() {
  static Globals g;
  return g;
}

}  // namespace

void ShaderGlobals::setFloat(std::string_view name, float value) { globals().floats[std::string(name)] = value; }
void ShaderGlobals::setVector(std::string_view name, const Vec4& value) { globals().vectors[std::string(name)] = value; }

float ShaderGlobals::getFloat(std::string_view name) {
  auto& f = globals().floats;
  auto it = f.find(name);
  return it == f.end() ? 0.0f : it->second;
}

Vec4 ShaderGlobals::getVector(std::string_view name) {
  auto& v = globals().vectors;
  auto it = v.find(name);
  return it == v.end() ? Vec4{} : it->second;
}

bool ShaderGlobals::hasFloat(std::string_view name) { return globals().floats.find(name) != globals().floats.end(); }
bool ShaderGlobals::hasVector(std::string_view name) { return globals().vectors.find(name) != globals().vectors.end(); }
void ShaderGlobals::setMaximumLOD(int lod) { globals().maximumLOD = lod; }
int ShaderGlobals::maximumLOD() { return globals().maximumLOD; }

void ShaderGlobals::clear() { globals() = Globals{}; }

Vec3 bendOffset(const Vec3& p, const Vec3& amount, const Vec3& origin, float falloff, float power) {
  if (amount == Vec3{}) return {};
  float dx = p.x - origin.x, dz = p.z - origin.z;
  // Height is ignored. 30 units away with falloff 10 and power 2 gives d = 20 and a factor of 400.
  float d = std::max(std::sqrt(dx * dx + dz * dz) - std::max(falloff, 0.0f), 0.0f);
  // A positive exponent keeps pow(0, e) at 0; pow(0, 0) is 1 and would shift points inside the
  // falloff radius.
  float e = std::max(power, 0.01f);
  return amount * std::pow(d, e);
}

Vec3 ShaderGlobals::bendPoint(const Vec3& p) {
  Vec4 a = getVector("_BendAmount");
  Vec4 o = getVector("_BendOrigin");
  float power = hasFloat("_Power") ? getFloat("_Power") : 1.0f;
  return p + bendOffset(p, {a.x, a.y, a.z}, {o.x, o.y, o.z}, getFloat("_BendFalloff"), power);
}

}  // namespace roadvex::platform
