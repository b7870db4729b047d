// Ray casts, box sweeps and sphere overlaps of PhysicsWorld. Hits go straight into the caller's
// buffer (one per collider, the nearest ones when the buffer is short) and are sorted nearest
// first; no heap allocation happens per query.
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

namespace roadvex::platform {

using bullet::fromBt;
using bullet::toBt;
using query::clampDistance;
using query::HitBuffer;
using query::kCandidateSlack;
using query::worldNormal;

// A null collider fails, so callers can pass on what colliderOf found without a check of their
// own. Triggers pass only while queriesHitTriggers_ is set.
bool PhysicsWorld::passesQuery(const Collider* c, std::uint32_t mask) const {
  return c && (layerBit(c->object().layer()) & mask) != 0 && (queriesHitTriggers_ || !c->isTrigger());
}

// Coarse filter, run on broadphase proxies before any shape is tested. One passing collider lets
// the whole body through, so a hit on a body must be checked again with passesQuery for the
// collider actually struck.
bool PhysicsWorld::mayPassQuery(const btBroadphaseProxy* proxy, std::uint32_t mask) const {
  auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (object->getUserIndex() == bullet::kColliderObject)
    return passesQuery(static_cast<const Collider*>(object->getUserPointer()), mask);
  if (object->getUserIndex() != bullet::kBodyObject) return false;
  for (const Collider* c : static_cast<const Body*>(object->getUserPointer())->colliders())
    if (passesQuery(c, mask)) return true;
  return false;
}

int PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                             std::span<RaycastHit> hits) {
  Vec3 dir = direction.normalized();
  // The negated comparison turns away a NaN distance along with zero and negative ones. These
  // exits come before the sync, so a query that cannot hit costs no placement work.
  if (hits.empty() || dir == Vec3{} || !(maxDistance > 0)) return 0;
  syncIfNeeded();
  const float length = clampDistance(maxDistance);

  struct Callback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* world;
    std::uint32_t mask;
    HitBuffer buffer;
    Vec3 from, dir;
    float length;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return world->mayPassQuery(proxy, mask); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      // For a compound, Bullet passes the child index in m_triangleIndex. Without shape info, the
      // -1 makes colliderOf fall back to child 0 of a body; a collider with its own object ignores
      // the index.
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = world->colliderOf(r.m_collisionObject, child);
      if (!world->passesQuery(c, mask)) return m_closestHitFraction;
      m_collisionObject = r.m_collisionObject;
      // The fraction runs over the clamped length: 0.25 on a ray of 40 gives a distance of 10.
      // This works as a step along dir because dir has unit length.
      float d = r.m_hitFraction * length;
      buffer.offer({from + dir * d, worldNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorld), d, c,
                    c->attachedBody()});
      // The callback does not lower m_closestHitFraction, so Bullet does not cut the ray short at
      // this hit.
      return m_closestHitFraction;  // keep looking: every collider along the ray
    }
  } cb;
  cb.world = this;
  cb.mask = layerMask;
  cb.buffer.hits = hits;
  cb.from = origin;
  cb.dir = dir;
  cb.length = length;
  world_->rayTest(toBt(origin), toBt(origin + dir * length), cb);
  return cb.buffer.finish();
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                           RaycastHit& hit) {
  RaycastHit nearest;
  // A buffer of one keeps just the nearest hit. It is a local, so the caller's hit stays untouched
  // on a miss.
  if (raycastAll(origin, direction, maxDistance, layerMask, std::span<RaycastHit>(&nearest, 1)) == 0) return false;
  hit = nearest;
  return true;
}

namespace {

// Colliders overlapping a query object, reported through a visitor.
template <class Visit>
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld* world;
  std::uint32_t mask;
  const btCollisionObject* query;
  Visit visit;
  OverlapCallback(const PhysicsWorld* w, std::uint32_t m, const btCollisionObject* q, Visit v)
      : world(w), mask(m), query(q), visit(v) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return world->mayPassQuery(proxy, mask); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet can also report points still a gap apart; only touching (0) or penetrating (negative)
    // ones count as overlap.
    if (cp.getDistance() > 0) return 0;
    // Bullet may put the query object on either side of the pair, so the other side and the
    // contact point on it are picked by comparing objects.
    bool queryFirst = w0->getCollisionObject() == query;
    const btCollisionObjectWrapper* other = queryFirst ? w1 : w0;
    // attachCollider stores the collider on its shape, and for a compound the wrapper carries the
    // child in contact, so this finds the exact collider within a body. It may stay null, which
    // the visitor has to handle.
    auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
    if (!c && other->getCollisionObject()->getUserIndex() == bullet::kColliderObject)
      c = static_cast<Collider*>(other->getCollisionObject()->getUserPointer());
    visit(c, fromBt(queryFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA()));
    return 0;
  }
};

template <class Visit>
OverlapCallback<Visit> overlapCallback(const PhysicsWorld* w, std::uint32_t mask, const btCollisionObject* q, Visit v) {
  return OverlapCallback<Visit>(w, mask, q, v);
}

}  // namespace

// A cheap, conservative test: false means no object that could pass has bounds reaching the swept
// region, while true promises no actual hit. It does not sync, so placements must be up to date
// before the call.
bool PhysicsWorld::anyCandidateIn(const Vec3& from, const Vec3& to, const Vec3& halfExtents, std::uint32_t layerMask) const {
  // A box aligned with the world axes holding the query box (any margin included) at both ends.
  const Vec3 reach = halfExtents + Vec3{kCandidateSlack, kCandidateSlack, kCandidateSlack};
  struct Callback : btBroadphaseAabbCallback {
    const PhysicsWorld* world;
    std::uint32_t mask;
    bool found = false;
    bool process(const btBroadphaseProxy* proxy) override {
      // Once one proxy passes, later ones skip the filter even if the broadphase goes on walking.
      if (!found && world->mayPassQuery(proxy, mask)) found = true;
      return !found;
    }
  } cb;
  cb.world = this;
  cb.mask = layerMask;
  world_->getBroadphase()->aabbTest(toBt(Vec3::min(from, to) - reach), toBt(Vec3::max(from, to) + reach), cb);
  return cb.found;
}

int PhysicsWorld::overlapSphere(const Vec3& center, float radius, std::uint32_t layerMask, std::span<Collider*> out) {
  if (out.empty() || !(radius >= 0)) return 0;
  syncIfNeeded();
  btSphereShape sphere(radius);
  btCollisionObject probe;
  // Shape and probe live on the stack and are never added to the world; they need to last only
  // through contactTest.
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(bullet::pose(center, Quat::identity()));
  int count = 0;
  auto cb = overlapCallback(this, layerMask, &probe, [&](Collider* c, const Vec3&) {
    if (!passesQuery(c, layerMask)) return;
    // One collider can report several contact points, so it is looked up among those already
    // stored. When out is full, further colliders are dropped in report order, not by distance.
    for (int i = 0; i < count; ++i)
      if (out[i] == c) return;
    if (count < static_cast<int>(out.size())) out[count++] = c;
  });
  world_->contactTest(&probe, cb);
  return count;
}

// ---- static forwards ---------------------------------------------------------------------------

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                      RaycastHit& hit) {
  PhysicsWorld* w = PhysicsWorld::current();
  // Without a current world this is a miss, and hit is left as it was.
  return w && w->raycast(origin, direction, maxDistance, layerMask, hit);
}

int Physics::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                        std::span<RaycastHit> hits) {
  PhysicsWorld* w = PhysicsWorld::current();
  return w ? w->raycastAll(origin, direction, maxDistance, layerMask, hits) : 0;
}

int Physics::boxSweepAll(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, float maxDistance,
                         std::uint32_t layerMask, std::span<RaycastHit> hits) {
  PhysicsWorld* w = PhysicsWorld::current();
  return w ? w->boxSweepAll(center, halfExtents, direction, maxDistance, layerMask, hits) : 0;
}

int Physics::overlapSphere(const Vec3& center, float radius, std::uint32_t layerMask, std::span<Collider*> out) {
  PhysicsWorld* w = PhysicsWorld::current();
  return w ? w->overlapSphere(center, radius, layerMask, out) : 0;
}

}  // namespace roadvex::platform
