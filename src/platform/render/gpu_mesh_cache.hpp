#pragma once
// The GPU copies of the meshes being drawn: one vertex and index buffer per mesh, shared by every
// renderer of that mesh, uploaded once and again only when the mesh is marked changed (a newer
// revision) or replaced by another mesh at the same address. Copies not drawn for a while, or whose
// mesh is gone, are released. Needs the GL context current; release() before the context goes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/mesh_data.hpp"

namespace roadvex::platform {

struct GpuMesh {
  struct Range {
    std::size_t first = 0;
    std::size_t count = 0;
  };
  std::weak_ptr<const MeshData> source;
  std::uint64_t revision = 0;
  unsigned vao = 0, vbo = 0, ibo = 0;
  std::vector<Range> submeshes;
  // Bounds of the vertices in the mesh's own space, found at upload.
  Vec3 boundsMin, boundsMax;
  long lastUsed = 0;
};

class GpuMeshCache {
 public:
  GpuMeshCache() = default;
  ~GpuMeshCache() { release(); }
  GpuMeshCache(const GpuMeshCache&) = delete;
  GpuMeshCache& operator=(const GpuMeshCache&) = delete;

  // The copy of `mesh` at `revision`, uploaded when missing or older; null for an empty mesh.
  GpuMesh* get(const std::shared_ptr<const MeshData>& mesh, std::uint64_t revision, long frame);
  // Releases copies of meshes that are gone or that were not used in the last `idleFrames` frames.
  void collect(long frame, long idleFrames);
  void release();

  // Uploads so far (first uploads and refreshes).
  long uploads() const { return uploads_; }
  std::size_t size() const { return meshes_.size(); }

 private:
  void upload(GpuMesh& g, const MeshData& m);
  static void free(GpuMesh& g);

  std::map<const MeshData*, GpuMesh> meshes_;
  long uploads_ = 0;
  // Reused for every upload.
  std::vector<float> vertexData_;
  std::vector<std::uint32_t> indexData_;
};

}  // namespace roadvex::platform
