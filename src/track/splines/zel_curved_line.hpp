#pragma once
// Draws the smoothed curve of a ZelSplineScript with a line renderer on the same object.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace roadvex::platform {
class LineRenderer;
}

namespace Kelvaro::Roadvex {

class ZelSplineScript;

class ZelCurvedLine : public roadvex::platform::Component {
 public:
  ZelSplineScript* spline = nullptr;
  roadvex::platform::LineRenderer* lineRenderer = nullptr;
  float lineWidth = 0.1f;
  bool useCustomEndWidth = false;
  float endWidth = 0.1f;

  // The line's points for a spline: its control points smoothed with 16 samples per point.
  static std::vector<roadvex::platform::Vec3> LinePoints(const ZelSplineScript& spline);
  // Hands the curve and widths to the line renderer.
  void Redraw();

 protected:
  void onStart() override;
  void onLateUpdate() override;
};

}  // namespace Kelvaro::Roadvex
