/*
 * Keeps a list of car spawn entries in step with the marker objects parented to this component. At
 * creation it adopts child objects that are not listed yet, drops entries whose marker is gone,
 * and hides the markers' meshes. The editing operations create, copy, replace or destroy markers
 * together with their entries, and newMarker is the shared way to build one.
 */
#include "vehicles/car_spawn_points.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/core/engine.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::MeshRenderer;
using roadvex::platform::SceneObject;

void CarSpawnPoints::onCreate() {
  // Collecting comes first so that newly adopted children are hidden as well.
  CollectAllSpawnPoints();
  for (const CarSpawnInfo& info : spawnPoints)
    if (SceneObject* marker = info.spawnPoint.get())
      if (auto* r = marker->getComponent<MeshRenderer>()) r->setEnabled(false);
}

SceneObject* CarSpawnPoints::newMarker(CarType type) {
  SceneObject* marker = carSpawnPointVisual.empty()
                            ? nullptr
                            : roadvex::platform::Resources::instantiate(carSpawnPointVisual, &transform());
  // Covers both an empty template path and a template that could not be instantiated. This plain
  // object gets no mesh here, which is one reason UpdateColors tolerates a missing renderer.
  if (!marker) marker = engine().createObject(CarTypeName(type), &transform());
  marker->setName(CarTypeName(type));
  return marker;
}

void CarSpawnPoints::AddSpawnPoint() {
  CarSpawnInfo info;
  info.carType = CarType::NPC;
  info.spawnPoint.reset(newMarker(info.carType));
  spawnPoints.push_back(info);
}

void CarSpawnPoints::DuplicateSpawnPoint(int index) {
  // An index outside the list is ignored, so an empty list is accepted too.
  if (index < 0 || index >= static_cast<int>(spawnPoints.size())) return;
  const CarSpawnInfo source = spawnPoints[static_cast<std::size_t>(index)];
  CarSpawnInfo info;
  info.carType = source.carType;
  // A copy takes over the type and pose of its source but always starts out driving with the road.
  info.moveWrongWay = false;
  SceneObject* marker = newMarker(info.carType);
  if (SceneObject* from = source.spawnPoint.get())
    marker->transform().setPositionAndRotation(from->transform().position(), from->transform().rotation());
  info.spawnPoint.reset(marker);
  UpdateColors();
  spawnPoints.push_back(info);
}

void CarSpawnPoints::RemoveSpecificSpawnPoint(int index) {
  if (index < 0 || index >= static_cast<int>(spawnPoints.size())) return;
  // The marker is destroyed before the erase, because the entry holds the reference used to find
  // it.
  if (SceneObject* marker = spawnPoints[static_cast<std::size_t>(index)].spawnPoint.get())
    engine().destroyImmediately(marker);
  spawnPoints.erase(spawnPoints.begin() + index);
}

void CarSpawnPoints::RemoveAllSpawnPoints() {
  for (const CarSpawnInfo& info : spawnPoints)
    if (SceneObject* marker = info.spawnPoint.get()) engine().destroyImmediately(marker);
  spawnPoints.clear();
}

// Adds the object as an NPC entry and renames it to match. It does not look for an existing entry,
// so callers must check for duplicates as CollectAllSpawnPoints does.
void CarSpawnPoints::AddSpawnedSpawnPoint(SceneObject* spawnPoint) {
  if (!spawnPoint) return;
  CarSpawnInfo info;
  info.carType = CarType::NPC;
  info.moveWrongWay = false;
  info.spawnPoint.reset(spawnPoint);
  spawnPoint->setName(CarTypeName(info.carType));
  spawnPoints.push_back(info);
}

void CarSpawnPoints::CollectAllSpawnPoints() {
  const std::vector<roadvex::platform::Transform*> children = transform().children();
  for (roadvex::platform::Transform* child : children) {
    SceneObject* marker = &child->object();
    // Matching by object identity makes repeated calls harmless: a child already listed keeps its
    // type and direction.
    const bool listed = std::any_of(spawnPoints.begin(), spawnPoints.end(),
                                    [&](const CarSpawnInfo& i) { return i.spawnPoint.get() == marker; });
    if (!listed) AddSpawnedSpawnPoint(marker);
  }
  // Runs from the back because erasing shifts only the later entries. Going forward, removing
  // entry 1 would move entry 2 into its place and the loop would skip it.
  for (int i = static_cast<int>(spawnPoints.size()) - 1; i >= 0; --i)
    if (!spawnPoints[static_cast<std::size_t>(i)].spawnPoint.get() ||
        spawnPoints[static_cast<std::size_t>(i)].spawnPoint->isDestroyed())
      spawnPoints.erase(spawnPoints.begin() + i);
}

void CarSpawnPoints::UpdateSpawnVisuals() {
  for (CarSpawnInfo& info : spawnPoints) {
    SceneObject* old = info.spawnPoint.get();
    SceneObject* marker = newMarker(info.carType);
    if (old) {
      // The pose has to be copied before the old marker is destroyed. The entry itself stays, so
      // its type and wrong-way flag survive the swap.
      marker->transform().setPositionAndRotation(old->transform().position(), old->transform().rotation());
      engine().destroyImmediately(old);
    }
    info.spawnPoint.reset(marker);
  }
  UpdateColors();
}

void CarSpawnPoints::UpdateColors() {
  for (const CarSpawnInfo& info : spawnPoints) {
    SceneObject* marker = info.spawnPoint.get();
    auto* renderer = marker ? marker->getComponent<MeshRenderer>() : nullptr;
    // Entries without a marker or a renderer are passed over.
    if (!renderer) continue;
    switch (info.carType) {
      case CarType::Player: renderer->setSharedMaterial(playerSpawnMaterial); break;
      case CarType::Enemy: renderer->setSharedMaterial(enemySpawnMaterial); break;
      case CarType::NPC: renderer->setSharedMaterial(npcSpawnMaterial); break;
      // Markers earlier in the list have already been recoloured when this throws.
      default: throw std::out_of_range("type");
    }
  }
}

}  // namespace Kelvaro::Roadvex
