#pragma once
// Control points of a smooth curve placed in a scene, with a smoothed copy kept up to date.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace roadvex::platform {
class Transform;
}

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec3;

class ZelSplineScript : public roadvex::platform::Component {
 public:
  int smoothSegments = 8;
  bool showGizmos = true;
  float gizmoSize = 0.3f;
  bool loop = false;
  // points are world positions; otherwise offsets from startPos.
  bool worldSpace = false;
  bool splineFromChildren = false;
  std::vector<Vec3> points;
  // Control points in world space as last smoothed.
  std::vector<Vec3> pointsOld;
  // The smoothed curve in world space.
  std::vector<Vec3> smoothedPoints;
  float handleLength = 0.0f;
  Vec3 startPos{};
  Vec3 normal{0, 0, 1};
  // Whether the last RecalculateSpline changed anything.
  bool updated = false;
  std::vector<roadvex::platform::Transform*> children;

  // Re-reads the control points and, when anything changed, rebuilds smoothedPoints.
  void RecalculateSpline();

 protected:
  void onCreate() override;

 private:
  bool _loop = false;
  bool _worldSpace = false;
  float _handleLength = 0.0f;
  Vec3 _startPos{};
};

}  // namespace Kelvaro::Roadvex
