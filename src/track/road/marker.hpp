#pragma once
// A road marker: a child of the road's "Markers" object. Its position and heading place the road;
// its fields hold the elevation settings between it and the next marker.
#include <cstdint>

#include "platform/core/component.hpp"
#include "track/road/road_geometry.hpp"

namespace Kelvaro::Roadvex {

enum class Mode : std::int32_t { Relative = 0, Absolute = 1 };

class Marker : public roadvex::platform::Component {
 public:
  bool m_start = false;  // starts a straight section
  bool m_end = false;    // ends a straight section
  Mode mode = Mode::Relative;
  float heightOffset = 0;
  float height = 0;
  std::int32_t elevationResolution = 0;
  float leftTilt = 0;
  float rightTilt = 0;

  bool start() const { return m_start; }
  void setStart(bool v) {
    m_start = v;
    m_end = false;
  }
  bool end() const { return m_end; }
  void setEnd(bool v) {
    m_end = v;
    m_start = false;
  }
  bool straight() const { return m_start || m_end; }

  // Heading: the yaw of the marker's rotation in [0, 360).
  float heading() const;
  // World position with y = 0.
  Vec3 roadPosition() const;
  // The +x axis turned by the heading.
  Vec3 roadDirection() const;
  MarkerPose pose() const;
};

}  // namespace Kelvaro::Roadvex
