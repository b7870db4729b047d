// Keeping Bullet in step with the scene: which body each collider belongs to, compound shapes
// and mass properties, and placements taken over from moved transforms.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/scene_object.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"

namespace roadvex::platform {

using bullet::fromBt;
using bullet::toBt;

// The search starts at the collider's own object and climbs to the root, so the nearest usable
// body wins. A body that is disabled or belongs to another world is passed over and the climb
// continues.
Body* PhysicsWorld::findBodyFor(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (Body* b = t->object().getComponent<Body>())
      if (b->world_ == this && b->isActiveAndEnabled()) return b;
  return nullptr;
}

// Undoes attachCollider but keeps c.shape_ alive. The compound and the world hold plain pointers,
// so both must let go of the shape or object before it is destroyed.
void PhysicsWorld::detachCollider(Collider& c) {
  if (c.inCompound_ && c.body_) {
    Body& b = *c.body_;
    std::erase(b.children_, &c);
    if (b.compound_ && c.shape_) b.compound_->removeChildShape(c.shape_.get());
    // Mass, inertia and centre still include the removed part until rebuildBody runs.
    b.compoundDirty_ = true;
  }
  c.inCompound_ = false;
  if (c.ownObject_) {
    world_->removeCollisionObject(c.ownObject_.get());
    c.ownObject_.reset();
  }
  c.body_ = nullptr;
}

// The collider must be detached first: the old shape is destroyed here, and a compound or
// collision object still using it would be left with a dangling pointer.
void PhysicsWorld::attachCollider(Collider& c, Body* body) {
  Vec3 scale = c.transform().lossyScale();
  c.shape_.reset();
  c.shape_ = c.createShape(scale, body != nullptr);
  // The scale and the kind of owner the shape was built for are kept so that syncTransforms can
  // tell when it has to be built again.
  c.builtScale_ = scale;
  c.builtForBody_ = body != nullptr;
  c.shapeDirty_ = false;
  c.body_ = body;
  // The collider keeps its body but has no presence in Bullet. syncTransforms does not take this
  // state alone as a reason to rebuild.
  if (!c.shape_) return;
  c.shape_->setUserPointer(&c);
  // Solid colliders of a body only join its list here; rebuildBody puts them into the compound. A
  // trigger gets an object of its own even on a body, so it adds neither mass nor solid contact.
  if (body && !c.isTrigger_) {
    body->children_.push_back(&c);
    body->compoundDirty_ = true;
    c.inCompound_ = true;
    return;
  }
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(c.shape_.get());
  object->setUserPointer(&c);
  object->setUserIndex(bullet::kColliderObject);
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // An object that follows a body will move, so it is kinematic; one without a body is static.
  flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object->setCollisionFlags(flags);
  object->setActivationState(DISABLE_DEACTIVATION);
  object->setFriction(c.friction_);
  object->setRestitution(c.bounciness_);
  c.ownPosition_ = c.shapePosition();
  c.ownRotation_ = c.shapeRotation();
  c.ownPlacedFor_ = narrowPhases_;
  object->setWorldTransform(bullet::pose(c.ownPosition_, c.ownRotation_));
  object->setInterpolationWorldTransform(object->getWorldTransform());
  world_->addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  c.ownObject_ = std::move(object);
}

namespace {

// Returns the volume of the shape's bounding box in its own axes, used as the part's weight when
// mass is shared out. The floor keeps a flat shape from giving zero, so the total can be divided
// by.
float boundsVolume(const btCollisionShape& shape, Vec3& localCenter) {
  btVector3 mn, mx;
  shape.getAabb(btTransform::getIdentity(), mn, mx);
  localCenter = fromBt((mn + mx) * 0.5f);
  btVector3 e = mx - mn;
  return std::max(e.x() * e.y() * e.z(), 1e-9f);
}

}  // namespace

// Reconfigures the existing rigid body from its list of solid colliders: centre of mass, inertia,
// compound, flags and pose, in that order, since each later step uses the earlier ones. It leaves
// the world first because Bullet's cached contact pairs refer to the old shape.
void PhysicsWorld::rebuildBody(Body& b) {
  if (b.inWorld_) world_->removeRigidBody(b.rigid_.get());
  b.inWorld_ = false;
  const Vec3 objectPos = b.transform().position();
  const Quat objectRot = b.transform().rotation().normalized();

  struct Part {
    Collider* c;
    Vec3 pos;
    Quat rot;
    Vec3 center;  // of the bounds, relative to the object
    float volume;
  };
  // Kept from rebuild to rebuild: an obstacle knocked loose in play rebuilds without allocating.
  static thread_local std::vector<Part> parts;
  parts.clear();
  float totalVolume = 0;
  for (Collider* c : b.children_) {
    Part p{c, {}, {}, {}, 0};
    c->shapePoseIn(b.transform(), p.pos, p.rot);
    Vec3 shapeCenter;
    // The shape is never null here: attachCollider lists a collider only after its shape was made.
    p.volume = boundsVolume(*c->shape_, shapeCenter);
    p.center = p.pos + p.rot * shapeCenter;
    totalVolume += p.volume;
    parts.push_back(p);
    c->childPosition_ = p.pos;
    c->childRotation_ = p.rot;
  }
  if (b.autoCenterOfMass_) {
    Vec3 com;
    // Volume-weighted mean: volumes 3 at x = 0 and 1 at x = 4 put the centre at x = 1. With no
    // parts the centre stays at the object's origin.
    for (auto& p : parts) com += p.center * (p.volume / totalVolume);
    b.centerOfMass_ = com;
  }

  // Inertia about the centre of mass: each part's own (rotated) plus the parallel-axis term.
  Vec3 inertia;
  for (auto& p : parts) {
    // Mass is shared by bounds volume: with a mass of 1200, a part holding 3 of 4 units gets 900.
    float m = b.mass_ * p.volume / totalVolume;
    btVector3 own;
    p.c->shape_->calculateLocalInertia(m, own);
    btMatrix3x3 r(toBt(p.rot));
    Vec3 d = p.center - b.centerOfMass_;
    for (int k = 0; k < 3; ++k) {
      float rotated = 0;
      // Diagonal of the rotated inertia tensor. A quarter turn about z makes own (1, 2, 3) into
      // (2, 1, 3); off-diagonal terms are not kept.
      for (int j = 0; j < 3; ++j) rotated += r[k][j] * r[k][j] * own[j];
      // The bracket is the squared distance from axis k. For m = 2 and d = (3, 0, 4), the terms
      // added are 32, 50 and 18.
      inertia[k] += rotated + m * (d.sqrLength() - d[k] * d[k]);
    }
  }
  if (parts.empty()) inertia = Vec3::one() * (0.1f * b.mass_);  // a solid ball of radius 0.5
  for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], 1e-6f);
  b.inertia_ = inertia;

  // The rigid body still points at the old compound until setCollisionShape below, which is why it
  // must be out of the world by now.
  b.compound_.reset();
  if (!parts.empty()) {
    b.compound_ = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
    // Bullet takes a rigid body's origin as its centre of mass, so children are placed relative to
    // it: a part at x = 4 with the centre at x = 1 sits at 3.
    for (auto& p : parts) b.compound_->addChildShape(bullet::pose(p.pos - b.centerOfMass_, p.rot), p.c->shape_.get());
    b.rigid_->setCollisionShape(b.compound_.get());
    b.rigid_->setFriction(parts.front().c->friction_);
    b.rigid_->setRestitution(parts.front().c->bounciness_);
  } else {
    b.rigid_->setCollisionShape(b.emptyShape_.get());
  }

  int flags = b.rigid_->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  flags = b.kinematic_ ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT) : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  b.rigid_->setCollisionFlags(flags);
  b.updateMassProperties();
  b.applyConstraintFactors();

  Vec3 pos;
  Quat rot;
  b.bodyPoseFromObject(objectPos, objectRot, pos, rot);
  b.rigid_->setWorldTransform(bullet::pose(pos, rot));
  // Bullet derives a kinematic body's velocity from the gap between these two poses; making them
  // equal keeps a rebuild from looking like motion.
  b.rigid_->setInterpolationWorldTransform(b.rigid_->getWorldTransform());
  // Kinematic bodies are moved by code at any moment: they never sleep.
  if (b.kinematic_) {
    b.rigid_->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.rigid_->forceActivationState(ACTIVE_TAG);
    b.rigid_->setDeactivationTime(0);
  }
  // Added last, because Bullet reads the static and kinematic flags here to decide on gravity and
  // on its list of moving bodies.
  world_->addRigidBody(b.rigid_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.inWorld_ = true;
  b.compoundDirty_ = false;
  b.writtenPosition_ = objectPos;
  // Stored as the transform gives it, not normalized, because syncBodyPlacement compares it
  // exactly with that same value.
  b.writtenRotation_ = b.transform().rotation();
  b.hasWritten_ = true;
  b.seenPlacement_ = b.transform().placementVersion();
  b.writtenPlacement_ = Body::kNoPlacement;  // the centre of mass may have moved
}

void PhysicsWorld::syncBodyPlacement(Body& b) {
  if (!b.inWorld_) return;
  // An object untouched since its placement was last taken in or written has not moved: its
  // world placement is not even worked out.
  const bool untouched = b.hasWritten_ && b.transform().placementVersion() == b.seenPlacement_;
  bool moved = false;
  if (!untouched) {
    const Vec3 objectPos = b.transform().position();
    const Quat objectRot = b.transform().rotation();
    // The version can change while the placement ends up the same, so the values decide whether
    // the body really moved.
    moved = !b.hasWritten_ || objectPos != b.writtenPosition_ || objectRot != b.writtenRotation_;
    b.writtenPosition_ = objectPos;
    b.writtenRotation_ = objectRot;
    b.hasWritten_ = true;
    b.seenPlacement_ = b.transform().placementVersion();
  }
  // A pending move target takes precedence over a moved transform.
  if (b.kinematic_ && b.hasMoveTarget_) {
    // Moved during the step: Bullet derives the velocity from the previous placement.
    Vec3 pos;
    Quat rot;
    b.bodyPoseFromObject(b.movePosition_, b.moveRotation_, pos, rot);
    b.rigid_->setWorldTransform(bullet::pose(pos, rot));
  } else if (moved) {
    Vec3 pos;
    Quat rot;
    b.bodyPoseFromObject(b.writtenPosition_, b.writtenRotation_, pos, rot);
    b.rigid_->setWorldTransform(bullet::pose(pos, rot));
    // A moved transform is a jump, not motion: both poses are set so that no velocity comes of it,
    // and the bounds are refreshed so queries see the new place before the next step.
    b.rigid_->setInterpolationWorldTransform(b.rigid_->getWorldTransform());
    world_->updateSingleAabb(b.rigid_.get());
    b.wakeUp();
  }

  // Colliders that moved inside the body (a turning child) follow in the compound.
  if (!b.compound_) return;
  bool changed = false;
  for (Collider* c : b.children_) {
    Vec3 pos;
    Quat rot;
    c->shapePoseIn(b.transform(), pos, rot);
    // Tolerances of about 1e-6 in length and a near-unit dot product ignore rounding noise. The
    // absolute value is needed because q and -q are the same rotation.
    if ((pos - c->childPosition_).sqrLength() < 1e-12f && std::fabs(Quat::dot(rot, c->childRotation_)) > 1 - 1e-7f)
      continue;
    c->childPosition_ = pos;
    c->childRotation_ = rot;
    for (int i = 0; i < b.compound_->getNumChildShapes(); ++i)
      if (b.compound_->getChildShape(i) == c->shape_.get()) {
        // Passing false puts off the bounds, which are recomputed once after the loop. Centre of
        // mass and inertia stay as rebuildBody left them.
        b.compound_->updateChildTransform(i, bullet::pose(pos - b.centerOfMass_, rot), false);
        changed = true;
      }
  }
  if (changed) {
    b.compound_->recalculateLocalAabb();
    world_->updateSingleAabb(b.rigid_.get());
    b.wakeUp();
  }
}

void PhysicsWorld::syncOwnObject(Collider& c) {
  Vec3 p = c.shapePosition();
  Quat q = c.shapeRotation();
  if (p == c.ownPosition_ && q == c.ownRotation_) return;
  c.ownPosition_ = p;
  c.ownRotation_ = q;
  c.ownPlacedFor_ = narrowPhases_;
  c.ownObject_->setWorldTransform(bullet::pose(p, q));
  c.ownObject_->setInterpolationWorldTransform(c.ownObject_->getWorldTransform());
  world_->updateSingleAabb(c.ownObject_.get());
}

bool PhysicsWorld::bodiesResolved() const {
  return !structureDirty_ && resolvedHierarchy_ == Transform::hierarchyVersion;
}

// The stored body is used only while it is known to be current; between a hierarchy change and the
// next sync the parents are searched instead.
Body* PhysicsWorld::bodyOf(const Collider& c) const {
  return bodiesResolved() && !c.shapeDirty_ ? c.body_ : findBodyFor(c);
}

// The order matters: reattaching colliders marks compounds dirty, the body pass then rebuilds
// those, and objects standing on their own are placed last.
void PhysicsWorld::syncTransforms() {
  // Forecast answers stored under the previous generation stop matching from here on.
  ++queryGeneration_;
  // Which body holds a collider changes only with the hierarchy or the set of live bodies.
  const bool resolve = !bodiesResolved();
  structureDirty_ = false;
  resolvedHierarchy_ = Transform::hierarchyVersion;
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    Collider& c = *colliders_[i];
    // Nothing on or above it moved, scaled or changed hands since it was last taken over.
    if (!resolve && !c.shapeDirty_ && c.syncedPlacement_ == c.transform().placementVersion()) continue;
    Body* want = resolve || c.shapeDirty_ ? findBodyFor(c) : c.body_;
    bool rebuild = c.shapeDirty_ || want != c.body_ || c.transform().lossyScale() != c.builtScale_ ||
                   (want != nullptr) != c.builtForBody_ || (c.shape_ && !c.inCompound_ && !c.ownObject_);
    if (!rebuild) continue;
    // Detaching first takes the collider out of its old body, which may differ from the one it
    // joins next.
    detachCollider(c);
    attachCollider(c, want);
  }
  for (Body* b : bodies_) {
    if (b->compoundDirty_ || !b->inWorld_) rebuildBody(*b);
    syncBodyPlacement(*b);
  }
  for (Collider* c : colliders_) {
    if (!c->ownObject_) continue;
    const std::uint64_t placement = c->transform().placementVersion();
    // An object just attached already has its pose, so syncOwnObject finds nothing to do and only
    // the version is recorded.
    if (placement == c->syncedPlacement_) continue;
    syncOwnObject(*c);
    c->syncedPlacement_ = placement;
  }
}

}  // namespace roadvex::platform
