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

namespace roadvex::platform {

using bullet::fromBt;
using bullet::toBt;

namespace {

constexpr float kFarthest = 1.0e6f;
// Added around a query box before asking the broadphase: more than any collision margin.
constexpr float kCandidateSlack = 0.1f;

float clampDistance(float d) { return std::isfinite(d) ? std::min(d, kFarthest) : kFarthest; }

// Buffer of hits keeping, per collider, its nearest hit and overall the nearest hits.
struct HitBuffer {
  std::span<RaycastHit> hits;
  int count = 0;

  void offer(const RaycastHit& h) {
    for (int i = 0; i < count; ++i)
      if (hits[i].collider == h.collider) {
        if (h.distance < hits[i].distance) hits[i] = h;
        return;
      }
    if (count < static_cast<int>(hits.size())) {
      hits[count++] = h;
      return;
    }
    if (hits.empty()) return;
    auto farthest = std::max_element(hits.begin(), hits.begin() + count,
                                     [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    if (h.distance < farthest->distance) *farthest = h;
  }
  int finish() {
    std::sort(hits.begin(), hits.begin() + count,
              [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return count;
  }
};

Vec3 worldNormal(const btCollisionObject* o, const btVector3& n, bool inWorld) {
  btVector3 w = inWorld ? n : o->getWorldTransform().getBasis() * n;
  return fromBt(w).normalized();
}

}  // namespace

bool PhysicsWorld::passesQuery(const Collider* c, std::uint32_t mask) const {
  return c && (layerBit(c->object().layer()) & mask) != 0 && (queriesHitTriggers_ || !c->isTrigger());
}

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
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = world->colliderOf(r.m_collisionObject, child);
      if (!world->passesQuery(c, mask)) return m_closestHitFraction;
      m_collisionObject = r.m_collisionObject;
      float d = r.m_hitFraction * length;
      buffer.offer({from + dir * d, worldNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorld), d, c,
                    c->attachedBody()});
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
    if (cp.getDistance() > 0) return 0;
    bool queryFirst = w0->getCollisionObject() == query;
    const btCollisionObjectWrapper* other = queryFirst ? w1 : w0;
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

bool PhysicsWorld::anyCandidateIn(const Vec3& from, const Vec3& to, const Vec3& halfExtents, std::uint32_t layerMask) const {
  // A box aligned with the world axes holding the query box (any margin included) at both ends.
  const Vec3 reach = halfExtents + Vec3{kCandidateSlack, kCandidateSlack, kCandidateSlack};
  struct Callback : btBroadphaseAabbCallback {
    const PhysicsWorld* world;
    std::uint32_t mask;
    bool found = false;
    bool process(const btBroadphaseProxy* proxy) override {
      if (!found && world->mayPassQuery(proxy, mask)) found = true;
      return !found;
    }
  } cb;
  cb.world = this;
  cb.mask = layerMask;
  world_->getBroadphase()->aabbTest(toBt(Vec3::min(from, to) - reach), toBt(Vec3::max(from, to) + reach), cb);
  return cb.found;
}

int PhysicsWorld::boxSweepAll(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, float maxDistance,
                              std::uint32_t layerMask, std::span<RaycastHit> hits) {
  if (hits.empty()) return 0;
  syncIfNeeded();
  Vec3 half{std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
  btBoxShape box(toBt(half));
  box.setMargin(std::min({half.x, half.y, half.z, box.getMargin()}));
  Vec3 dir = direction.normalized();
  HitBuffer buffer{hits};
  const bool sweeps = dir != Vec3{} && maxDistance > 0;
  const float length = sweeps ? clampDistance(maxDistance) : 0.0f;
  // Both tests below only look at what the broadphase finds in the box's path; most sweeps (a car
  // looking down an empty road) find nothing there, so ask the broadphase once first.
  if (!anyCandidateIn(center, center + dir * length, half, layerMask)) return 0;

  // Colliders the box already overlaps where it starts.
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  probe.setWorldTransform(bullet::pose(center, Quat::identity()));
  auto overlaps = overlapCallback(this, layerMask, &probe, [&](Collider* c, const Vec3& point) {
    if (passesQuery(c, layerMask)) buffer.offer({point, -dir, 0.0f, c, c->attachedBody()});
  });
  world_->contactTest(&probe, overlaps);

  if (sweeps) {
    struct Callback : btCollisionWorld::ConvexResultCallback {
      const PhysicsWorld* world;
      std::uint32_t mask;
      HitBuffer* buffer;
      float length;
      bool needsCollision(btBroadphaseProxy* proxy) const override { return world->mayPassQuery(proxy, mask); }
      btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world->colliderOf(r.m_hitCollisionObject, child);
        if (!world->passesQuery(c, mask)) return m_closestHitFraction;
        buffer->offer({fromBt(r.m_hitPointLocal), worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorld),
                       r.m_hitFraction * length, c, c->attachedBody()});
        return m_closestHitFraction;
      }
    } cb;
    cb.world = this;
    cb.mask = layerMask;
    cb.buffer = &buffer;
    cb.length = length;
    world_->convexSweepTest(&box, bullet::pose(center, Quat::identity()),
                            bullet::pose(center + dir * length, Quat::identity()), cb);
  }
  return buffer.finish();
}

int PhysicsWorld::overlapSphere(const Vec3& center, float radius, std::uint32_t layerMask, std::span<Collider*> out) {
  if (out.empty() || !(radius >= 0)) return 0;
  syncIfNeeded();
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(bullet::pose(center, Quat::identity()));
  int count = 0;
  auto cb = overlapCallback(this, layerMask, &probe, [&](Collider* c, const Vec3&) {
    if (!passesQuery(c, layerMask)) return;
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
