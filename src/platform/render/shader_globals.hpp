#pragma once
// Global shader parameters and the world-bending term they drive.
//
// Named floats and vectors set here reach every material's shader. The renderer reads the bend
// parameters "_BendAmount" (x, y, z offset per unit of distance^power), "_BendOrigin" (the point the
// world bends away from), "_BendFalloff" (distance without bend around the origin) and "_Power"
// (exponent of the distance). With a zero "_BendAmount" nothing moves.
#include <string>
#include <string_view>

#include "platform/core/math.hpp"

namespace roadvex::platform {

class ShaderGlobals {
 public:
  static void setFloat(std::string_view name, float value);
  static void setVector(std::string_view name, const Vec4& value);
  static void setVector(std::string_view name, const Vec3& value) { setVector(name, Vec4{value.x, value.y, value.z, 0}); }
  // Zero (or the zero vector) for a name never set.
  static float getFloat(std::string_view name);
  static Vec4 getVector(std::string_view name);
  static bool hasFloat(std::string_view name);
  static bool hasVector(std::string_view name);
  // The global shader level-of-detail limit (2147483647 = no limit). Below 300 the renderer drops
  // specular highlights and point/spot lights.
  static void setMaximumLOD(int lod);
  static int maximumLOD();
  // Forgets every value (tests, scene resets).
  static void clear();

  // The bend as the vertex shader applies it, for CPU-side use (picking, tests).
  static Vec3 bendPoint(const Vec3& worldPoint);
};

// The bend term itself: offset of a world point for the given parameters.
Vec3 bendOffset(const Vec3& worldPoint, const Vec3& amount, const Vec3& origin, float falloff, float power);

}  // namespace roadvex::platform
