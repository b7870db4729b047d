#pragma once
// The road-building component. Its markers (children of the "Markers" child, in sibling order)
// become a chain of biarcs; the chain gives the midline the cars follow, the elevation profile and
// the segment table used by the mesh tools. The chain is rebuilt lazily when the road or a marker
// has moved.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "track/road/arc.hpp"
#include "track/road/control_point.hpp"
#include "track/road/marker.hpp"
#include "track/road/segments.hpp"

namespace roadvex::platform {
class SceneObject;
class Material;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec2;

enum class ElevationMethod : std::int32_t { CURVE = 0, BIARC = 1, EASEIN = 2 };

class Vialith : public roadvex::platform::Component {
 public:
  static constexpr const char* version = "1.2.174";
  static constexpr float epsilon = 0.00001f;

  std::int32_t selectedMarker = -1;
  std::int32_t order = 1;
  Segments segments;
  std::vector<ArcPair> biarcChain;
  std::vector<Vec3> previewLine;
  float m_length = 0;
  float m_width = 12;
  float m_indentation = 4;
  float m_shoulder = 1;
  float m_treeClearence = 15;
  bool m_dontModifyTerrain = false;
  float m_meshYOffset = 0;
  float m_detailClearence = 15;
  bool m_closed = false;
  ElevationMethod m_elevationMethod = ElevationMethod::CURVE;
  float m_frequency = 5;
  float m_amplitude = 0.5f;

  // ---- properties
  float width() const { return m_width; }
  void setWidth(float value);
  float length() const { return m_length; }
  void setLength(float value);
  bool closed() const { return m_closed; }
  void setClosed(bool value);
  ElevationMethod elevationMethod() const { return m_elevationMethod; }
  void setElevationMethod(ElevationMethod m) { m_elevationMethod = m; }
  float treeClearence() const { return m_treeClearence; }
  void setTreeClearence(float v) { m_treeClearence = v; }
  float detailClearence() const { return m_detailClearence; }
  void setDetailClearence(float v) { m_detailClearence = v; }
  float indentation() const { return m_indentation; }
  void setIndentation(float v) { m_indentation = v; }
  float shoulder() const { return m_shoulder; }
  void setShoulder(float v) { m_shoulder = v; }
  bool dontModifyTerrain() const { return m_dontModifyTerrain; }
  void setDontModifyTerrain(bool v) { m_dontModifyTerrain = v; }
  float frequency() const { return m_frequency; }
  void setFrequency(float v) { m_frequency = v; }
  float amplitude() const { return m_amplitude; }
  void setAmplitude(float v) { m_amplitude = v; }
  float meshYOffset() const { return m_meshYOffset; }
  void setMeshYOffset(float v) { m_meshYOffset = v; }
  roadvex::platform::SceneObject* meshes() const { return m_meshes.get(); }
  roadvex::platform::SceneObject* markers() const { return m_markers.get(); }
  void setMarkers(roadvex::platform::SceneObject* markersObject) { m_markers.reset(markersObject); }

  // ---- operations
  // The creation step: finds or makes "Markers" (with at least two markers) and "Meshes", gives
  // every marker object its Marker component and the segment table its first type. Safe to run
  // more than once; the engine runs it at creation and the road controller calls it explicitly.
  void CreationStep();
  void AddMarker(const Vec3& position, std::int32_t index);
  std::int32_t MarkerCount() const;
  Marker* GetMarker(std::int32_t index);
  Marker* GetNextMarker(std::int32_t index) const;
  Marker* GetPrevMarker(std::int32_t index) const;
  bool CanConvertToStraight() const;
  void UpdateMarkers();
  // The markers' poses in sibling order.
  std::vector<MarkerPose> MarkerPoses() const;

  bool UpdateBiarchChain();
  void CreateMidline(std::vector<Vec3>& vertices, float resolution, bool force);
  void GetMidline(std::vector<Vec3>& vertices, float resolution) { CreateMidline(vertices, resolution, true); }

  void GetControlPoints(std::vector<ControlPoint>& controlPoints);
  void CreateElevation(std::vector<ControlPoint>& controlPoints) const;
  static void calcControlPoints(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Vec2& c1, Vec2& c2);
  float GetRoadHeight(const std::vector<ControlPoint>& controlPoints, const std::vector<ControlPoint>& markerPoints,
                      float position, bool isLeft) const;
  static float GetRoadHeightCurve(const std::vector<ControlPoint>& controlPoints,
                                  const std::vector<ControlPoint>& markerPoints, float position, bool isLeft);
  static float GetRoadHeightBiarc(const std::vector<ControlPoint>& controlPoints,
                                  const std::vector<ControlPoint>& markerPoints, float position, bool isLeft);
  static float GetRoadHeightEaseIn(const std::vector<ControlPoint>& controlPoints,
                                   const std::vector<ControlPoint>& markerPoints, float position, bool isLeft);

  void SetBaseMaterial(std::shared_ptr<roadvex::platform::Material> material);
  // The tools changed a setting: the next query rebuilds the chain.
  void Validate();

 protected:
  void onCreate() override { CreationStep(); }

 private:
  roadvex::platform::SceneObject* FindOrCreateChild(const std::string& name);
  bool consumeChanged();

  roadvex::platform::Ref<roadvex::platform::SceneObject> m_meshes;
  roadvex::platform::Ref<roadvex::platform::SceneObject> m_markers;
};

// The ease-in-out curve from a to b at fraction f: a + (b − a)(3f² − 2f³).
float EaseInOutCurve(float a, float b, float f);

}  // namespace Kelvaro::Roadvex
