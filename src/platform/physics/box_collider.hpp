#pragma once
#include "platform/physics/collider.hpp"

namespace roadvex::platform {

// A box of `size` (full edge lengths, local units) around the collider's center.
class BoxCollider : public Collider {
 public:
  Vec3 size() const { return size_; }
  void setSize(const Vec3& size);

 protected:
  std::unique_ptr<btCollisionShape> createShape(const Vec3& scale, bool forBody) override;
  Vec3 closestPointInShapeFrame(const Vec3& p, const Vec3& scale) const override;

 private:
  Vec3 size_{1, 1, 1};
};

}  // namespace roadvex::platform
