/*
 * Gathers control points, either set directly or read from the child objects, and smooths them in
 * world space. RecalculateSpline compares them and several settings with the values stored earlier
 * and rebuilds smoothedPoints only on a difference, which it reports through updated. onCreate
 * must read startPos first, since the recalculation uses it as the offset.
 */
#include "track/splines/zel_spline_script.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "track/splines/zel_spline.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Transform;

namespace {
bool differs(const Vec3& a, const Vec3& b) { return (a - b).sqrLength() >= 0.0000000001f; }

void collectDescendants(Transform* t, std::vector<Transform*>& out) {
  for (Transform* c : t->children()) {
    out.push_back(c);
    collectDescendants(c, out);
  }
}
}  // namespace

void ZelSplineScript::onCreate() {
  startPos = transform().position();
  RecalculateSpline();
}

void ZelSplineScript::RecalculateSpline() {
  if (splineFromChildren) {
    children.clear();
    children.push_back(&transform());
    collectDescendants(&transform(), children);
    points.clear();
    // Entry 0 is this object itself and gives no point.
    for (std::size_t i = 1; i < children.size(); ++i)
      points.push_back(children[i]->localPosition() + (worldSpace ? startPos : Vec3{}));
  }
  if (pointsOld.size() != points.size()) pointsOld.assign(points.size(), Vec3{});

  bool changed = differs(startPos, _startPos) || loop != _loop || worldSpace != _worldSpace ||
                 handleLength != _handleLength;
  for (std::size_t j = 0; j < points.size(); ++j) {
    Vec3 w = points[j] + (worldSpace ? Vec3{} : startPos);
    // pointsOld changes only from a move of about 0.00001 units, so slow drift adds up until it
    // counts.
    if (differs(w, pointsOld[j])) {
      pointsOld[j] = w;
      changed = true;
    }
  }
  updated = changed;
  if (!changed) return;
  _loop = loop;
  _startPos = startPos;
  _worldSpace = worldSpace;
  _handleLength = handleLength;
  smoothedPoints = ZelSpline::GetSmoothArray3D(pointsOld, smoothSegments, handleLength, loop);
}

}  // namespace Kelvaro::Roadvex
