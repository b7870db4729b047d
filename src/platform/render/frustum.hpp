#pragma once
// The six planes of a view-projection matrix, for culling bounding spheres. A sphere is culled
// only when it lies wholly outside one plane, so everything that may show stays.
#include "platform/core/math.hpp"

namespace roadvex::platform {

struct Frustum {
  // Normalised planes (xyz normal pointing inward, w offset): left, right, bottom, top, near, far.
  Vec4 planes[6];

  // The planes of clip space -w <= x, y, z <= w of `viewProj` (GL clip space).
  static Frustum fromMatrix(const Mat4& viewProj);
  bool sphereVisible(const Vec3& center, float radius) const;
};

}  // namespace roadvex::platform
