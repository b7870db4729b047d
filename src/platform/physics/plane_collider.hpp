#pragma once
#include "platform/physics/collider.hpp"

namespace roadvex::platform {

// An unbounded flat ground: the plane through the collider's position (center applied), facing
// the object's up axis, solid below. Unlike a box of any size it stays exact however far out a
// contact lies, and meeting it costs one support point of the other shape. Static only: below a
// body it collides with nothing.
class PlaneCollider : public Collider {
 protected:
  std::unique_ptr<btCollisionShape> createShape(const Vec3& scale, bool forBody) override;
  Vec3 closestPointInShapeFrame(const Vec3& p, const Vec3& scale) const override;
};

}  // namespace roadvex::platform
