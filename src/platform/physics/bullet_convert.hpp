#pragma once
// Conversions between the engine's math types and Bullet's. Both use the same coordinates and
// Hamilton quaternions (x, y, z, w), so values pass through unchanged.
#include <btBulletDynamicsCommon.h>

#include <array>

#include "platform/core/math.hpp"

namespace roadvex::platform::bullet {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform pose(const Vec3& p, const Quat& q) { return btTransform(toBt(q.normalized()), toBt(p)); }

// A transform's basis and origin, the values that place an object (equal arrays: the same pose).
using PoseValues = std::array<btScalar, 12>;
inline PoseValues poseValues(const btTransform& t) {
  const btMatrix3x3& r = t.getBasis();
  const btVector3& o = t.getOrigin();
  return {r[0].x(), r[0].y(), r[0].z(), r[1].x(), r[1].y(), r[1].z(),
          r[2].x(), r[2].y(), r[2].z(), o.x(),    o.y(),    o.z()};
}

// User index of Bullet collision objects: what the user pointer refers to.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

}  // namespace roadvex::platform::bullet
