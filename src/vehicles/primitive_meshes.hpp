#pragma once
// Small shared meshes for debug markers and generated car models.
#include <memory>

#include "platform/core/math.hpp"
#include "platform/core/mesh_data.hpp"

namespace Kelvaro::Roadvex {

// A cube of edge 1 around the origin (24 vertices, faces wound clockwise seen from outside).
std::shared_ptr<const roadvex::platform::MeshData> UnitCubeMesh();
// A box of the given full size around `center`, as plain geometry.
roadvex::platform::MeshData BoxMesh(const roadvex::platform::Vec3& size,
                                    const roadvex::platform::Vec3& center = roadvex::platform::Vec3{});

}  // namespace Kelvaro::Roadvex
