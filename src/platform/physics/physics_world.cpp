#include "platform/physics/physics_world.hpp"

#include <cstdlib>


#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/core/scene_object.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/bullet_memory.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/island_solver.hpp"
#include "platform/physics/parallel_dispatcher.hpp"
#include "platform/physics/stepped_world.hpp"
#include "platform/physics/sweep_forecast.hpp"
#include "platform/physics/sweep_forecasts.hpp"
#include "platform/physics/sweep_scratch.hpp"

namespace roadvex::platform {

using bullet::fromBt;
using bullet::toBt;

namespace {

PhysicsWorld* g_current = nullptr;

Body* asBody(const btCollisionObject* o) {
  return o && o->getUserIndex() == bullet::kBodyObject ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}
Collider* asCollider(const btCollisionObject* o) {
  return o && o->getUserIndex() == bullet::kColliderObject ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

// The collider behind a wrapper: compound children carry it on their shape, own objects on the
// object (triangles of a mesh are temporary shapes without it).
Collider* wrapperCollider(const btCollisionObjectWrapper* w) {
  if (auto* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer())) return c;
  return asCollider(w->getCollisionObject());
}

// Per-collider filtering inside compound shapes (layers, ignored pairs).
bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1);

// Combined surface of a contact: mean friction, larger bounciness.
bool contactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                  int, int) {
  Collider* a = wrapperCollider(w0);
  Collider* b = wrapperCollider(w1);
  if (a && b) {
    cp.m_combinedFriction = (a->friction() + b->friction()) * 0.5f;
    cp.m_combinedRestitution = std::max(a->bounciness(), b->bounciness());
  }
  return true;
}

}  // namespace

// Broad-phase pairing: which collision objects may meet at all.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    Body* b0 = asBody(o0);
    Body* b1 = asBody(o1);
    Collider* c0 = asCollider(o0);
    Collider* c1 = asCollider(o1);
    if (b0 && b1) return !(b0->isKinematic() && b1->isKinematic());
    if (b0 || b1) {
      Body* b = b0 ? b0 : b1;
      Collider* c = c0 ? c0 : c1;
      if (!c || c->attachedBody() == b) return false;
      return c->isTrigger() || !b->isKinematic();
    }
    if (!c0 || !c1) return false;
    // Two own objects: only when a trigger is involved and at least one side moves.
    if (!c0->isTrigger() && !c1->isTrigger()) return false;
    Body* a0 = c0->attachedBody();
    Body* a1 = c1->attachedBody();
    if (!a0 && !a1) return false;
    return a0 != a1;
  }
};

// A pair at rest needs no narrow phase: a sleeping body, or a trigger riding on a sleeping body or
// on a kinematic one that was not moved for this step, against another such or against a collider
// of the static world. Nothing in it moved, so its contacts stay as they were.
bool PhysicsWorld::restingPair(const btCollisionObject& o0, const btCollisionObject& o1) {
  enum Motion { kFixed, kResting, kMoving };
  auto motion = [](const btCollisionObject& o) {
    if (o.getUserIndex() == bullet::kBodyObject) {
      const auto* b = static_cast<const Body*>(o.getUserPointer());
      return b->rigid_->isActive() || (b->world_ && b->world_->retestResting_) ? kMoving : kResting;
    }
    if (o.getUserIndex() != bullet::kColliderObject) return kMoving;
    const auto* c = static_cast<const Collider*>(o.getUserPointer());
    const Body* b = c->body_;
    if (!b) return kFixed;
    if (!c->world_ || c->world_->retestResting_) return kMoving;
    if (b->kinematic_) return c->ownPlacedFor_ != c->world_->narrowPhases_ ? kResting : kMoving;
    return b->rigid_->isActive() ? kMoving : kResting;
  };
  const Motion m0 = motion(o0), m1 = motion(o1);
  return m0 != kMoving && m1 != kMoving && (m0 == kResting || m1 == kResting);
}

// Narrow phase of a broadphase pair. Two colliders of their own (one of them a trigger: nothing
// else pairs them) that layers or an ignore entry keep apart are not tested at all: a resting
// obstacle's trigger on the road's surface mesh costs nothing. Their contact algorithm is still
// made when the pair first comes, as Bullet would, so the contact manifolds (and with them the
// solver's order) stay the same. A body's compound meets a collider or another body only through
// its children: when the rules keep every child apart from the other side (cars and the road's
// surface mesh), its test would turn each child away and do nothing else, so it is not run.
// Pairs at rest (above) are skipped.
bool PhysicsWorld::preparePair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher) {
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (restingPair(*o0, *o1)) return false;
  return ParallelDispatcher::prepareAsBullet(pair, dispatcher) && !keptApart(*o0, *o1);
}

bool PhysicsWorld::keptApart(const btCollisionObject& o0, const btCollisionObject& o1) {
  // The colliders an object brings: its own collider, or the children of a body's compound.
  auto parts = [](const btCollisionObject& o, Collider*& single) -> std::span<Collider* const> {
    single = asCollider(&o);
    if (single) return {&single, 1};
    if (const Body* b = asBody(&o); b && b->compound_) return b->children_;
    return {};
  };
  Collider* single0 = nullptr;
  Collider* single1 = nullptr;
  const std::span<Collider* const> a = parts(o0, single0), b = parts(o1, single1);
  if (a.empty() || b.empty() || !a.front()->world()) return false;
  const PhysicsWorld& world = *a.front()->world();
  for (const Collider* x : a)
    for (const Collider* y : b)
      if (world.canCollide(*x, *y)) return false;
  return true;
}

struct PhysicsWorldParts {
  btDefaultCollisionConfiguration configuration;
  ParallelDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  IslandSolver solver;
  SteppedWorld world{&dispatcher, &broadphase, &solver, &configuration};
  PairFilter filter;
};

namespace {
bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* a = static_cast<const Collider*>(s0->getUserPointer());
  auto* b = static_cast<const Collider*>(s1->getUserPointer());
  if (!a || !b || !a->world()) return true;
  return a->world()->canCollide(*a, *b);
}
}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(&engine),
      parts_(std::make_unique<PhysicsWorldParts>()),
      sweep_(std::make_unique<SweepScratch>(parts_->dispatcher)),
      forecasts_(std::make_unique<Forecasts>()) {
  bullet::installMemory();
  world_ = &parts_->world;
  world_->setGravity(btVector3(0, 0, 0));  // each body gets its own gravity (useGravity)
  world_->getPairCache()->setOverlapFilterCallback(&parts_->filter);
  parts_->dispatcher.setPreparePair(&PhysicsWorld::preparePair);
  gCompoundChildShapePairCallback = &childPairAllowed;
  gCompoundCompoundChildShapePairCallback = &childPairAllowed;
  gContactAddedCallback = &contactAdded;
  gDeactivationTime = 0.5f;  // how long a body rests before it may sleep (Bullet's own: 2 s)
  std::fill(std::begin(layerMatrix_), std::end(layerMatrix_), kAllLayers);
  // Room for a busy level's contacts and ignored pairs, so that a new peak in play does not allocate.
  constexpr std::size_t kReservedPairs = 512;
  ignored_.reserve(kReservedPairs);
  active_.reserve(kReservedPairs);
  current_.reserve(kReservedPairs);
  events_.reserve(kReservedPairs);
  previous_ = g_current;
  g_current = this;
  engine.addSystem(this);
}

PhysicsWorld::~PhysicsWorld() {
  for (SweepForecast* f : forecasts_->sources) f->world_ = nullptr;
  for (Collider* c : std::vector<Collider*>(colliders_)) removeCollider(*c);
  for (Body* b : std::vector<Body*>(bodies_)) removeBody(*b);
  if (g_current == this) {
    g_current = previous_;
  } else {
    for (PhysicsWorld* w = g_current; w; w = w->previous_)
      if (w->previous_ == this) w->previous_ = previous_;
  }
  if (Engine::exists() && &Engine::current() == engine_) engine_->removeSystem(this);
}

PhysicsWorld* PhysicsWorld::current() { return g_current; }

void PhysicsWorld::setParallelNarrowPhase(bool on) { parallelNarrowPhase_ = on; }

// ---- layers and ignored pairs ------------------------------------------------------------

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
  pairRulesChanged_ = true;
  if (collide) {
    layerMatrix_[a] |= layerBit(b);
    layerMatrix_[b] |= layerBit(a);
  } else {
    layerMatrix_[a] &= ~layerBit(b);
    layerMatrix_[b] &= ~layerBit(a);
    dropAllCachedContacts();
  }
}

bool PhysicsWorld::layerCollision(int a, int b) const {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return (layerMatrix_[a] & layerBit(b)) != 0;
}

namespace {
std::pair<std::uint64_t, std::uint64_t> orderedIds(std::uint64_t a, std::uint64_t b) {
  return a < b ? std::pair{a, b} : std::pair{b, a};
}
}  // namespace

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  auto key = orderedIds(a.id_, b.id_);
  auto it = std::lower_bound(ignored_.begin(), ignored_.end(), key);
  bool present = it != ignored_.end() && *it == key;
  if (ignore && !present) ignored_.insert(it, key);
  if (!ignore && present) ignored_.erase(it);
  pairRulesChanged_ = true;
  if (ignore) {
    dropCachedContacts(a);
    dropCachedContacts(b);
  }
}

// Contact points Bullet keeps from earlier steps would go on pushing a pair that may no longer
// touch; dropping the pair's algorithms makes the next step start afresh.
void PhysicsWorld::dropCachedContacts(const Collider& c) {
  btCollisionObject* object =
      c.ownObject_ ? c.ownObject_.get() : (c.inCompound_ && c.body_ ? c.body_->rigid_.get() : nullptr);
  if (!object || !object->getBroadphaseHandle()) return;
  world_->getPairCache()->cleanProxyFromPairs(object->getBroadphaseHandle(), world_->getDispatcher());
}

void PhysicsWorld::dropAllCachedContacts() {
  btOverlappingPairCache* cache = world_->getPairCache();
  btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) cache->cleanOverlappingPair(pairs[i], world_->getDispatcher());
}

bool PhysicsWorld::isIgnored(const Collider& a, const Collider& b) const {
  return std::binary_search(ignored_.begin(), ignored_.end(), orderedIds(a.id_, b.id_));
}

bool PhysicsWorld::canCollide(const Collider& a, const Collider& b) const {
  if (&a == &b) return false;
  if (a.body_ && a.body_ == b.body_) return false;
  if (!layerCollision(a.object().layer(), b.object().layer())) return false;
  return !isIgnored(a, b);
}

void PhysicsWorld::forgetPairsOf(const Collider& c) {
  std::erase_if(ignored_, [&](const auto& p) { return p.first == c.id_ || p.second == c.id_; });
}

// ---- registration ------------------------------------------------------------------------

void PhysicsWorld::addBody(Body& b) {
  if (b.world_ == this) return;
  structureDirty_ = true;
  if (b.world_) b.world_->removeBody(b);
  b.world_ = this;
  b.compoundDirty_ = true;
  b.hasWritten_ = false;
  // Room for a collider: a resting obstacle takes its collider into the body only when it is
  // first hit, in play.
  b.children_.reserve(1);
  bodies_.push_back(&b);
}

void PhysicsWorld::removeBody(Body& b) {
  if (b.world_ != this) return;
  structureDirty_ = true;
  if (b.inWorld_) world_->removeRigidBody(b.rigid_.get());
  b.inWorld_ = false;
  for (Collider* c : colliders_)
    if (c->body_ == &b) {
      detachCollider(*c);
      c->shapeDirty_ = true;
    }
  b.children_.clear();
  b.rigid_->setCollisionShape(b.emptyShape_.get());
  b.compound_.reset();
  b.world_ = nullptr;
  std::erase(bodies_, &b);
}

void PhysicsWorld::addCollider(Collider& c) {
  if (c.world_ == this) return;
  structureDirty_ = true;
  if (c.world_) c.world_->removeCollider(c);
  c.world_ = this;
  c.shapeDirty_ = true;
  colliders_.push_back(&c);
}

void PhysicsWorld::removeCollider(Collider& c) {
  if (c.world_ != this) return;
  structureDirty_ = true;
  detachCollider(c);
  c.shape_.reset();
  c.shapeDirty_ = true;
  std::erase(colliders_, &c);
  std::erase_if(active_, [&](const ActivePair& p) { return p.a == &c || p.b == &c; });
  for (auto& e : events_)
    if (e.pair.a == &c || e.pair.b == &c) e.kind = -1;  // not delivered any more
  c.world_ = nullptr;
}

// ---- the step ------------------------------------------------------------------------------

void PhysicsWorld::applyPreStep(Body& b, float step) {
  btRigidBody& r = *b.rigid_;
  if (b.kinematic_) {
    b.stepStartVelocity_ = Vec3{};
  } else if (!r.isActive()) {
    // Asleep (anything that would move it woke it): at rest, no drag or gravity to apply.
    b.stepStartVelocity_ = Vec3{};
  } else {
    r.updateInertiaTensor();
    Vec3 v = fromBt(r.getLinearVelocity());
    Vec3 w = fromBt(r.getAngularVelocity());
    b.stepStartVelocity_ = v;
    v *= std::max(0.0f, 1.0f - b.drag_ * step);
    w *= std::max(0.0f, 1.0f - b.angularDrag_ * step);
    Vec3 linear = (b.pendingAcceleration_ + b.pendingForce_ / b.mass_) * step;
    Vec3 angular = (b.pendingAngularAcceleration_ + fromBt(r.getInvInertiaTensorWorld() * toBt(b.pendingTorque_))) * step;
    r.setLinearVelocity(toBt(v) + toBt(linear) * r.getLinearFactor());
    r.setAngularVelocity(toBt(w) + toBt(angular) * r.getAngularFactor());
    r.setGravity(b.useGravity_ ? toBt(gravity_) : btVector3(0, 0, 0));
  }
  b.pendingForce_ = b.pendingAcceleration_ = b.pendingTorque_ = b.pendingAngularAcceleration_ = Vec3{};
}

void PhysicsWorld::writeBack(Body& b) {
  if (b.kinematic_ && !b.hasMoveTarget_) return;
  b.hasMoveTarget_ = false;
  const btTransform& stepped = b.rigid_->getWorldTransform();
  // A body the step left where it was last written, on an object nothing has moved since, is
  // placed already: writing the same pose again would only mark its subtree as moved.
  const bullet::PoseValues pose = bullet::poseValues(stepped);
  if (b.hasWritten_ && pose == b.writtenPose_ && b.transform().placementVersion() == b.writtenPlacement_) return;
  Quat rot = fromBt(stepped.getRotation()).normalized();
  Vec3 pos = fromBt(stepped.getOrigin()) - rot * b.centerOfMass_;
  Transform& t = b.transform();
  t.setPositionAndRotation(pos, rot);
  // A root object holds the placement as given (its world matrix is left for whoever needs it).
  b.writtenPosition_ = t.parent() ? t.position() : t.localPosition();
  b.writtenRotation_ = t.rotation();
  b.hasWritten_ = true;
  b.writtenPose_ = pose;
  b.writtenPlacement_ = b.seenPlacement_ = t.placementVersion();
}

void PhysicsWorld::onPhysicsStep(float step) {
  syncTransforms();
  // Layers or ignored pairs changed since the last step: what rests may meet something new, or
  // have lost its contacts; every pair is tested once more (a sleeper stays asleep until
  // something moving reaches it, as always).
  retestResting_ = pairRulesChanged_ || SceneObject::layerVersion() != testedLayers_;
  pairRulesChanged_ = false;
  testedLayers_ = SceneObject::layerVersion();
  for (Body* b : bodies_) applyPreStep(*b, step);
  QueryWorkers* lanes = queryWorkers();
  parts_->dispatcher.setWorkers(parallelNarrowPhase_ ? lanes : nullptr);
  parts_->solver.setWorkers(lanes, parts_->world.getSolverInfo());
  world_->stepSimulation(step, 0);
  ++narrowPhases_;
  ++queryGeneration_;
  for (Body* b : bodies_) writeBack(*b);
  gatherPairs();
  deliverEvents();
}

}  // namespace roadvex::platform
