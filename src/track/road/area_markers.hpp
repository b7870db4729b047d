#pragma once
// The outline markers shared by the areas that are drawn by placing corner markers.
namespace roadvex::platform {
class Engine;
class SceneObject;
class Transform;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

// Finds the "Markers" child of `area` (making it at the area's origin when missing) and, when it
// holds fewer than three markers, adds "Marker" children up to three, on a circle of radius 10
// around it. Returns the "Markers" object.
roadvex::platform::SceneObject* EnsureAreaMarkers(roadvex::platform::Engine& engine, roadvex::platform::Transform& area);

}  // namespace Kelvaro::Roadvex
