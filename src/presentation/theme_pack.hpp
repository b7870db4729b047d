#pragma once
// Colour themes: the data asset "ThemePack" with its list of themes. Colours in the asset are
// HTML colour texts ("#RRGGBB"); a missing field takes the default below.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Color;

constexpr Color Rgb255(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1};
}

struct Theme {
  std::string title;
  int index = 0;
  Color sandColor = Rgb255(255, 255, 255);
  Color backgroundColor1 = Rgb255(177, 221, 254);
  Color backgroundColor2 = Rgb255(177, 221, 254);
  Color lightColor = Rgb255(254, 251, 226);
  bool isCold = false;
  bool isConvex = false;
  std::string path;  // resource path of the theme's picture
  Color frameColor = Rgb255(116, 82, 49);
  Color textColor = Color::white();
  Color buttonColor = Color::white();
  Color pathColor = Rgb255(139, 82, 82);
  Color fogColor = Color::black();
  Color sagaSandColor = Color::white();
  std::string illPath;
};

struct ThemePack {
  std::string title;
  std::vector<Theme> themeList;

  static constexpr const char* kResourcePath = "ThemePack";
  // Throws Failure naming the theme and field for malformed data.
  static ThemePack Parse(const nlohmann::json& json);
  // Loads "ThemePack" from the resources; throws Failure when it is missing or malformed.
  static ThemePack Load();
};

// Records of colour arrays kept with the themes; no code reads them.
struct ZelGamePropertyArray {
  std::vector<Color> colors;
};
struct ZelTheme {
  std::string title;
  std::vector<ZelGamePropertyArray> properties;
};

}  // namespace Kelvaro::Roadvex
