/*
 * Copies a running game scene's colliders into a private Bullet world, then steps that world and
 * runs the traffic sweeps, timing the two apart. The constructor walks the engine's colliders once
 * and notes those that belong to a body; mirror() rewrites only these, so a collider without a
 * body stays where it stood at construction. step() works on the placements left by the last
 * mirror(), so the two are called in turn. The collider, body and steering pointers kept here are
 * not owned and must stay valid for as long as those calls are made.
 */
#include "bare_level.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/physics.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_auto_steering.hpp"

namespace roadvex::bench {

using namespace roadvex::platform;

namespace {

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
btTransform pose(const Vec3& p, const Quat& q) { return btTransform(btQuaternion(q.x, q.y, q.z, q.w), bt(p)); }

// Every hit along the sweep, as the game's sweep collects them.
struct AllHits : btCollisionWorld::ConvexResultCallback {
  int hits = 0;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
    ++hits;
    // Bullet takes the returned fraction as the sweep's new limit. m_closestHitFraction starts at
    // 1 and is not lowered here, so farther hits are still reported; returning the hit's own
    // fraction would cut the sweep short there.
    return m_closestHitFraction;
  }
};

}  // namespace

// Layers as groups and masks, and as Bullet's default filter has it, nothing pairs unless one
// side is dynamic (static and kinematic objects, triggers included, only meet what moves).
bool BareLevel::Filter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  // A filter callback replaces Bullet's built-in group and mask test, so that test has to be
  // repeated here.
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  // The casts hold because each proxy in this world stems from a collision object added by the
  // constructor.
  return !static_cast<btCollisionObject*>(a->m_clientObject)->isStaticOrKinematicObject() ||
         !static_cast<btCollisionObject*>(b->m_clientObject)->isStaticOrKinematicObject();
}

BareLevel::BareLevel(Engine& engine, PhysicsWorld& world) : gravity_(bt(world.gravity())) {
  world_.setGravity(gravity_);
  // Bullet looks for overlaps as soon as an object is added, so the filter goes in before the
  // first one.
  world_.getPairCache()->setOverlapFilterCallback(&filter_);
  auto rowOf = [&](int layer) {
    int mask = 0;
    for (int other = 0; other < kLayerCount; ++other)
      if (world.layerCollision(layer, other)) mask |= static_cast<int>(layerBit(other));
    return mask;
  };
  for (Collider* c : engine.findComponents<Collider>()) {
    if (!c->world() || !c->isActiveAndEnabled()) continue;
    const Body* body = c->attachedBody();
    // A solid collider on a body needs a shape that can move, which Bullet's triangle meshes and
    // planes cannot. A trigger on a body never becomes a rigid body below, so it may keep them.
    btCollisionShape* shape = makeShape(*c, body != nullptr && !c->isTrigger());
    if (!shape) continue;
    const int layer = c->object().layer();
    const int group = static_cast<int>(layerBit(layer)), mask = rowOf(layer);
    const btTransform placement = pose(c->shapePosition(), c->shapeRotation());
    const bool dynamic = body && !body->isKinematic() && !c->isTrigger();
    btCollisionObject* object = nullptr;
    if (dynamic) {
      btVector3 inertia(0, 0, 0);
      shape->calculateLocalInertia(body->mass(), inertia);
      auto rigid = std::make_unique<btRigidBody>(body->mass(), nullptr, shape, inertia);
      rigid->setWorldTransform(placement);
      rigid->setDamping(0, 0);
      if (body->freezeRotation()) rigid->setAngularFactor(0);
      // mirror() sets velocities without waking anything, so a body that fell asleep would drop
      // out of the solve.
      rigid->setActivationState(DISABLE_DEACTIVATION);
      world_.addRigidBody(rigid.get(), group, mask);
      // addRigidBody gives the body the world's gravity, so the body's own setting has to follow
      // it.
      rigid->setGravity(body->useGravity() ? gravity_ : btVector3(0, 0, 0));
      object = rigid.get();
      objects_.push_back(std::move(rigid));
    } else {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape);
      o->setWorldTransform(placement);
      int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
      // Overlaps with a trigger still produce contact points, which step() counts, but the solver
      // does not push on them.
      if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      o->setCollisionFlags(flags);
      if (body) o->setActivationState(DISABLE_DEACTIVATION);
      world_.addCollisionObject(o.get(), group, mask);
      object = o.get();
      objects_.push_back(std::move(o));
    }
    if (body) mirrored_.push_back({c, body, object, dynamic});
  }
  for (Kelvaro::Roadvex::Car* car : engine.findComponents<Kelvaro::Roadvex::Car>())
    for (const auto& handler : car->Handlers())
      if (auto* steering = dynamic_cast<const Kelvaro::Roadvex::CarAutoSteering*>(handler.get()))
        if (steering->Body.get()) sweepers_.push_back({steering, steering->Body.get()});
  // One box serves the sweeps of all cars, sized by the first car's raySpacing. Bullet takes half
  // extents, so a spacing of 0.5 gives a cube 1 wide.
  const float spacing = sweepers_.empty() ? 1.0f : sweepers_.front().steering->settings().raySpacing;
  sweepBox_ = std::make_unique<btBoxShape>(btVector3(spacing, spacing, spacing));
}

BareLevel::~BareLevel() {
  // objects_ is destroyed before world_, whose destructor still walks the objects it holds, so
  // they are taken out first.
  for (auto& o : objects_) world_.removeCollisionObject(o.get());
}

// Returns a pointer borrowed from shapes_, or null when the collider gets no shape, in which case
// the constructor skips it. The scale is baked in here; mirror() does not update it later.
btCollisionShape* BareLevel::makeShape(const Collider& c, bool forBody) {
  const Vec3 scale = c.transform().lossyScale();
  std::unique_ptr<btCollisionShape> shape;
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    const Vec3 s = box->size();
    // Mirrored scales are negative, hence fabs: size 2 at scale -1.5 gives a half extent of 1.5.
    const btVector3 half(s.x * std::fabs(scale.x) * 0.5f, s.y * std::fabs(scale.y) * 0.5f, s.z * std::fabs(scale.z) * 0.5f);
    auto b = std::make_unique<btBoxShape>(half);
    const float smallest = std::min({half.x(), half.y(), half.z()});
    // A Bullet box keeps its margin inside its half extents, so a margin larger than the thinnest
    // one would leave the core a negative size.
    if (smallest < b->getMargin()) b->setMargin(std::max(0.0f, smallest));
    shape = std::move(b);
  } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
    const MeshData& data = mesh->mesh();
    auto vertex = [&](std::uint32_t i) { return bt(Vec3::scale(data.vertices[i], scale)); };
    if (mesh->convex() || forBody) {
      auto hull = std::make_unique<btConvexHullShape>();
      // Passing false puts off the bounds update, which is then done once after the loop instead
      // of per point.
      for (std::uint32_t i = 0; i < data.vertices.size(); ++i) hull->addPoint(vertex(i), false);
      hull->recalcLocalAabb();
      if (data.vertices.size() > 3) hull->optimizeConvexHull();
      shape = std::move(hull);
    } else {
      auto tris = std::make_unique<btTriangleMesh>(true, false);
      // Indices that do not fill a last triangle are dropped: a list of 7 gives two triangles.
      for (const auto& list : data.submeshes)
        for (std::size_t i = 0; i + 2 < list.size(); i += 3)
          tris->addTriangle(vertex(list[i]), vertex(list[i + 1]), vertex(list[i + 2]));
      if (tris->getNumTriangles() == 0) return nullptr;
      shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
      // The shape only points at the triangle data, so meshes_ has to keep it alive.
      meshes_.push_back(std::move(tris));
    }
  } else if (dynamic_cast<const PlaneCollider*>(&c)) {
    if (forBody) return nullptr;
    shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    // A sphere cannot be stretched, so the largest axis counts: radius 0.5 at scale (1, -3, 2)
    // becomes 1.5.
    shape = std::make_unique<btSphereShape>(sphere->radius() * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}));
  } else {
    return nullptr;
  }
  shapes_.push_back(std::move(shape));
  return shapes_.back().get();
}

// Overwrites whatever the last bare step computed, so differences between the two solvers do not
// add up over the steps.
void BareLevel::mirror() {
  for (const Mirrored& m : mirrored_) {
    const btTransform placement = pose(m.collider->shapePosition(), m.collider->shapeRotation());
    m.object->setWorldTransform(placement);
    m.object->setInterpolationWorldTransform(placement);
    // Only dynamic entries were created as btRigidBody; the others are plain collision objects,
    // for which the cast below would be invalid.
    if (m.dynamic) {
      auto* rigid = static_cast<btRigidBody*>(m.object);
      rigid->setLinearVelocity(bt(m.body->velocity()));
      rigid->setAngularVelocity(bt(m.body->angularVelocity()));
    }
  }
}

void BareLevel::step() {
  const auto started = std::chrono::steady_clock::now();
  // With 0 substeps Bullet takes one step of exactly 0.02 s. Its default would advance 1/60 s and
  // carry the remaining 0.0033 s over.
  world_.stepSimulation(0.02f, 0);
  contacts_ = 0;
  for (int i = 0; i < dispatcher_.getNumManifolds(); ++i)
    contacts_ += dispatcher_.getManifoldByIndexInternal(i)->getNumContacts();
  const auto swept = std::chrono::steady_clock::now();
  stepSeconds_ += std::chrono::duration<double>(swept - started).count();
  sweeps_ = sweepHits_ = 0;
  for (const Sweeper& s : sweepers_) {
    // Cars skipped here add nothing to the count: of 10 cars with 4 skipped, sweepsLastStep()
    // gives 18.
    if (!s.steering->IsActive() || s.steering->IsRandomlySteering()) continue;
    const auto& settings = s.steering->settings();
    const Transform& t = s.body->transform();
    const Vec3 forward = t.forward(), right = t.right(), pos = t.position();
    for (float side : {-1.0f, 0.0f, 1.0f}) {
      const Vec3 from = pos + right * (settings.raySpacing * side) + forward * settings.rayOriginOffset;
      AllHits hits;
      // All group bits are set so that an object's own mask does not hide it, unless that mask is
      // 0; carLayerMask alone selects the layers.
      hits.m_collisionFilterGroup = -1;
      hits.m_collisionFilterMask = static_cast<int>(settings.carLayerMask);
      world_.convexSweepTest(sweepBox_.get(), pose(from, Quat::identity()),
                             pose(from + forward * settings.collisionDistance, Quat::identity()), hits);
      ++sweeps_;
      sweepHits_ += hits.hits;
    }
  }
  sweepSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - swept).count();
}

}  // namespace roadvex::bench
