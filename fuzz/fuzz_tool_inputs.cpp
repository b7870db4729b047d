// The JSON inputs of roadvex-tools (points files and surface-areas files): any bytes either read or
// throw Failure. The first byte picks the reader; small outlines are also triangulated, which
// must give indices of their own points only.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json_inputs.hpp"
#include "platform/core/failure.hpp"
#include "road_tools/surface/quorra_area.hpp"
#include "track/splines/zel_triangulator.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Kelvaro::Roadvex;
  using namespace roadvex::tools;
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (data[0] & 1) {
      const auto points = parsePoints(text, "fuzz", {});
      if (points.size() > PointLimits{}.maxPoints) __builtin_trap();
      if (points.size() > 200) return 0;
      std::vector<Vec3> flat;
      for (const InputPoint& p : points)
        flat.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
      ZelTriangulator t(flat);
      const auto indices = t.Triangulate();
      if (indices.size() % 3 != 0 || indices.size() / 3 + 2 > static_cast<std::size_t>(std::max(t.CornerCount(), 2)))
        __builtin_trap();
      for (int i : indices)
        if (i < 0 || static_cast<std::size_t>(i) >= flat.size()) __builtin_trap();
    } else {
      const auto areas = parseAreas(text, "fuzz");
      std::size_t points = 0;
      for (const InputArea& a : areas) {
        if (a.outline.size() < 3 || a.outline.size() > kMaxAreaPoints) __builtin_trap();
        points += a.outline.size();
      }
      if (points > 300) return 0;
      for (const InputArea& a : areas)
        for (const QuorraTriangle& t : QuorraArea::TrianglesOf(a.outline, a.surface))
          if (t.type != a.surface) __builtin_trap();
    }
  } catch (const roadvex::platform::Failure&) {
  }
  return 0;
}
