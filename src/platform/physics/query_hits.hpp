#pragma once
// What the world's queries share: the hit buffer they fill and small conversions. Internal to the
// physics library.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/physics_types.hpp"

namespace roadvex::platform::query {

constexpr float kFarthest = 1.0e6f;
// Added around a query box before asking the broadphase: more than any collision margin.
constexpr float kCandidateSlack = 0.1f;

inline float clampDistance(float d) { return std::isfinite(d) ? std::min(d, kFarthest) : kFarthest; }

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
  // Whether the collider is held at distance 0 (no later hit of it can be nearer).
  bool touching(const Collider* c) const {
    for (int i = 0; i < count; ++i)
      if (hits[i].collider == c) return hits[i].distance <= 0.0f;
    return false;
  }
  int finish() {
    std::sort(hits.begin(), hits.begin() + count,
              [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return count;
  }
};

inline Vec3 worldNormal(const btCollisionObject* o, const btVector3& n, bool inWorld) {
  btVector3 w = inWorld ? n : o->getWorldTransform().getBasis() * n;
  return bullet::fromBt(w).normalized();
}

}  // namespace roadvex::platform::query
