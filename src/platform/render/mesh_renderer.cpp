/*
 * Ties a mesh and its material slots to a scene object and counts mesh changes. The counts are
 * kept per mesh rather than per renderer, so marking a mesh through one renderer is seen by every
 * renderer that shares it. Materials stay shared until material() or materials() asks for a
 * writable one.
 */
#include "platform/render/mesh_renderer.hpp"

#include <unordered_map>

#include "platform/core/scene_object.hpp"
#include "platform/render/component_registry.hpp"

namespace roadvex::platform {
namespace {
std::uint64_t nextRevision() {
  // One counter serves all meshes, so each new count is higher than any given before, which is
  // what makes GpuMeshCache upload again.
  static std::uint64_t counter = 0;
  return ++counter;
}
// Change counts by mesh. An address reused by a new mesh may inherit a count; the renderer tells
// the meshes apart by ownership and rebuilds the copy anyway.
std::unordered_map<const MeshData*, std::uint64_t>& revisions() {
  static std::unordered_map<const MeshData*, std::uint64_t> r;
  return r;
}
}  // namespace

MeshRenderer::MeshRenderer(std::shared_ptr<const MeshData> mesh, std::shared_ptr<Material> material)
    : mesh_(std::move(mesh)) {
  if (material) setSharedMaterial(std::move(material));
}

MeshRenderer::~MeshRenderer() { ComponentRegistry<MeshRenderer>::remove(this); }
void MeshRenderer::onEnable() { ComponentRegistry<MeshRenderer>::add(this); }
void MeshRenderer::onDisable() { ComponentRegistry<MeshRenderer>::remove(this); }
const std::vector<MeshRenderer*>& MeshRenderer::all() { return ComponentRegistry<MeshRenderer>::all(); }

void MeshRenderer::setMesh(std::shared_ptr<const MeshData> mesh) {
  // Setting the mesh it already has is taken to mean that its contents were edited in place.
  bool same = mesh && mesh == mesh_;
  mesh_ = std::move(mesh);
  if (same) markMeshChanged();
}

void MeshRenderer::markMeshChanged() {
  if (mesh_) revisions()[mesh_.get()] = nextRevision();
}

std::uint64_t MeshRenderer::meshRevision() const {
  if (!mesh_) return 0;
  auto it = revisions().find(mesh_.get());
  return it == revisions().end() ? 0 : it->second;
}

Material* MeshRenderer::material(std::size_t slot) {
  if (slot >= materials_.size() || !materials_[slot]) return nullptr;
  if (owned_.size() < materials_.size()) owned_.resize(materials_.size(), false);
  // The first access swaps the shared material for a private clone, so edits do not reach other
  // renderers; later calls return the same clone.
  if (!owned_[slot]) {
    materials_[slot] = materials_[slot]->clone();
    owned_[slot] = true;
  }
  return materials_[slot].get();
}

std::vector<Material*> MeshRenderer::materials() {
  std::vector<Material*> out;
  for (std::size_t i = 0; i < materials_.size(); ++i)
    if (Material* m = material(i)) out.push_back(m);
  return out;
}

const Material* MeshRenderer::materialForSubmesh(std::size_t submesh) const {
  if (materials_.empty()) return nullptr;
  // Submeshes beyond the last slot reuse it: with 2 materials, submesh 5 takes slot 1.
  return materials_[std::min(submesh, materials_.size() - 1)].get();
}

void MeshRenderer::worldBounds(Vec3& min, Vec3& max) const {
  Vec3 lo, hi;
  if (mesh_) mesh_->bounds(lo, hi);
  const Mat4& m = transform().localToWorld();
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: i = 5 gives hi.x, lo.y, hi.z. All eight are needed, since
    // under rotation any of them may be the extreme.
    Vec3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    Vec3 w = m.transformPoint(c);
    // The first corner replaces whatever the caller passed in, so old values cannot widen the box.
    if (i == 0) min = max = w;
    min = Vec3::min(min, w);
    max = Vec3::max(max, w);
  }
}

}  // namespace roadvex::platform
