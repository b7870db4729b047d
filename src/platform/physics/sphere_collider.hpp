#pragma once
#include "platform/physics/collider.hpp"

namespace roadvex::platform {

// A sphere around the collider's center; the radius scales with the largest scale axis.
class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius);

 protected:
  std::unique_ptr<btCollisionShape> createShape(const Vec3& scale, bool forBody) override;
  Vec3 closestPointInShapeFrame(const Vec3& p, const Vec3& scale) const override;

 private:
  float worldRadius(const Vec3& scale) const;
  float radius_ = 0.5f;
};

}  // namespace roadvex::platform
