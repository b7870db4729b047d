/*
 * Completes an area's outline to at least three corner markers; an outline that already has them
 * is returned as it is.
 */
#include "track/road/area_markers.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Quat;
using roadvex::platform::Transform;
using roadvex::platform::Vec3;

roadvex::platform::SceneObject* EnsureAreaMarkers(roadvex::platform::Engine& engine, Transform& area) {
  Transform* mk = area.find("Markers");
  if (!mk) {
    mk = &engine.createObject("Markers", &area)->transform();
    mk->setLocalPosition({});
  }
  const int c = mk->childCount();
  if (c >= 3) return &mk->object();
  // Counts down through the missing corners: an empty outline gets yaws of 360, 240 and 120
  // degrees, one with a single marker gets 240 and 120. Existing markers are not moved.
  for (int k = 3 - c; k >= 1; --k) {
    auto* corner = engine.createObject("Marker", mk);
    corner->transform().setLocalPosition(Quat::yaw(120.0f * static_cast<float>(k)) * Vec3{-10.0f, 0.0f, 0.0f});
  }
  return &mk->object();
}

}  // namespace Kelvaro::Roadvex
