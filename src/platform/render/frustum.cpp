/*
 * Turns a view-projection matrix into six inward-facing planes and tests bounding spheres against
 * them.
 */
#include "platform/render/frustum.hpp"

#include <cmath>

namespace roadvex::platform {

Frustum Frustum::fromMatrix(const Mat4& m) {
  Frustum f;
  auto row = [&](int r) { return Vec4{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // Clip x >= -w means (r3 + r0) dot p >= 0, so sums and differences of rows are the planes.
  f.planes[0] = r3 + r0;
  f.planes[1] = r3 - r0;
  f.planes[2] = r3 + r1;
  f.planes[3] = r3 - r1;
  f.planes[4] = r3 + r2;
  f.planes[5] = r3 - r2;
  for (Vec4& p : f.planes) {
    const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // Unit normals make the plane value a true distance, comparable with a radius.
    if (l > 0) p = p * (1.0f / l);
  }
  return f;
}

bool Frustum::sphereVisible(const Vec3& c, float r) const {
  for (const Vec4& p : planes)
    if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
  return true;
}

}  // namespace roadvex::platform
