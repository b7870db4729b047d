#include "platform/render/mesh_renderer.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/render/component_registry.hpp"

namespace roadvex::platform {
namespace {
std::uint64_t nextRevision() {
  static std::uint64_t counter = 0;
  return ++counter;
}
}  // namespace

MeshRenderer::MeshRenderer(std::shared_ptr<const MeshData> mesh, std::shared_ptr<Material> material)
    : mesh_(std::move(mesh)), meshRevision_(nextRevision()) {
  if (material) setSharedMaterial(std::move(material));
}

MeshRenderer::~MeshRenderer() { ComponentRegistry<MeshRenderer>::remove(this); }
void MeshRenderer::onEnable() { ComponentRegistry<MeshRenderer>::add(this); }
void MeshRenderer::onDisable() { ComponentRegistry<MeshRenderer>::remove(this); }
const std::vector<MeshRenderer*>& MeshRenderer::all() { return ComponentRegistry<MeshRenderer>::all(); }

void MeshRenderer::setMesh(std::shared_ptr<const MeshData> mesh) {
  mesh_ = std::move(mesh);
  meshRevision_ = nextRevision();
}

void MeshRenderer::markMeshChanged() { meshRevision_ = nextRevision(); }

Material* MeshRenderer::material(std::size_t slot) {
  if (slot >= materials_.size() || !materials_[slot]) return nullptr;
  if (owned_.size() < materials_.size()) owned_.resize(materials_.size(), false);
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
  return materials_[std::min(submesh, materials_.size() - 1)].get();
}

void MeshRenderer::worldBounds(Vec3& min, Vec3& max) const {
  Vec3 lo, hi;
  if (mesh_) mesh_->bounds(lo, hi);
  const Mat4& m = transform().localToWorld();
  for (int i = 0; i < 8; ++i) {
    Vec3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    Vec3 w = m.transformPoint(c);
    if (i == 0) min = max = w;
    min = Vec3::min(min, w);
    max = Vec3::max(max, w);
  }
}

}  // namespace roadvex::platform
