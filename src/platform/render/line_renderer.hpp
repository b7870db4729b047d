#pragma once
// A polyline drawn as a strip of quads turned toward the camera; the width runs from startWidth at
// the first point to endWidth at the last, by length along the line.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/render/component_registry.hpp"
#include "platform/render/quad_geometry.hpp"

namespace roadvex::platform {

class LineRenderer : public Component, public RegistrySlot {
 public:
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  // Points are world positions; otherwise they are local to the object's transform.
  bool useWorldSpace = true;
  bool loop = false;

  void setColor(const Color& c) { startColor = endColor = c; }
  void setPositions(std::vector<Vec3> points) { positions_ = std::move(points); }
  void setPosition(int index, const Vec3& p);
  Vec3 getPosition(int index) const;
  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Grows with zero points or drops points from the end.
  void setPositionCount(int count);
  const std::vector<Vec3>& positions() const { return positions_; }

  // The strip as seen from a camera at cameraPosition: two vertices per point (left, right of the
  // line's direction as seen from the camera), two triangles per segment. Empty for fewer than two
  // points.
  void buildGeometry(const Vec3& cameraPosition, QuadGeometry& out) const;

  static const std::vector<LineRenderer*>& all();
  ~LineRenderer() override;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  std::vector<Vec3> positions_;
  // The points seen this frame and their distances along the line, kept to reuse their storage.
  mutable std::vector<Vec3> points_;
  mutable std::vector<float> along_;
};

}  // namespace roadvex::platform
