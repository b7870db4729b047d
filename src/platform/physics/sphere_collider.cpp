/*
 * Scales the radius by the largest absolute axis, for both the Bullet shape and closest points.
 */
#include "platform/physics/sphere_collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace roadvex::platform {

void SphereCollider::setRadius(float radius) {
  radius = std::fabs(radius);
  // With the sign already dropped, -0.5 over 0.5 rebuilds nothing.
  if (radius == radius_) return;
  radius_ = radius;
  markShapeDirty();
}

float SphereCollider::worldRadius(const Vec3& scale) const {
  return radius_ * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}

std::unique_ptr<btCollisionShape> SphereCollider::createShape(const Vec3& scale, bool) {
  return std::make_unique<btSphereShape>(worldRadius(scale));
}

Vec3 SphereCollider::closestPointInShapeFrame(const Vec3& p, const Vec3& scale) const {
  float r = worldRadius(scale);
  float d = p.length();
  // Since r is never negative, a point at the centre (d = 0) returns before the division.
  return d <= r ? p : p * (r / d);
}

}  // namespace roadvex::platform
