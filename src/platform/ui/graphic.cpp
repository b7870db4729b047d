/*
 * Helpers shared by drawn widgets: local points pass through the object's transform to the screen,
 * and group alpha scales only the colour's alpha.
 */
#include "platform/ui/graphic.hpp"

#include "platform/core/scene_object.hpp"

namespace roadvex::platform {

UiRect* Graphic::rectTransform() const { return object().getComponent<UiRect>(); }

Vec2 Graphic::toScreen(Vec2 local) const {
  const Vec3 w = transform().transformPoint({local.x, local.y, 0});
  return {w.x, w.y};
}

Color Graphic::finalColor(float alpha) const {
  Color c = color * tint_;
  c.a *= alpha;
  return c;
}

}  // namespace roadvex::platform
