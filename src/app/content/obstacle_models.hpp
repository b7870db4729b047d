#pragma once
// Obstacles that stand on the road: traffic cones, striped barriers, crates and barrels. Each is one
// scene object on kObstacleLayer with a kinematic Body and a trigger BoxCollider, so it stays put
// until a car drives into it; the car's impact controller then makes the body dynamic, knocks it
// away and turns the trigger solid. Roadside decorations are visual only and batched into meshes.
#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/core/engine.hpp"
#include "platform/core/mesh_data.hpp"

namespace roadvex::app {

enum class ObstacleKind { Cone, Barrier, Crate, Barrel };
inline constexpr std::array<ObstacleKind, 4> kObstacleKinds{ObstacleKind::Cone, ObstacleKind::Barrier,
                                                            ObstacleKind::Crate, ObstacleKind::Barrel};

// "cone", "barrier", "crate", "barrel".
const char* ObstacleKindName(ObstacleKind kind);
std::optional<ObstacleKind> ObstacleKindFromName(std::string_view name);

struct ObstacleSpec {
  platform::Vec3 size;  // footprint and height of the trigger box (x across, z along the heading)
  float mass;           // kg once knocked loose
};
ObstacleSpec ObstacleSpecOf(ObstacleKind kind);

// The model of one kind, standing on y = 0 and facing +z, in vertex colours. Shared by every
// obstacle of that kind (built once).
std::shared_ptr<const platform::MeshData> ObstacleMesh(ObstacleKind kind);

// Builds an obstacle under `parent` at `position` (its base) facing `rotation`.
platform::SceneObject* CreateObstacle(platform::Engine& engine, platform::Transform* parent, ObstacleKind kind,
                                      const platform::Vec3& position, const platform::Quat& rotation);

enum class DecorationKind { Flag, Tyres, Sign, Lamp };
// "flag", "tyres", "sign", "lamp".
const char* DecorationKindName(DecorationKind kind);
std::optional<DecorationKind> DecorationKindFromName(std::string_view name);

// Adds a roadside decoration to `mesh`, its base at `position`, facing `forward` (ground plane).
void AddDecoration(platform::MeshData& mesh, DecorationKind kind, const platform::Vec3& position,
                   const platform::Vec3& forward);

}  // namespace roadvex::app
