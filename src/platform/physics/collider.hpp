#pragma once
// Base of the collider components. A collider below a Body (on the body's object or a descendant)
// is part of that body's compound shape; one without a body in its parents is static. A trigger
// collider never pushes anything: it reports entries of other colliders instead.
#include <cstdint>
#include <memory>

#include "platform/core/component.hpp"
#include "platform/physics/physics_types.hpp"

class btCollisionShape;
class btCollisionObject;

namespace roadvex::platform {

class Body;
class PhysicsWorld;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);
  // Offset of the shape in the object's local space (scaled with the object).
  Vec3 center() const { return center_; }
  void setCenter(const Vec3& center);
  // Surface material: friction is averaged over a touching pair, bounciness takes the larger.
  float friction() const { return friction_; }
  void setFriction(float friction) { friction_ = friction; }
  float bounciness() const { return bounciness_; }
  void setBounciness(float bounciness) { bounciness_ = bounciness; }

  PhysicsWorld* world() const { return world_; }
  // The body this collider moves with (null when static or not yet in a world).
  Body* attachedBody() const;
  // The object that hears this collider's contacts first: the body's object, else its own.
  SceneObject& ownerObject() const;
  // The point of the collider nearest to `point` (the point itself when inside); world space.
  Vec3 closestPoint(const Vec3& point) const;
  // World-space bounding box of the shape (a point at the position when the shape is empty).
  Bounds bounds() const;
  // World placement of the shape: position (center applied) and rotation.
  Vec3 shapePosition() const;
  Quat shapeRotation() const;
  // Placement of the shape in the unscaled frame of `object` (itself or an ancestor), composed
  // from the local placements between the two: exactly the same while they are, wherever the
  // object is and however it is turned.
  void shapePoseIn(const Transform& object, Vec3& position, Quat& rotation) const;

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // Builds the engine shape for the collider's world scale; null when there is nothing to collide.
  // `forBody` is true when the shape becomes part of a moving body.
  virtual std::unique_ptr<btCollisionShape> createShape(const Vec3& scale, bool forBody) = 0;
  // Nearest point in the collider's shape frame (origin at shapePosition, axes of shapeRotation).
  virtual Vec3 closestPointInShapeFrame(const Vec3& p, const Vec3& scale) const = 0;
  // Size, center or other shape data changed: rebuilt before the next step or query.
  void markShapeDirty();

 private:
  friend class PhysicsWorld;
  friend class Body;

  PhysicsWorld* world_ = nullptr;
  Body* body_ = nullptr;               // body whose compound (or trigger following) holds the shape
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> ownObject_;  // static or trigger collision object
  bool inCompound_ = false;
  bool shapeDirty_ = true;
  bool builtForBody_ = false;
  Vec3 builtScale_{1, 1, 1};
  Vec3 ownPosition_;                   // last placement pushed to ownObject_
  Quat ownRotation_;
  std::uint64_t syncedPlacement_ = ~std::uint64_t{0};  // transform's placementVersion at the last sync
  Vec3 childPosition_;                 // last placement inside the body's compound
  Quat childRotation_;
  std::uint64_t id_;
  bool isTrigger_ = false;
  Vec3 center_;
  float friction_ = 0.6f;
  float bounciness_ = 0.0f;
};

}  // namespace roadvex::platform
