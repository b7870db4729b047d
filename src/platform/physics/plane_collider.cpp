/*
 * Builds a static plane through the local origin facing +Y, and clamps points to the half-space
 * below it.
 */
#include "platform/physics/plane_collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace roadvex::platform {

std::unique_ptr<btCollisionShape> PlaneCollider::createShape(const Vec3&, bool forBody) {
  if (forBody) return nullptr;  // unbounded: no moving compound can hold it
  return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
}

Vec3 PlaneCollider::closestPointInShapeFrame(const Vec3& p, const Vec3&) const {
  // Only height is clamped: (3, 2, 5) gives (3, 0, 5).
  return {p.x, std::min(p.y, 0.0f), p.z};
}

}  // namespace roadvex::platform
