/*
 * Keeps a collider registered with its PhysicsWorld and works out where its shape stands. Changes
 * to the shape are not applied here: they set shapeDirty_ and notify the world, if there is one,
 * and bounds() has the world sync before it reads shape_. Enabling registers with the current
 * world; disabling and destruction unregister from the one in world_.
 */
#include "platform/physics/collider.hpp"

#include <btBulletDynamicsCommon.h>

#include "platform/core/scene_object.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/physics_world.hpp"

namespace roadvex::platform {

namespace {
std::uint64_t g_nextColliderId = 1;
}

Collider::Collider() : id_(g_nextColliderId++) {}

Collider::~Collider() {
  if (world_) world_->removeCollider(*this);
}

void Collider::setIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  markShapeDirty();
}

void Collider::setCenter(const Vec3& center) {
  if (center_ == center) return;
  center_ = center;
  markShapeDirty();
}

void Collider::markShapeDirty() {
  shapeDirty_ = true;
  if (world_) world_->markStructureDirty();
}

Body* Collider::attachedBody() const {
  if (body_) return body_;
  return world_ ? world_->bodyOf(*this) : nullptr;
}

SceneObject& Collider::ownerObject() const {
  Body* b = attachedBody();
  return b ? b->object() : object();
}

Vec3 Collider::shapePosition() const { return transform().transformPoint(center_); }
Quat Collider::shapeRotation() const { return transform().rotation(); }

void Collider::shapePoseIn(const Transform& object, Vec3& position, Quat& rotation) const {
  Vec3 p = center_;
  Quat r;
  const Transform* t = &transform();
  // Climbs from the collider towards object and stops before applying object's own placement. With
  // a child at (1, 0, 0), unrotated and unscaled, and center (0.5, 0, 0), p becomes 1.5 along x;
  // an object scale of 2 then makes it 3.
  for (; t && t != &object; t = t->parent()) {
    p = t->localRotation() * Vec3::scale(p, t->localScale()) + t->localPosition();
    r = t->localRotation() * r;
  }
  if (t) {
    position = Vec3::scale(p, object.lossyScale());
    rotation = r.normalized();
    return;
  }
  // Not below the object: through world placements.
  const Quat objectRotInv = object.rotation().normalized().inverse();
  position = objectRotInv * (shapePosition() - object.position());
  rotation = (objectRotInv * shapeRotation()).normalized();
}

Vec3 Collider::closestPoint(const Vec3& point) const {
  Vec3 origin = shapePosition();
  Quat rot = shapeRotation();
  // Only rotation and origin are undone: the shape frame stays in world units, so the scale is
  // passed on separately.
  Vec3 local = rot.inverse() * (point - origin);
  return origin + rot * closestPointInShapeFrame(local, transform().lossyScale());
}

Bounds Collider::bounds() const {
  if (world_) world_->syncIfNeeded();
  Vec3 p = shapePosition();
  if (!shape_) return {p, p};
  btVector3 mn, mx;
  shape_->getAabb(bullet::pose(p, shapeRotation()), mn, mx);
  return {bullet::fromBt(mn), bullet::fromBt(mx)};
}

void Collider::onEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->addCollider(*this);
}

void Collider::onDisable() {
  if (world_) world_->removeCollider(*this);
}

void Collider::onDestroy() {
  // Picked before the removal, so it does not depend on what that leaves in world_. A collider
  // that is in no world has its pairs forgotten by the current one.
  PhysicsWorld* w = world_ ? world_ : PhysicsWorld::current();
  if (world_) world_->removeCollider(*this);
  if (w) w->forgetPairsOf(*this);
}

}  // namespace roadvex::platform
