/*
 * Holds the process-wide quality level, High at the start, which the render system reads while
 * drawing.
 */
#include "platform/render/quality.hpp"

#include "platform/core/math.hpp"

namespace roadvex::platform {
namespace {
int g_level = QualitySettings::kHigh;
}

int QualitySettings::level() { return g_level; }
// The clamp relies on kHigh being the smallest level and kLow the largest.
void QualitySettings::setLevel(int level) { g_level = fmath::clampInt(level, kHigh, kLow); }

std::string QualitySettings::levelName(int level) {
  switch (level) {
    case kHigh: return "High";
    case kMedium: return "Medium";
    case kLow: return "Low";
    default: return "Unknown";
  }
}

}  // namespace roadvex::platform
