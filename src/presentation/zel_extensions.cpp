/*
 * Offers independent helpers without shared state for time texts, layout refresh and directions.
 */
#include "presentation/zel_extensions.hpp"

#include <ctime>

#include "platform/core/scene_object.hpp"
#include "platform/ui/ui.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

std::string ZelExtensions::TwoDigit(long long i) { return (i <= 9 ? "0" : "") + std::to_string(i); }

std::string ZelExtensions::ToTimeLeft(long long secondsLeft) {
  // 266399 seconds is 73:59:59, the last value shown as a clock.
  if (secondsLeft > 266399) {
    const std::time_t then = std::time(nullptr) + static_cast<std::time_t>(secondsLeft);
    std::tm local{};
    localtime_r(&then, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%x", &local);
    return buffer;
  }
  // Hours are not wrapped at a day: 90061 gives 25:01:01.
  const long long hours = secondsLeft / 3600, minutes = (secondsLeft % 3600) / 60, seconds = secondsLeft % 60;
  return TwoDigit(hours) + ":" + TwoDigit(minutes) + ":" + TwoDigit(seconds);
}

// The object ends up active even if it was inactive before the call.
void LayoutRectExtension::RebuildRect(UiRect& rect) {
  rect.object().setActive(false);
  rect.object().setActive(true);
  Ui::rebuildLayout(rect);
}

Vec3 DirectionUtility::GetDirection(const Vec3& from, const Vec3& to) {
  const Vec3 d = to - from;
  const float length = d.length();
  // The length check also prevents a division by zero for coinciding points.
  return length <= 0.00001f ? Vec3{} : d / length;
}

}  // namespace Kelvaro::Roadvex
