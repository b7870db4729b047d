/*
 * Holds the shared look settings and computes how much surface colour fog leaves.
 */
#include "platform/render/render_settings.hpp"

namespace roadvex::platform {

RenderSettings& RenderSettings::current() {
  static RenderSettings s;
  return s;
}

float RenderSettings::fogFactor(float distance) const {
  if (!fog) return 1.0f;
  switch (fogMode) {
    case FogMode::Linear:
      // An empty or reversed range becomes a hard edge at the start distance, avoiding a division
      // by zero.
      if (fogEndDistance <= fogStartDistance) return distance < fogStartDistance ? 1.0f : 0.0f;
      // With 60 and 220, a distance of 140 leaves 80 / 160 = 0.5.
      return fmath::clamp01((fogEndDistance - distance) / (fogEndDistance - fogStartDistance));
    case FogMode::Exponential: return fmath::clamp01(std::exp(-fogDensity * distance));
    case FogMode::ExponentialSquared: {
      float d = fogDensity * distance;
      return fmath::clamp01(std::exp(-d * d));
    }
  }
  return 1.0f;
}

}  // namespace roadvex::platform
