/*
 * Turns an edge-length size and the object's scale into a Bullet box, and clamps points to that
 * same box for closest-point queries.
 */
#include "platform/physics/box_collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_convert.hpp"

namespace roadvex::platform {

void BoxCollider::setSize(const Vec3& size) {
  // A negative edge gives the same box as a positive one, so only the magnitude is kept and
  // compared.
  Vec3 s{std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)};
  if (s == size_) return;
  size_ = s;
  markShapeDirty();
}

std::unique_ptr<btCollisionShape> BoxCollider::createShape(const Vec3& scale, bool) {
  Vec3 half{size_.x * std::fabs(scale.x) * 0.5f, size_.y * std::fabs(scale.y) * 0.5f,
            size_.z * std::fabs(scale.z) * 0.5f};
  auto box = std::make_unique<btBoxShape>(bullet::toBt(half));
  // Thin boxes (road plates, walls) keep their true size: the margin may not exceed half a side.
  float smallest = std::min({half.x, half.y, half.z});
  if (smallest < box->getMargin()) box->setMargin(std::max(0.0f, smallest));
  return box;
}

Vec3 BoxCollider::closestPointInShapeFrame(const Vec3& p, const Vec3& scale) const {
  Vec3 h{size_.x * std::fabs(scale.x) * 0.5f, size_.y * std::fabs(scale.y) * 0.5f, size_.z * std::fabs(scale.z) * 0.5f};
  // Half sizes (1, 1, 1): (3, 0.5, 0) gives (1, 0.5, 0); a point inside comes back unchanged.
  return {std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y), std::clamp(p.z, -h.z, h.z)};
}

}  // namespace roadvex::platform
