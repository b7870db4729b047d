#pragma once
// The engine's graphics quality level: 0 High, 1 Medium, 2 Low. Shadows of the main directional
// light are drawn only on High; Low lights meshes per vertex instead of per pixel (the faceted
// models look the same, and a software rasteriser then shades a pixel with little more than fog).
#include <string>

namespace roadvex::platform {

class QualitySettings {
 public:
  static constexpr int kHigh = 0;
  static constexpr int kMedium = 1;
  static constexpr int kLow = 2;

  static int level();
  // Clamped to 0..2.
  static void setLevel(int level);
  static std::string levelName(int level);
  static bool shadowsAllowed() { return level() == kHigh; }
  static bool perVertexLighting() { return level() == kLow; }
};

}  // namespace roadvex::platform
