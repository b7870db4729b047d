#pragma once
// Plain types shared by the physics layer: force modes, layers, hit and contact records.
#include <cstdint>

#include "platform/core/math.hpp"

namespace roadvex::platform {

class Body;
class Collider;
class SceneObject;

// How a vector handed to Body::addForce / addTorque changes the motion.
enum class ForceMode {
  Force,           // continuous: velocity += vector / mass × step (applied over the next step)
  Acceleration,    // continuous: velocity += vector × step, mass ignored
  Impulse,         // instantaneous: velocity += vector / mass
  VelocityChange,  // instantaneous: velocity += vector, mass ignored
};

constexpr int kLayerCount = 32;
constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr std::uint32_t layerBit(int layer) {
  return layer >= 0 && layer < kLayerCount ? (1u << static_cast<unsigned>(layer)) : 0u;
}

// One hit of a ray cast or a sweep. `distance` is measured along the direction from the origin;
// a sweep that starts inside a collider reports it at distance 0 with the point at the origin.
struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Body* body = nullptr;
};

// World-space axis-aligned box.
struct Bounds {
  Vec3 min;
  Vec3 max;
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  bool contains(const Vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
};

struct ContactPoint {
  Vec3 point;        // world position, midway between the two surfaces
  Vec3 normal;       // unit, pointing from the other collider toward the receiving one
  float separation;  // negative while the surfaces overlap
};

// A collision as seen by one of its two sides (the receiver).
struct Contact {
  static constexpr int kMaxPoints = 4;
  SceneObject* otherObject = nullptr;   // the other collider's body object, or its own object when static
  Collider* otherCollider = nullptr;
  Body* otherBody = nullptr;            // null for a static collider
  Collider* thisCollider = nullptr;
  Body* thisBody = nullptr;
  ContactPoint points[kMaxPoints]{};
  int pointCount = 0;
  // Receiver's velocity minus the other's, both as they were before the step that made contact.
  Vec3 relativeVelocity;
  // Impulse the solver applied to the receiver along the contact normals in the last step (N·s).
  Vec3 impulse;
};

}  // namespace roadvex::platform
