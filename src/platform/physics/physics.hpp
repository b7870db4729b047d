#pragma once
// The physics layer in one include: world, bodies, colliders, listeners and the static queries.
#include <cstdint>
#include <span>

#include "platform/physics/body.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/capsule_collider.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/contact_listener.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/physics_types.hpp"
#include "platform/physics/plane_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/sphere_collider.hpp"

namespace roadvex::platform {

// Queries into the current world (PhysicsWorld::current()); without a world they find nothing.
// Hits are limited to colliders whose object's layer bit is in `layerMask`; triggers are skipped
// unless the world's queriesHitTriggers is set. `direction` need not be unit length; distances
// are in world units along it. Buffers are filled nearest first and nothing is allocated per call.
class Physics {
 public:
  // Nearest hit along the ray.
  static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                      RaycastHit& hit);
  // Every collider the ray crosses (its nearest hit each), at most hits.size(); returns the count.
  static int raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                        std::span<RaycastHit> hits);
  // A world-aligned box swept from `center`; colliders it already overlaps come first at
  // distance 0. At most hits.size() hits, nearest first; returns the count.
  static int boxSweepAll(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, float maxDistance,
                         std::uint32_t layerMask, std::span<RaycastHit> hits);
  // Sweeps of one box from several centres along the same direction, as boxSweepAll from each in
  // turn, with one walk of the broadphase for all: sweep i fills the i-th of centers.size() equal
  // parts of `hits` and sets counts[i].
  static void boxSweepAllMany(std::span<const Vec3> centers, const Vec3& halfExtents, const Vec3& direction,
                              float maxDistance, std::uint32_t layerMask, std::span<RaycastHit> hits,
                              std::span<int> counts);
  // Colliders touching or inside the sphere, at most out.size(); returns the count.
  static int overlapSphere(const Vec3& center, float radius, std::uint32_t layerMask, std::span<Collider*> out);
};

}  // namespace roadvex::platform
