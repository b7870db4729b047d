// Box sweeps of PhysicsWorld. A sweep reports what Bullet's contactTest (colliders the box overlaps
// where it starts) and convexSweepTest (colliders along its path) would, in the same order, but
// walks the broadphase once for a whole batch of sweeps and tests compound bodies child by child,
// so that nothing is allocated: Bullet's own tree queries and compound algorithms allocate.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btTransformUtil.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/query_hits.hpp"
#include "platform/physics/sweep_scratch.hpp"

namespace roadvex::platform {

using bullet::fromBt;
using bullet::toBt;
using query::HitBuffer;

namespace {

// Leaves of a tree whose volume meets `bounds`, in the order Bullet's tree queries visit them.
template <class Visit>
void walkLeaves(const btDbvt& tree, const btDbvtVolume& bounds, std::vector<const btDbvtNode*>& stack, Visit visit) {
  if (!tree.m_root) return;
  stack.clear();
  stack.push_back(tree.m_root);
  while (!stack.empty()) {
    const btDbvtNode* n = stack.back();
    stack.pop_back();
    if (!Intersect(n->volume, bounds)) continue;
    if (n->isinternal()) {
      // The stack is last in, first out, so child 1 and its whole subtree come before child 0;
      // swapping the pushes would change the order in which hits are offered.
      stack.push_back(n->childs[0]);
      stack.push_back(n->childs[1]);
    } else {
      visit(n);
    }
  }
}

// Children of a compound in the order Bullet's compound code visits them, limited to `bounds`
// (compound space) when the compound keeps a tree.
template <class Visit>
void walkChildren(const btCompoundShape& compound, const btDbvtVolume& bounds, std::vector<const btDbvtNode*>& stack,
                  Visit visit) {
  // A leaf stores the child's index. Without a tree the bounds are ignored and each child is
  // visited, so a caller that needs the limit has to test for itself.
  if (const btDbvt* tree = compound.getDynamicAabbTree()) {
    walkLeaves(*tree, bounds, stack, [&](const btDbvtNode* leaf) { visit(leaf->dataAsInt); });
  } else {
    for (int i = 0; i < compound.getNumChildShapes(); ++i) visit(i);
  }
}

// Contact points of the query box with one object, handed on as Bullet's contact test hands them
// to its callback: the other collider and the point on it (or on the box, when the box is first).
template <class Visit>
struct QueryContacts : btManifoldResult {
  const btCollisionObject* query;
  Visit& visit;
  QueryContacts(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, const btCollisionObject* q,
                Visit& v)
      : btManifoldResult(w0, w1), query(q), visit(v) {}
  void addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth) override {
    // Bullet may also report pairs that are still apart, with positive depth. Exact contact, at
    // depth 0, counts as an overlap.
    if (depth > 0) return;
    // An algorithm may have made its manifold with the objects in the other order than this
    // result's wrappers; the point and normal follow the manifold.
    const bool swapped = m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
    const btCollisionObjectWrapper* first = swapped ? m_body1Wrap : m_body0Wrap;
    const btCollisionObjectWrapper* second = swapped ? m_body0Wrap : m_body1Wrap;
    const bool queryFirst = first->getCollisionObject() == query;
    const btCollisionObjectWrapper* other = queryFirst ? second : first;
    auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
    // A child shape can name its collider itself. Failing that, the object's pointer may be used
    // only when the index says it is a Collider; for a compound body it is a Body, and the cast
    // would be wrong.
    if (!c && other->getCollisionObject()->getUserIndex() == bullet::kColliderObject)
      c = static_cast<Collider*>(other->getCollisionObject()->getUserPointer());
    // The point lies on the second object, and normal times depth carries it to the first: at
    // depth -0.2 it moves 0.2 against the normal.
    visit(c, fromBt(queryFirst ? pointInWorld : pointInWorld + normalOnBInWorld * depth));
  }
};

}  // namespace

PhysicsWorld::SweepScratch::SweepScratch(btCollisionDispatcher& d) : dispatcher(&d) {
  candidates.reserve(64);
  treeStack.reserve(64);
  shapeStack.reserve(16);
}

std::unique_ptr<PhysicsWorld::SweepScratch> PhysicsWorld::SweepScratch::withOwnDispatcher(const btCollisionDispatcher& like) {
  // Small pools: a sweep holds one algorithm and one manifold at a time.
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 16;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
  // The dispatcher takes its memory pools from the configuration, so the scratch must own both.
  auto configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
  auto dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
  dispatcher->setDispatcherFlags(like.getDispatcherFlags());
  auto scratch = std::make_unique<SweepScratch>(*dispatcher);
  scratch->ownConfiguration = std::move(configuration);
  scratch->ownDispatcher = std::move(dispatcher);
  return scratch;
}

void PhysicsWorld::gatherSweepCandidates(SweepScratch& scratch, const btDbvtVolume& bounds, std::uint32_t layerMask) const {
  auto& candidates = scratch.candidates;
  candidates.clear();
  // The cast holds only while the world is built with a btDbvtBroadphase. Its two trees hold
  // moving and resting proxies, and both must be walked. Volumes are taken as they are, so callers
  // sync the world first.
  auto* broadphase = static_cast<btDbvtBroadphase*>(world_->getBroadphase());
  for (const btDbvt& set : broadphase->m_sets)
    walkLeaves(set, bounds, scratch.treeStack, [&](const btDbvtNode* leaf) {
      auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
      // A coarse test on the proxy; a compound can hold several colliders, so passesQuery still
      // decides for each collider later.
      if (mayPassQuery(proxy, layerMask))
        candidates.push_back({static_cast<btCollisionObject*>(proxy->m_clientObject), leaf->volume});
    });
}

// Hands visit the contacts of the box with one object. A simple shape is tested directly, a
// compound child by child, each pair with a pooled algorithm that is released before the next.
template <class Visit>
void PhysicsWorld::overlapsOfBox(SweepScratch& scratch, const btCollisionObject& probe, const btCollisionObject& object,
                                 Visit visit) const {
  btDispatcher& dispatcher = *scratch.dispatcher;
  const btDispatcherInfo& info = world_->getDispatchInfo();
  btCollisionObjectWrapper probeWrap(nullptr, probe.getCollisionShape(), &probe, probe.getWorldTransform(), -1, -1);
  const btCollisionShape* shape = object.getCollisionShape();
  if (!shape->isCompound()) {
    btCollisionObjectWrapper objectWrap(nullptr, shape, &object, object.getWorldTransform(), -1, -1);
    btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&probeWrap, &objectWrap, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm) return;
    QueryContacts<Visit> result(&probeWrap, &objectWrap, &probe, visit);
    algorithm->processCollision(&probeWrap, &objectWrap, info, &result);
    // The dispatcher built the algorithm in its pool, so the destructor runs by hand, giving back
    // the manifold, and then the block is returned; delete must not be used.
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
    return;
  }
  // As Bullet's compound algorithm meets the box: each child near it, child first.
  const auto& compound = *static_cast<const btCompoundShape*>(shape);
  const btTransform& objectPose = object.getWorldTransform();
  btCollisionObjectWrapper compoundWrap(nullptr, shape, &object, objectPose, -1, -1);
  btVector3 localMin, localMax;
  probe.getCollisionShape()->getAabb(objectPose.inverse() * probe.getWorldTransform(), localMin, localMax);
  btVector3 probeMin, probeMax;
  probe.getCollisionShape()->getAabb(probe.getWorldTransform(), probeMin, probeMax);
  walkChildren(compound, btDbvtVolume::FromMM(localMin, localMax), scratch.shapeStack, [&](int index) {
    const btTransform& childPose = compound.getChildTransform(index);
    const btCollisionShape* child = compound.getChildShape(index);
    const btTransform childWorld = objectPose * childPose;
    btVector3 childMin, childMax;
    child->getAabb(childWorld, childMin, childMax);
    // A second test, in world space, and the only filter when the compound has no tree.
    if (!TestAabbAgainstAabb2(childMin, childMax, probeMin, probeMax)) return;
    btCollisionObjectWrapper childWrap(&compoundWrap, child, &object, childWorld, childPose, -1, index);
    btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&childWrap, &probeWrap, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!algorithm) return;
    // The result names the box first although the algorithm gets the child first; QueryContacts
    // finds the true order from the manifold.
    QueryContacts<Visit> result(&probeWrap, &childWrap, &probe, visit);
    result.setShapeIdentifiersB(-1, index);
    algorithm->processCollision(&childWrap, &probeWrap, info, &result);
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
  });
}

int PhysicsWorld::boxSweepAll(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, float maxDistance,
                              std::uint32_t layerMask, std::span<RaycastHit> hits) {
  int count = 0;
  boxSweepAllMany(std::span<const Vec3>(&center, 1), halfExtents, direction, maxDistance, layerMask, hits,
                  std::span<int>(&count, 1));
  return count;
}

void PhysicsWorld::boxSweepAllMany(std::span<const Vec3> centers, const Vec3& halfExtents, const Vec3& direction,
                                   float maxDistance, std::uint32_t layerMask, std::span<RaycastHit> hits,
                                   std::span<int> counts) {
  const std::size_t sweepCount = std::min(centers.size(), counts.size());
  std::fill(counts.begin(), counts.end(), 0);
  // Each sweep owns an equal slice of hits: 100 hits for 8 sweeps give 12 each, sweep 3 writes
  // from index 36, and the last 4 stay unused. With fewer hits than sweeps the share is 0 and the
  // counts stay 0.
  const std::size_t perSweep = sweepCount ? hits.size() / sweepCount : 0;
  if (perSweep == 0) return;
  const SweepBatch batch{centers.first(sweepCount), halfExtents, direction, maxDistance, layerMask, perSweep};
  // An answered batch needs neither sync nor sweep. Otherwise the sync must come first, because
  // sweepBatch is const and reads the broadphase as it stands.
  if (answerFromForecast(batch, hits, counts)) return;
  syncIfNeeded();
  sweepBatch(*sweep_, batch, hits, counts);
}

// Needs at least one centre and counts already set to 0, since sweeps that meet nothing are
// skipped without writing. All sweeps share one box, direction and length, and one candidate list;
// each then runs its overlap test before its sweep.
void PhysicsWorld::sweepBatch(SweepScratch& scratch, const SweepBatch& batch, std::span<RaycastHit> hits,
                              std::span<int> counts) const {
  const std::span<const Vec3> centers = batch.centers;
  const std::size_t sweepCount = centers.size();
  const std::size_t perSweep = batch.hitsPerSweep;
  const std::uint32_t layerMask = batch.layerMask;
  const Vec3& halfExtents = batch.halfExtents;
  const Vec3 half{std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
  btBoxShape box(toBt(half));
  // The margin may not exceed the thinnest half side, or the box could not keep its true size.
  box.setMargin(std::min({half.x, half.y, half.z, box.getMargin()}));
  const Vec3 dir = batch.direction.normalized();
  // With no direction or no distance only the overlap test runs, and the length of 0 shrinks the
  // searched bounds to the start.
  const bool sweeps = dir != Vec3{} && batch.maxDistance > 0;
  const float length = sweeps ? query::clampDistance(batch.maxDistance) : 0.0f;

  // Around each sweep, the box (any margin included) at both ends of its path: whatever either
  // test below can meet lies inside. One walk of the broadphase over all of them.
  const Vec3 reach = half + Vec3{query::kCandidateSlack, query::kCandidateSlack, query::kCandidateSlack};
  auto reachOf = [&](const Vec3& from) {
    const Vec3 to = from + dir * length;
    return btDbvtVolume::FromMM(toBt(Vec3::min(from, to) - reach), toBt(Vec3::max(from, to) + reach));
  };
  btDbvtVolume all = reachOf(centers[0]);
  for (std::size_t i = 1; i < sweepCount; ++i) Merge(all, reachOf(centers[i]), all);
  gatherSweepCandidates(scratch, all, layerMask);
  if (scratch.candidates.empty()) return;

  btCollisionObject probe;
  probe.setCollisionShape(&box);
  for (std::size_t s = 0; s < sweepCount; ++s) {
    const Vec3& center = centers[s];
    const btDbvtVolume around = reachOf(center);
    if (std::none_of(scratch.candidates.begin(), scratch.candidates.end(),
                     [&](const SweepScratch::Candidate& c) { return Intersect(c.volume, around); }))
      continue;
    HitBuffer buffer{hits.subspan(s * perSweep, perSweep)};
    const btTransform start = bullet::pose(center, Quat::identity());

    // Colliders the box already overlaps where it starts.
    probe.setWorldTransform(start);
    btVector3 probeMin, probeMax;
    box.getAabb(start, probeMin, probeMax);
    const btDbvtVolume probeBounds = btDbvtVolume::FromMM(probeMin, probeMax);
    for (const SweepScratch::Candidate& candidate : scratch.candidates) {
      if (!Intersect(candidate.volume, probeBounds)) continue;
      overlapsOfBox(scratch, probe, *candidate.object, [&](Collider* c, const Vec3& point) {
        // Overlaps are reported at distance 0 with a normal against the sweep direction. The
        // collider is read only once passesQuery has accepted it.
        if (passesQuery(c, layerMask)) buffer.offer({point, -dir, 0.0f, c, c->attachedBody()});
      });
    }

    // Must follow the overlap pass: sweepBox skips colliders the buffer already holds as touching.
    if (sweeps)
      sweepBox(scratch, box, start, bullet::pose(center + dir * length, Quat::identity()), length, layerMask, buffer);
    counts[s] = buffer.finish();
  }
}

void PhysicsWorld::sweepBox(SweepScratch& scratch, const btBoxShape& box, const btTransform& from,
                            const btTransform& to, float length, std::uint32_t layerMask,
                            query::HitBuffer& buffer) const {
  struct Callback : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld* world;
    std::uint32_t mask;
    HitBuffer* buffer;
    float length;
    int child;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : child;
      Collider* c = world->colliderOf(r.m_hitCollisionObject, index);
      // m_closestHitFraction is never lowered here, so Bullet keeps reporting farther hits as
      // well, not just the nearest.
      if (!world->passesQuery(c, mask)) return m_closestHitFraction;
      // The fraction runs from 0 to 1 along the path: 0.25 of a length of 20 is a distance of 5.
      buffer->offer({fromBt(r.m_hitPointLocal), query::worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorld),
                     r.m_hitFraction * length, c, c->attachedBody()});
      return m_closestHitFraction;
    }
  } cb;
  cb.world = this;
  cb.mask = layerMask;
  cb.buffer = &buffer;
  cb.length = length;

  // The box's bounds over the sweep and the ray of its centre, as convexSweepTest computes them.
  btVector3 linear, angular, castMin, castMax;
  btTransformUtil::calculateVelocity(from, to, 1.0f, linear, angular);
  btTransform turn;
  turn.setIdentity();
  turn.setRotation(from.getRotation());
  // Bounds of the box about its own origin, path left out; both poses have the same rotation, so
  // angular is zero and adds nothing.
  box.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.0f, castMin, castMax);
  const btVector3 path = to.getOrigin() - from.getOrigin();
  const btVector3 ray = path.fuzzyZero() ? btVector3(0, 0, 0) : path.normalized();
  btVector3 inverse;
  unsigned int signs[3];
  for (int k = 0; k < 3; ++k) {
    // Inverses for the slab test; a zero component gets a huge value instead of a division by
    // zero. Path (0, 0, 10) gives ray (0, 0, 1), an inverse z of 1 and lambdaMax 10.
    inverse[k] = ray[k] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / ray[k];
    signs[k] = inverse[k] < 0;
  }
  const btScalar lambdaMax = ray.dot(path);

  for (const SweepScratch::Candidate& candidate : scratch.candidates) {
    // Growing the volume by the box lets the centre be tested as a plain ray: on one axis a volume
    // of 4 to 6 and a box of -1 to 1 give 3 to 7, and a centre coming from 0 enters at 3, just as
    // the box's face reaches 4.
    const btVector3 bounds[2] = {candidate.volume.Mins() - castMax, candidate.volume.Maxs() - castMin};
    btScalar tmin = 1;
    if (!btRayAabb2(from.getOrigin(), inverse, signs, bounds, tmin, 0, lambdaMax)) continue;
    btCollisionObject& object = *candidate.object;
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape->isCompound()) {
      if (buffer.touching(colliderOf(&object, -1))) continue;  // no sweep hit is nearer than 0
      cb.child = -1;
      btCollisionWorld::objectQuerySingle(&box, from, to, &object, shape, object.getWorldTransform(), cb, 0);
      continue;
    }
    // As Bullet's convex sweep meets a compound: each child near the path, in its own place.
    const auto& compound = *static_cast<const btCompoundShape*>(shape);
    const btTransform& objectPose = object.getWorldTransform();
    btCollisionObjectWrapper compoundWrap(nullptr, shape, &object, objectPose, -1, -1);
    btVector3 fromMin, fromMax, toMin, toMax;
    // Bounds at both ends, joined, cover the straight path because the box does not turn on the
    // way.
    box.getAabb(objectPose.inverse() * from, fromMin, fromMax);
    box.getAabb(objectPose.inverse() * to, toMin, toMax);
    fromMin.setMin(toMin);
    fromMax.setMax(toMax);
    walkChildren(compound, btDbvtVolume::FromMM(fromMin, fromMax), scratch.shapeStack, [&](int index) {
      // Asked per child, since one body can carry many colliders and only some may be touching
      // already.
      if (buffer.touching(colliderOf(&object, index))) return;
      const btTransform childWorld = objectPose * compound.getChildTransform(index);  // the wrapper keeps a reference
      btCollisionObjectWrapper childWrap(&compoundWrap, compound.getChildShape(index), &object, childWorld, -1, index);
      // Bullet reports the whole body as the hit object, so the callback needs this index to find
      // the collider.
      cb.child = index;
      btCollisionWorld::objectQuerySingleInternal(&box, from, to, &childWrap, cb, 0);
    });
  }
}

void Physics::boxSweepAllMany(std::span<const Vec3> centers, const Vec3& halfExtents, const Vec3& direction,
                              float maxDistance, std::uint32_t layerMask, std::span<RaycastHit> hits,
                              std::span<int> counts) {
  // Cleared before looking for a world, so without one callers read zero hits and not old counts.
  std::fill(counts.begin(), counts.end(), 0);
  if (PhysicsWorld* w = PhysicsWorld::current())
    w->boxSweepAllMany(centers, halfExtents, direction, maxDistance, layerMask, hits, counts);
}

}  // namespace roadvex::platform
