#pragma once
// Draws a shared mesh at its object's transform, one material per sub-mesh (the last material
// serves the sub-meshes beyond the list; with none the mesh is drawn plain light grey). Without a
// window it only keeps its data.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/render/component_registry.hpp"
#include "platform/core/mesh_data.hpp"
#include "platform/render/material.hpp"

namespace roadvex::platform {

class MeshRenderer : public Component, public RegistrySlot {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<const MeshData> mesh, std::shared_ptr<Material> material);
  ~MeshRenderer() override;

  const std::shared_ptr<const MeshData>& mesh() const { return mesh_; }
  void setMesh(std::shared_ptr<const MeshData> mesh);
  // Call after changing the shared mesh's contents in place, so its GPU copy is rebuilt (once,
  // for every renderer sharing it). Setting the same mesh again counts as a change too.
  void markMeshChanged();
  // The change count of this renderer's mesh (shared by every renderer of that mesh); the GPU
  // copy is rebuilt when it is newer than the copy. New renderers of a mesh cause no rebuild.
  std::uint64_t meshRevision() const;

  // The materials as shared with other renderers.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    owned_.assign(materials_.size(), false);
  }
  void setSharedMaterial(std::shared_ptr<Material> material) { setSharedMaterials({std::move(material)}); }
  Material* sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }
  // This renderer's own copy of a material: the shared one is copied on first use, so changing it
  // leaves the other renderers alone. Null when there is no material at that slot.
  Material* material(std::size_t slot = 0);
  // All own copies (see material()).
  std::vector<Material*> materials();
  // The material drawing a sub-mesh.
  const Material* materialForSubmesh(std::size_t submesh) const;

  bool castShadows = true;
  bool receiveShadows = true;

  // World-space bounds of the mesh at the current transform (the eight corners transformed).
  void worldBounds(Vec3& min, Vec3& max) const;

  static const std::vector<MeshRenderer*>& all();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  std::shared_ptr<const MeshData> mesh_;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;
};

}  // namespace roadvex::platform
