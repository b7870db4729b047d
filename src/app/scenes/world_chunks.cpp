#include "app/scenes/world_chunks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

namespace roadvex::app {
using platform::MeshData;
using platform::Vec3;

namespace {

template <class T>
bool perVertex(const std::vector<T>& attribute, const MeshData& m) {
  return attribute.size() == m.vertices.size();
}

}  // namespace

std::vector<MeshData> splitIntoCells(const MeshData& mesh, float cellSize) {
  const std::size_t n = mesh.vertices.size();
  const bool normals = perVertex(mesh.normals, mesh), uvs = perVertex(mesh.uvs, mesh), colors = perVertex(mesh.colors, mesh);
  // Every valid triangle with its cell, sorted by cell and then by its place in the mesh: each
  // piece takes its triangles in the mesh's order.
  struct Triangle {
    long cx, cz;
    std::uint32_t submesh, first;
    bool operator<(const Triangle& o) const {
      return std::tie(cx, cz, submesh, first) < std::tie(o.cx, o.cz, o.submesh, o.first);
    }
  };
  std::vector<Triangle> triangles;
  for (std::size_t s = 0; s < mesh.submeshes.size(); ++s) {
    const auto& tris = mesh.submeshes[s];
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
      if (tris[i] >= n || tris[i + 1] >= n || tris[i + 2] >= n) continue;
      const Vec3 c = (mesh.vertices[tris[i]] + mesh.vertices[tris[i + 1]] + mesh.vertices[tris[i + 2]]) * (1.0f / 3.0f);
      triangles.push_back({static_cast<long>(std::floor(c.x / cellSize)), static_cast<long>(std::floor(c.z / cellSize)),
                           static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(i)});
    }
  }
  std::sort(triangles.begin(), triangles.end());

  constexpr std::uint32_t kUnused = ~std::uint32_t{0};
  std::vector<std::uint32_t> remap(n, kUnused);  // source vertex -> vertex of the current piece
  std::vector<std::uint32_t> used;
  std::vector<MeshData> out;
  for (std::size_t t = 0; t < triangles.size();) {
    MeshData& m = out.emplace_back();
    m.submeshes.resize(mesh.submeshes.size());
    const long cx = triangles[t].cx, cz = triangles[t].cz;
    for (; t < triangles.size() && triangles[t].cx == cx && triangles[t].cz == cz; ++t) {
      const auto& tris = mesh.submeshes[triangles[t].submesh];
      for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t v = tris[triangles[t].first + k];
        if (remap[v] == kUnused) {
          remap[v] = static_cast<std::uint32_t>(m.vertices.size());
          used.push_back(v);
          m.vertices.push_back(mesh.vertices[v]);
          if (normals) m.normals.push_back(mesh.normals[v]);
          if (uvs) m.uvs.push_back(mesh.uvs[v]);
          if (colors) m.colors.push_back(mesh.colors[v]);
        }
        m.submeshes[triangles[t].submesh].push_back(remap[v]);
      }
    }
    for (std::uint32_t v : used) remap[v] = kUnused;
    used.clear();
  }
  return out;
}

void appendMesh(MeshData& into, const MeshData& part) {
  const bool wasEmpty = into.vertices.empty();
  const auto base = static_cast<std::uint32_t>(into.vertices.size());
  auto join = [&](auto& dst, const auto& src) {
    const bool dstOk = wasEmpty || dst.size() == into.vertices.size();
    if (dstOk && src.size() == part.vertices.size()) dst.insert(dst.end(), src.begin(), src.end());
    else dst.clear();
  };
  join(into.normals, part.normals);
  join(into.uvs, part.uvs);
  join(into.colors, part.colors);
  into.vertices.insert(into.vertices.end(), part.vertices.begin(), part.vertices.end());
  if (into.submeshes.size() < part.submeshes.size()) into.submeshes.resize(part.submeshes.size());
  for (std::size_t s = 0; s < part.submeshes.size(); ++s)
    for (std::uint32_t i : part.submeshes[s]) into.submeshes[s].push_back(base + i);
}

}  // namespace roadvex::app
