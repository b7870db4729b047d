#pragma once
// Scene-wide look: ambient light, fog and sky colours.
#include "platform/core/math.hpp"

namespace roadvex::platform {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  Color ambientLight{0.36f, 0.39f, 0.46f, 1};
  bool fog = true;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.78f, 0.86f, 0.95f, 1};
  float fogStartDistance = 60;
  float fogEndDistance = 220;
  float fogDensity = 0.01f;
  // Colour of the sky straight up; the sky fades into the fog colour at the horizon.
  Color skyColor{0.38f, 0.62f, 0.92f, 1};
  // Colour of the sky at the horizon; with alpha 0 the horizon takes the fog colour.
  Color skyHorizonColor = Color::clear();

  // The settings in force (one per process).
  static RenderSettings& current();
  static void reset() { current() = RenderSettings{}; }
  // Share of the surface colour left after fog at a distance (1 = no fog).
  float fogFactor(float distance) const;
};

}  // namespace roadvex::platform
