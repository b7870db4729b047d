// The scene side of road data: road objects built from it, read back from them, and road assets.
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "track/road/road_geometry.hpp"
#include "track/road/road_json.hpp"
#include "track/road/vialith.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Engine;
using roadvex::platform::Failure;
using roadvex::platform::Quat;
using roadvex::platform::SceneObject;
using roadvex::platform::Transform;

// A missing asset and malformed content both end as Failure with the resource path in the message.
RoadData loadRoadAsset(const std::string& resourcePath) {
  const auto asset = roadvex::platform::Resources::loadJson(resourcePath);
  if (!asset) throw Failure("road asset {0} does not exist", resourcePath);
  try {
    return parseRoadJson(*asset);
  } catch (const Failure& e) {
    throw Failure("road asset {0}: {1}", resourcePath, e.what());
  }
}

// Sets up the markers before the road component is added, and finishes the component's fields
// before the construction scope closes. Keep new field assignments inside that block.
Vialith* buildRoad(Engine& engine, const RoadData& road, Transform* parent, const std::string& name) {
  Vialith* vialith = nullptr;
  {
    Engine::ConstructionScope scope(engine);
    SceneObject* object = engine.createObject(name, parent);
    // A world position, even under a parent, while the markers below are placed locally.
    object->transform().setPosition(road.position);
    SceneObject* markers = engine.createObject("Markers", &object->transform());
    for (const RoadMarkerData& m : road.markers) {
      SceneObject* mo = engine.createObject("Marker", &markers->transform());
      mo->transform().setLocalPosition(m.position);
      mo->transform().setLocalRotation(Quat::yaw(m.yaw));
      auto* marker = mo->addComponent<Marker>();
      marker->m_start = m.start;
      marker->m_end = m.end;
      marker->mode = m.mode;
      marker->heightOffset = m.heightOffset;
      marker->height = m.height;
      marker->elevationResolution = m.elevationResolution;
      marker->leftTilt = m.leftTilt;
      marker->rightTilt = m.rightTilt;
    }
    vialith = object->addComponent<Vialith>();
    // Written directly, and to both copies, because setClosed would clear the start and end flags
    // when the last marker starts a straight that runs over the closing link.
    vialith->m_closed = road.closed;
    vialith->segments.m_closed = road.closed;
    vialith->setWidth(road.width);
  }
  return vialith;
}

// Reads the marker children in sibling order, which is the driving order. Without a "Markers"
// object the result has an empty list.
RoadData roadDataOf(const Vialith& road) {
  RoadData data;
  data.position = road.transform().position();
  data.width = road.m_width;
  data.closed = road.m_closed;
  SceneObject* mk = road.markers();
  if (!mk) return data;
  for (Transform* child : mk->transform().children()) {
    RoadMarkerData m;
    // A difference of world positions, since RoadData has no rotation or scale of its own to undo
    // one with.
    m.position = child->position() - data.position;
    // Keeps the heading alone; pitch and roll have no place in RoadMarkerData.
    m.yaw = NormalizeHeading(child->eulerAngles().y);
    // A child without the component still counts as a marker and keeps the default settings.
    if (const Marker* marker = child->object().getComponent<Marker>()) {
      m.start = marker->m_start;
      m.end = marker->m_end;
      m.mode = marker->mode;
      m.heightOffset = marker->heightOffset;
      m.height = marker->height;
      m.elevationResolution = marker->elevationResolution;
      m.leftTilt = marker->leftTilt;
      m.rightTilt = marker->rightTilt;
    }
    data.markers.push_back(m);
  }
  return data;
}

}  // namespace Kelvaro::Roadvex
