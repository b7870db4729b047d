#pragma once
// The JSON inputs of the polygon and surface commands, read from text so that the fuzz targets
// can drive them without files. Malformed input throws Failure naming the place at fault.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "track/road/segments.hpp"

namespace roadvex::tools {

// A point as written in the file, in double precision.
struct InputPoint {
  double x = 0, y = 0, z = 0;
};

// Limits on a points file.
struct PointLimits {
  std::size_t maxPoints = 20000;
  double maxCoordinate = 1.0e7;
};

// [[x, y], [x, y, z], ...] or {"points": [...]}. `source` names the input in messages.
std::vector<InputPoint> parsePoints(std::string_view text, const std::string& source, const PointLimits& limits);

// One outline of a surface-areas file; y is 0 (the ground plane is x–z).
struct InputArea {
  Kelvaro::Roadvex::SurfaceType surface = Kelvaro::Roadvex::SurfaceType::TARMAC;
  std::vector<roadvex::platform::Vec3> outline;
};

// Ear clipping an outline takes time growing with the cube of its points in the worst case.
constexpr std::size_t kMaxAreaPoints = 4000;
constexpr double kMaxAreaCoordinate = 1.0e7;

// {"areas": [{"surface": "GRAVEL", "points": [[x, z], ...]}, ...]} or the bare list; points may
// also be [x, y, z] (y is ignored); "surface" defaults to TARMAC.
std::vector<InputArea> parseAreas(std::string_view text, const std::string& source);

}  // namespace roadvex::tools
