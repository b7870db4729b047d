#pragma once
// The engine's graphics quality level: 0 High, 1 Medium, 2 Low. Shadows of the main directional
// light are drawn only on High; Low also drops the fine lighting terms.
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
};

}  // namespace roadvex::platform
