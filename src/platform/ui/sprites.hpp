#pragma once
// Named sprites drawn by code: shapes and icons generated into RGBA textures with antialiased
// edges, so that no image files are needed. Shapes meant for tinting are white; icons carry colour.
//
// Names: "white", "rounded_rect" (corner radius 48 px, sliced), "rounded_rect_N" (radius N px),
// "pill", "circle", "ring", "glow", "coin", "heart", "gear", "hand", "hand_pressed", "star",
// "arrow", "lock", "check", "cross".
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/ui/ui_mesh.hpp"

namespace roadvex::platform {

struct Sprite {
  std::string name;
  std::shared_ptr<UiTexture> texture;
  // Pixel size and the borders kept unstretched when sliced: left, bottom, right, top.
  Vec2 size;
  Vec4 border;
  float pixelsPerUnit = 1;
};

class SpriteLibrary {
 public:
  // The named sprite, generated on first use; nullptr for an unknown name.
  static std::shared_ptr<const Sprite> get(const std::string& name);
  static std::shared_ptr<const Sprite> roundedRect(int radiusPixels);
  // Registers (or replaces) a sprite made elsewhere.
  static void add(std::shared_ptr<const Sprite> sprite);
  static std::vector<std::string> builtInNames();
};

}  // namespace roadvex::platform
