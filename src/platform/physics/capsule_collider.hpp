#pragma once
#include "platform/physics/collider.hpp"

namespace roadvex::platform {

// A capsule along a local axis (0 = x, 1 = y, 2 = z); `height` includes both caps and is never
// less than twice the radius.
class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius);
  float height() const { return height_; }
  void setHeight(float height);
  int direction() const { return direction_; }
  void setDirection(int axis);

 protected:
  std::unique_ptr<btCollisionShape> createShape(const Vec3& scale, bool forBody) override;
  Vec3 closestPointInShapeFrame(const Vec3& p, const Vec3& scale) const override;

 private:
  // Radius and half the length of the inner segment, in world units.
  void worldSize(const Vec3& scale, float& radius, float& halfSegment) const;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace roadvex::platform
