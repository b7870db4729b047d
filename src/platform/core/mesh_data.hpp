#pragma once
// Geometry as plain data: what mesh builders produce and what renderers and mesh colliders take.
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"

namespace roadvex::platform {

struct MeshData {
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;     // empty, or one per vertex
  std::vector<Vec2> uvs;         // empty, or one per vertex
  std::vector<Color> colors;     // empty, or one per vertex
  // Triangle lists, three indices per triangle; one list per sub-mesh (material slot).
  std::vector<std::vector<std::uint32_t>> submeshes{{}};

  std::vector<std::uint32_t>& triangles() { return submeshes.front(); }
  const std::vector<std::uint32_t>& triangles() const { return submeshes.front(); }
  std::size_t triangleCount() const {
    std::size_t n = 0;
    for (auto& s : submeshes) n += s.size() / 3;
    return n;
  }
  // Smooth normals from the triangles (area-weighted), replacing any present.
  void recalculateNormals() {
    normals.assign(vertices.size(), Vec3{});
    for (auto& s : submeshes)
      for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
        const Vec3& a = vertices[s[i]];
        const Vec3& b = vertices[s[i + 1]];
        const Vec3& c = vertices[s[i + 2]];
        // Clockwise winding seen from the front (x right, y up, z forward) faces the viewer.
        Vec3 n = Vec3::cross(b - a, c - a);
        normals[s[i]] += n;
        normals[s[i + 1]] += n;
        normals[s[i + 2]] += n;
      }
    for (auto& n : normals) n = n.normalized();
  }
  void bounds(Vec3& min, Vec3& max) const {
    if (vertices.empty()) {
      min = max = Vec3{};
      return;
    }
    min = max = vertices.front();
    for (auto& v : vertices) {
      min = Vec3::min(min, v);
      max = Vec3::max(max, v);
    }
  }
};

}  // namespace roadvex::platform
