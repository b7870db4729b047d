/*
 * Turns a radius, a total height and an axis into a Bullet capsule and finds nearest points on it.
 * Both paths take their size from worldSize, so the shape and the queries agree under scaling. The
 * setters mark the shape for rebuilding.
 */
#include "platform/physics/capsule_collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace roadvex::platform {

void CapsuleCollider::setRadius(float radius) {
  radius_ = std::fabs(radius);
  markShapeDirty();
}

void CapsuleCollider::setHeight(float height) {
  height_ = std::fabs(height);
  markShapeDirty();
}

void CapsuleCollider::setDirection(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  markShapeDirty();
}

void CapsuleCollider::worldSize(const Vec3& scale, float& radius, float& halfSegment) const {
  Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  float along = s[direction_];
  // The larger cross scale keeps the section round. With the default sizes and scale (2, 1, 1),
  // radius becomes 1 and height max(2, 2) = 2, so halfSegment is 0 and the capsule is a sphere.
  float across = std::max(s[(direction_ + 1) % 3], s[(direction_ + 2) % 3]);
  radius = radius_ * across;
  float height = std::max(height_ * along, 2.0f * radius);
  halfSegment = height * 0.5f - radius;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::createShape(const Vec3& scale, bool) {
  float r, half;
  worldSize(scale, r, half);
  // Bullet measures a capsule's height between the cap centers, hence 2 * half and not the full
  // height.
  switch (direction_) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, 2.0f * half);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, 2.0f * half);
    default: return std::make_unique<btCapsuleShape>(r, 2.0f * half);
  }
}

Vec3 CapsuleCollider::closestPointInShapeFrame(const Vec3& p, const Vec3& scale) const {
  float r, half;
  worldSize(scale, r, half);
  Vec3 onAxis;
  onAxis[direction_] = std::clamp(p[direction_], -half, half);
  Vec3 d = p - onAxis;
  float l = d.length();
  return l <= r ? p : onAxis + d * (r / l);
}

}  // namespace roadvex::platform
