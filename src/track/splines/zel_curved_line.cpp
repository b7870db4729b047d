/*
 * Draws a spline as a smoothed line. Start resolves the spline and the renderer, and each late
 * update redraws only while the spline's updated flag is set.
 */
#include "track/splines/zel_curved_line.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/render/line_renderer.hpp"
#include "track/splines/zel_spline.hpp"
#include "track/splines/zel_spline_script.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::LineRenderer;

std::vector<roadvex::platform::Vec3> ZelCurvedLine::LinePoints(const ZelSplineScript& s) {
  return ZelSpline::GetSmoothArray3D(s.points, 16, s.handleLength, s.loop);
}

// References assigned beforehand win over the lookup on the same object, and a renderer that
// already exists keeps its own useWorldSpace setting.
void ZelCurvedLine::onStart() {
  if (!spline) spline = object().getComponent<ZelSplineScript>();
  if (!lineRenderer) lineRenderer = object().getComponent<LineRenderer>();
  if (!lineRenderer) {
    // A renderer of our own draws in the spline's space: offsets from startPos are local points.
    lineRenderer = object().addComponent<LineRenderer>();
    if (spline) lineRenderer->useWorldSpace = spline->worldSpace;
  }
}

void ZelCurvedLine::onLateUpdate() {
  if (spline && spline->updated) Redraw();
}

// Does nothing until both references are set, so it can be called before start.
void ZelCurvedLine::Redraw() {
  if (!spline || !lineRenderer) return;
  lineRenderer->setPositions(LinePoints(*spline));
  lineRenderer->startWidth = lineWidth;
  lineRenderer->endWidth = useCustomEndWidth ? endWidth : lineWidth;
}

}  // namespace Kelvaro::Roadvex
