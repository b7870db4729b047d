#pragma once
// Authoring data asset "ZelGameSettings": a list of named properties (colours, textures, lists,
// toggles). The game loads it but does not read it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

enum class GamePropertyType : std::int32_t { none = 0, color = 1, colorTexture = 2, colorTextureBump = 3, list = 4, toggle = 5 };

struct ZelGameProperty {
  std::string name;
  GamePropertyType type = GamePropertyType::none;
  roadvex::platform::Color color{0, 0, 0, 0};
  std::string path;
  bool alternative = false;
  bool flipped = false;
};

struct ZelGameSettings {
  std::vector<ZelGameProperty> properties;

  // {"properties":[{"name":..,"type":1 or "color","color":[r,g,b,a] or {"r":..},"path":..,
  //   "alternative":..,"flipped":..}]}. Missing members keep defaults; a wrong type fails naming it.
  static ZelGameSettings fromJson(const nlohmann::json& j);
};

class ZelGameSettingsManager : public roadvex::platform::Component {
 public:
  static constexpr const char* kResourcePath = "ZelGameSettings";
  // Empty when the asset does not exist.
  std::optional<ZelGameSettings> gameSettings;

 protected:
  void onCreate() override;
};

}  // namespace Kelvaro::Roadvex
