#pragma once
// Camera-facing geometry built on the CPU each frame (line strips, particles).
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"

namespace roadvex::platform {

struct QuadVertex {
  Vec3 position;
  Vec2 uv;
  Color color;
};

struct QuadGeometry {
  std::vector<QuadVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, clockwise seen from the camera
  void clear() {
    vertices.clear();
    indices.clear();
  }
};

}  // namespace roadvex::platform
