#pragma once
// Small meshes for the render tests.
#include <memory>

#include "platform/core/mesh_data.hpp"

namespace roadvex::testing {

// An axis-aligned box centred on the origin; front faces clockwise seen from outside. Each face
// gets its own vertices (flat normals) and the vertex colour faceColors[i] for the faces
// -z, +z, -x, +x, -y, +y.
inline std::shared_ptr<platform::MeshData> makeBox(platform::Vec3 size, const platform::Color* faceColors = nullptr) {
  using platform::Vec3;
  auto m = std::make_shared<platform::MeshData>();
  Vec3 h = size * 0.5f;
  // Normal n with in-face axes u, v chosen so that cross(v, u) == n.
  const Vec3 faces[6][3] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  for (int f = 0; f < 6; ++f) {
    Vec3 n = faces[f][0], u = faces[f][1], v = faces[f][2];
    Vec3 c = Vec3::scale(n, h);
    Vec3 hu = Vec3::scale(u, h), hv = Vec3::scale(v, h);
    auto base = static_cast<std::uint32_t>(m->vertices.size());
    for (Vec3 p : {c - hu - hv, c - hu + hv, c + hu + hv, c + hu - hv}) {
      m->vertices.push_back(p);
      m->normals.push_back(n);
      m->colors.push_back(faceColors ? faceColors[f] : platform::Color::white());
    }
    m->triangles().insert(m->triangles().end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return m;
}

// A flat square on the x-z plane facing up.
inline std::shared_ptr<platform::MeshData> makeGround(float size) {
  auto m = std::make_shared<platform::MeshData>();
  float h = size * 0.5f;
  m->vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
  m->triangles() = {0, 1, 2, 0, 2, 3};
  return m;
}

}  // namespace roadvex::testing
