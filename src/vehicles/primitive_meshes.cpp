#include "vehicles/primitive_meshes.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::MeshData;
using roadvex::platform::Vec2;
using roadvex::platform::Vec3;

MeshData BoxMesh(const Vec3& size, const Vec3& center) {
  MeshData mesh;
  const Vec3 h = size * 0.5f;
  // Each face: outward normal n and two in-plane axes u, v with u × v = -n; the triangles
  // (0, 2, 1) and (0, 3, 2) of the corners below then run clockwise seen from outside.
  struct Face {
    Vec3 n, u, v;
  };
  const Face faces[6] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  auto scale = [&](const Vec3& v) { return Vec3{v.x * h.x, v.y * h.y, v.z * h.z}; };
  for (const Face& f : faces) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    const Vec3 corners[4] = {f.n - f.u - f.v, f.n + f.u - f.v, f.n + f.u + f.v, f.n - f.u + f.v};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      mesh.vertices.push_back(center + scale(corners[i]));
      mesh.normals.push_back(f.n);
      mesh.uvs.push_back(uvs[i]);
    }
    for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) mesh.triangles().push_back(base + i);
  }
  return mesh;
}

std::shared_ptr<const MeshData> UnitCubeMesh() {
  static const auto cube = std::make_shared<const MeshData>(BoxMesh(Vec3{1, 1, 1}));
  return cube;
}

}  // namespace Kelvaro::Roadvex
