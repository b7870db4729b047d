#include "app/scenes/world_chunks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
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
  struct Piece {
    MeshData mesh;
    std::map<std::uint32_t, std::uint32_t> remap;  // source vertex -> piece vertex
  };
  std::map<std::pair<long, long>, Piece> cells;
  for (std::size_t s = 0; s < mesh.submeshes.size(); ++s) {
    const auto& tris = mesh.submeshes[s];
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
      const std::uint32_t idx[3] = {tris[i], tris[i + 1], tris[i + 2]};
      if (idx[0] >= n || idx[1] >= n || idx[2] >= n) continue;
      const Vec3 c = (mesh.vertices[idx[0]] + mesh.vertices[idx[1]] + mesh.vertices[idx[2]]) * (1.0f / 3.0f);
      const std::pair<long, long> key{static_cast<long>(std::floor(c.x / cellSize)), static_cast<long>(std::floor(c.z / cellSize))};
      Piece& piece = cells[key];
      MeshData& m = piece.mesh;
      if (m.submeshes.size() < mesh.submeshes.size()) m.submeshes.resize(mesh.submeshes.size());
      for (std::uint32_t v : idx) {
        auto [it, added] = piece.remap.emplace(v, static_cast<std::uint32_t>(m.vertices.size()));
        if (added) {
          m.vertices.push_back(mesh.vertices[v]);
          if (normals) m.normals.push_back(mesh.normals[v]);
          if (uvs) m.uvs.push_back(mesh.uvs[v]);
          if (colors) m.colors.push_back(mesh.colors[v]);
        }
        m.submeshes[s].push_back(it->second);
      }
    }
  }
  std::vector<MeshData> out;
  out.reserve(cells.size());
  for (auto& [key, piece] : cells) out.push_back(std::move(piece.mesh));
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
