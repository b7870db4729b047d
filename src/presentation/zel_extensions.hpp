#pragma once
// Small helpers: time-left text, relayout of an interface rectangle, direction between points.
#include <string>

#include "platform/core/math.hpp"
#include "platform/ui/ui_rect.hpp"

namespace Kelvaro::Roadvex {

struct ZelExtensions {
  // From 74 hours on (above 266399 s): the short date of now plus the seconds; below, hh:mm:ss with
  // hours not limited to 24.
  static std::string ToTimeLeft(long long secondsLeft);
  // The decimal text of i with a "0" in front when i is 9 or less (also for negatives: -5 gives 0-5).
  static std::string TwoDigit(long long i);
};

struct LayoutRectExtension {
  // Switches the rectangle's object off and on, then lays its subtree out at once.
  static void RebuildRect(roadvex::platform::UiRect& rect);
};

struct DirectionUtility {
  // The unit vector from `from` to `to`; zero when they are at most 0.00001 apart.
  static roadvex::platform::Vec3 GetDirection(const roadvex::platform::Vec3& from, const roadvex::platform::Vec3& to);
};

}  // namespace Kelvaro::Roadvex
