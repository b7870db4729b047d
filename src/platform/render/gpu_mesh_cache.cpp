/*
 * Keeps one GPU copy per mesh, keyed by the mesh's address. A lookup stamps the entry with the
 * frame and returns it as it is when the source and revision still match; otherwise the old GL
 * objects are deleted and the mesh is flattened into interleaved vertices and one index list, then
 * uploaded. The entry holds only a weak reference, so the cache does not keep a mesh alive, and
 * collect() drops entries that are expired or idle.
 */
#include "platform/render/gpu_mesh_cache.hpp"

#include <epoxy/gl.h>

#include <algorithm>

namespace roadvex::platform {

GpuMesh* GpuMeshCache::get(const std::shared_ptr<const MeshData>& mesh, std::uint64_t revision, long frame) {
  if (!mesh || mesh->vertices.empty()) return nullptr;
  // Creates an empty entry on first use. Map nodes do not move, so the returned pointer holds
  // until collect() or release() erases the entry.
  GpuMesh& g = meshes_[mesh.get()];
  g.lastUsed = frame;
  // Owner comparison: a new mesh at the address of a released one is a different mesh.
  const bool sameSource = !g.source.owner_before(mesh) && !mesh.owner_before(g.source) && !g.source.expired();
  if (g.vao && sameSource && revision <= g.revision) return &g;
  // upload() generates new GL names over the old ones, so these must be deleted first or they
  // would leak.
  free(g);
  g.revision = revision;
  g.source = mesh;
  upload(g, *mesh);
  ++uploads_;
  return &g;
}

void GpuMeshCache::upload(GpuMesh& g, const MeshData& m) {
  std::vector<Vec3> computedNormals;
  const std::vector<Vec3>* normals = &m.normals;
  if (m.normals.size() != m.vertices.size()) {
    MeshData copy;
    copy.vertices = m.vertices;
    copy.submeshes = m.submeshes;
    for (auto& s : copy.submeshes)
      s.erase(std::remove_if(s.begin(), s.end(), [&](std::uint32_t i) { return i >= copy.vertices.size(); }), s.end());
    copy.recalculateNormals();
    computedNormals = std::move(copy.normals);
    normals = &computedNormals;
  }
  const bool colored = m.colors.size() == m.vertices.size();
  vertexData_.clear();
  vertexData_.reserve(m.vertices.size() * 10);
  for (std::size_t i = 0; i < m.vertices.size(); ++i) {
    const Vec3& p = m.vertices[i];
    const Vec3& n = (*normals)[i];
    const Color c = colored ? m.colors[i] : Color::white();
    vertexData_.insert(vertexData_.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
  }
  m.bounds(g.boundsMin, g.boundsMax);
  indexData_.clear();
  g.submeshes.clear();
  for (auto& s : m.submeshes) {
    // Ranges count indices, not bytes: submeshes of 6 and 3 indices give {0, 6} and {6, 3}. A
    // submesh left with no triangles still gets a range, so submesh numbers keep matching the
    // mesh.
    GpuMesh::Range range{indexData_.size(), 0};
    for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
      // Triangles that point past the vertices are dropped rather than read out of bounds.
      if (s[i] >= m.vertices.size() || s[i + 1] >= m.vertices.size() || s[i + 2] >= m.vertices.size()) continue;
      indexData_.insert(indexData_.end(), {s[i], s[i + 1], s[i + 2]});
    }
    range.count = indexData_.size() - range.first;
    g.submeshes.push_back(range);
  }
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexData_.size() * sizeof(float)), vertexData_.data(),
               GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be made while g.vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexData_.size() * sizeof(std::uint32_t)),
               indexData_.data(), GL_STATIC_DRAW);
  const GLsizei stride = 10 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glBindVertexArray(0);
}

void GpuMeshCache::collect(long frame, long idleFrames) {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // With idleFrames 60, a copy last used in frame 100 stays in frame 160 and goes in 161.
    if (it->second.source.expired() || frame - it->second.lastUsed > idleFrames) {
      free(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void GpuMeshCache::release() {
  for (auto& [key, g] : meshes_) free(g);
  meshes_.clear();
}

void GpuMeshCache::free(GpuMesh& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ibo) glDeleteBuffers(1, &g.ibo);
  // Zero names mark the copy as missing for get() and make a second free() do nothing.
  g.vao = g.vbo = g.ibo = 0;
}

}  // namespace roadvex::platform
