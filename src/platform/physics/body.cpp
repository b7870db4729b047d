/*
 * Drives a Bullet rigid body on behalf of a scene object, turning calls into forces, velocities
 * and placements. Bullet's frame sits at the centre of mass, so bodyPoseFromObject adds the
 * rotated centre and position() takes it off again. Changes of kind or centre of mass mark the
 * compound dirty, and ensureBuilt has the world sync before a derived value is read. Lasting
 * forces gather in the pending fields, while impulses and velocity changes reach Bullet at once.
 */
#include "platform/physics/body.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/physics_world.hpp"

namespace roadvex::platform {

using bullet::fromBt;
using bullet::toBt;

Body::Body() : emptyShape_(std::make_unique<btEmptyShape>()) {
  // Bullet keeps a raw pointer to the empty shape, so emptyShape_ is declared before rigid_ and
  // outlives it on destruction.
  btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, emptyShape_.get(), toBt(inertia_));
  info.m_linearDamping = 0;   // drag is applied by the world, proportional to speed and step
  info.m_angularDamping = 0;
  rigid_ = std::make_unique<btRigidBody>(info);
  rigid_->setUserPointer(this);
  rigid_->setUserIndex(bullet::kBodyObject);
  rigid_->setFlags(rigid_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rigid_->setSleepingThresholds(kSleepSpeed, kSleepTurnRate);
}

bool Body::isSleeping() const { return !kinematic_ && rigid_->getActivationState() == ISLAND_SLEEPING; }

void Body::wakeUp() {
  if (!kinematic_) rigid_->activate(true);
}

Body::~Body() {
  // The body must leave the world here, while rigid_ still exists; members are destroyed only
  // after this.
  if (world_) world_->removeBody(*this);
}

void Body::onEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->addBody(*this);
}

void Body::onDisable() {
  if (world_) world_->removeBody(*this);
}

void Body::onDestroy() {
  if (world_) world_->removeBody(*this);
}

void Body::ensureBuilt() const {
  if (world_ && (compoundDirty_ || !inWorld_)) world_->syncTransforms();
}

void Body::setMass(float mass) {
  float old = mass_;
  // The floor keeps the next call's division by the old mass from hitting zero, and Bullet would
  // take a mass of 0 as immovable. From mass 1 to 4, an inertia of 0.1 becomes 0.4.
  mass_ = std::max(mass, 1e-6f);
  inertia_ *= mass_ / old;  // same shape, so the inertia scales with the mass
  updateMassProperties();
}

void Body::setIsKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (!kinematic) {
    // Taking over from code: start from rest rather than from the last kinematic motion.
    rigid_->setLinearVelocity(btVector3(0, 0, 0));
    rigid_->setAngularVelocity(btVector3(0, 0, 0));
  }
  // Mass and flags change at once, so an impulse right after making a body dynamic takes effect;
  // the world re-enters the body with its new kind at the next sync.
  int flags = rigid_->getCollisionFlags();
  rigid_->setCollisionFlags(kinematic ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT)
                                      : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT));
  updateMassProperties();
  compoundDirty_ = true;
  if (world_) world_->markStructureDirty();
}

void Body::setConstraints(BodyConstraints constraints) {
  constraints_ = constraints;
  applyConstraintFactors();
}

void Body::setFreezeRotation(bool freeze) {
  // Clearing drops every rotation bit, also an axis locked on its own, and keeps the position
  // bits: 20 (position Y, rotation X) becomes 116 when frozen and 4 when freed.
  constraints_ = freeze ? (constraints_ | BodyConstraints::FreezeRotation)
                        : static_cast<BodyConstraints>(static_cast<std::uint32_t>(constraints_) &
                                                       ~static_cast<std::uint32_t>(BodyConstraints::FreezeRotation));
  applyConstraintFactors();
}

void Body::applyConstraintFactors() {
  auto free = [this](BodyConstraints c) { return any(constraints_ & c) ? 0.0f : 1.0f; };
  rigid_->setLinearFactor(btVector3(free(BodyConstraints::FreezePositionX), free(BodyConstraints::FreezePositionY),
                                    free(BodyConstraints::FreezePositionZ)));
  rigid_->setAngularFactor(btVector3(free(BodyConstraints::FreezeRotationX), free(BodyConstraints::FreezeRotationY),
                                     free(BodyConstraints::FreezeRotationZ)));
  // The factors only scale later changes, so spin already present about a locked axis must be
  // removed here.
  if (any(constraints_ & BodyConstraints::FreezeRotation)) {
    btVector3 w = rigid_->getAngularVelocity() * rigid_->getAngularFactor();
    rigid_->setAngularVelocity(w);
  }
}

Vec3 Body::velocity() const { return fromBt(rigid_->getLinearVelocity()); }

void Body::setVelocity(const Vec3& v) {
  if (kinematic_) return;
  // Waking only on a change lets code set the same velocity every frame without keeping a resting
  // body awake.
  if (toBt(v) != rigid_->getLinearVelocity()) wakeUp();
  rigid_->setLinearVelocity(toBt(v));
}

Vec3 Body::angularVelocity() const { return fromBt(rigid_->getAngularVelocity()); }

void Body::setAngularVelocity(const Vec3& w) {
  if (kinematic_) return;
  const btVector3 value = toBt(w) * rigid_->getAngularFactor();
  if (value != rigid_->getAngularVelocity()) wakeUp();
  rigid_->setAngularVelocity(value);
}

Vec3 Body::pointVelocity(const Vec3& worldPoint) const {
  return fromBt(rigid_->getVelocityInLocalPoint(toBt(worldPoint) - rigid_->getCenterOfMassPosition()));
}

void Body::setCenterOfMass(const Vec3& local) {
  // Read before centerOfMass_ changes, because position() subtracts the current one.
  Vec3 objectPos = position();
  Quat objectRot = rotation();
  autoCenterOfMass_ = false;
  centerOfMass_ = local;
  compoundDirty_ = true;
  if (world_) world_->markStructureDirty();
  // Keep the object where it is: the body frame moves with the centre of mass.
  Vec3 p;
  Quat q;
  bodyPoseFromObject(objectPos, objectRot, p, q);
  rigid_->setWorldTransform(bullet::pose(p, q));
  // Bullet derives a kinematic body's velocity from the gap between these two poses, so a shifted
  // frame alone must not open one.
  rigid_->setInterpolationWorldTransform(rigid_->getWorldTransform());
}

void Body::resetCenterOfMass() {
  if (autoCenterOfMass_) return;
  autoCenterOfMass_ = true;
  compoundDirty_ = true;
  if (world_) world_->markStructureDirty();
}

Vec3 Body::worldCenterOfMass() const {
  ensureBuilt();
  if (!world_) return transform().position() + transform().rotation() * centerOfMass_;
  return fromBt(rigid_->getCenterOfMassPosition());
}

void Body::bodyPoseFromObject(const Vec3& objectPos, const Quat& objectRot, Vec3& pos, Quat& rot) const {
  rot = objectRot.normalized();
  // Object at (10, 0, 0), unrotated, with centre (0, 0.5, 0): the body goes to (10, 0.5, 0), and
  // position() returns (10, 0, 0) again.
  pos = objectPos + rot * centerOfMass_;
}

Vec3 Body::position() const {
  if (!world_) return transform().position();
  const btTransform& t = rigid_->getWorldTransform();
  return fromBt(t.getOrigin()) - fromBt(t.getRotation()) * centerOfMass_;
}

Quat Body::rotation() const {
  if (!world_) return transform().rotation();
  return fromBt(rigid_->getWorldTransform().getRotation());
}

void Body::setPosition(const Vec3& p) {
  transform().setPosition(p);
  hasMoveTarget_ = false;
  if (world_) world_->syncBodyPlacement(*this);
}

void Body::setRotation(const Quat& q) {
  transform().setRotation(q);
  hasMoveTarget_ = false;
  if (world_) world_->syncBodyPlacement(*this);
}

void Body::movePosition(const Vec3& p) {
  if (!kinematic_) return setPosition(p);
  // Only one half of the target is given, so the other is filled from the present placement; a
  // later moveRotation then keeps this position.
  if (!hasMoveTarget_) moveRotation_ = rotation();
  movePosition_ = p;
  hasMoveTarget_ = true;
}

void Body::moveRotation(const Quat& q) {
  if (!kinematic_) return setRotation(q);
  if (!hasMoveTarget_) movePosition_ = position();
  moveRotation_ = q.normalized();
  hasMoveTarget_ = true;
}

void Body::addForce(const Vec3& v, ForceMode mode) {
  if (kinematic_) return;
  if (v != Vec3{}) wakeUp();
  switch (mode) {
    case ForceMode::Force: pendingForce_ += v; break;
    case ForceMode::Acceleration: pendingAcceleration_ += v; break;
    case ForceMode::Impulse: rigid_->applyCentralImpulse(toBt(v)); break;
    case ForceMode::VelocityChange:
      // setLinearVelocity ignores the axis factors, unlike applyCentralImpulse, so a locked axis
      // is masked by hand.
      rigid_->setLinearVelocity(rigid_->getLinearVelocity() + toBt(v) * rigid_->getLinearFactor());
      break;
  }
}

void Body::addForceAtPosition(const Vec3& v, const Vec3& worldPoint, ForceMode mode) {
  if (kinematic_) return;
  addForce(v, mode);
  // The turning part: the same vector's moment about the centre of mass.
  Vec3 arm = worldPoint - worldCenterOfMass();
  // A velocity change times mass is an impulse, an acceleration times mass a force, so the moment
  // passes through the inertia. Mass 2, change (0, 3, 0), arm (1, 0, 0): torque impulse (0, 0, 6).
  addTorque(Vec3::cross(arm, mode == ForceMode::VelocityChange || mode == ForceMode::Acceleration ? v * mass_ : v),
            mode == ForceMode::VelocityChange ? ForceMode::Impulse
            : mode == ForceMode::Acceleration ? ForceMode::Force
                                              : mode);
}

void Body::addTorque(const Vec3& v, ForceMode mode) {
  if (kinematic_) return;
  // The impulse is divided by the inertia at once, so pending collider changes must be built in
  // first.
  if (mode == ForceMode::Impulse) ensureBuilt();
  if (v != Vec3{}) wakeUp();
  switch (mode) {
    case ForceMode::Force: pendingTorque_ += v; break;
    case ForceMode::Acceleration: pendingAngularAcceleration_ += v; break;
    case ForceMode::Impulse: rigid_->applyTorqueImpulse(toBt(v)); break;
    case ForceMode::VelocityChange:
      rigid_->setAngularVelocity(rigid_->getAngularVelocity() + toBt(v) * rigid_->getAngularFactor());
      break;
  }
}

void Body::updateMassProperties() {
  if (kinematic_) {
    // Mass 0 makes the body immovable for Bullet; mass_ and inertia_ keep their values for the
    // return to dynamic.
    rigid_->setMassProps(0, btVector3(0, 0, 0));
  } else {
    rigid_->setMassProps(mass_, toBt(inertia_));
  }
  rigid_->updateInertiaTensor();
}

}  // namespace roadvex::platform
