/*
 * Walks from an object up through its parents and intersects the screen bounds of each enabled
 * mask that has a rectangle.
 */
#include "platform/ui/rect_mask.hpp"

#include <algorithm>

#include "platform/core/scene_object.hpp"

namespace roadvex::platform {

std::optional<Rect> RectMask::clipFor(const SceneObject& object) {
  std::optional<Rect> clip;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const SceneObject& o = t->object();
    const RectMask* m = o.getComponent<RectMask>();
    const UiRect* r = o.getComponent<UiRect>();
    if (!m || !m->enabled() || !r) continue;
    // Taking the extremes of the corners also handles rotated or mirrored rectangles.
    const auto k = r->worldCorners();
    float x0 = k[0].x, x1 = k[0].x, y0 = k[0].y, y1 = k[0].y;
    for (const Vec3& c : k) {
      x0 = std::min(x0, c.x);
      x1 = std::max(x1, c.x);
      y0 = std::min(y0, c.y);
      y1 = std::max(y1, c.y);
    }
    if (clip) {
      x0 = std::max(x0, clip->x);
      y0 = std::max(y0, clip->y);
      x1 = std::min(x1, clip->x + clip->width);
      y1 = std::min(y1, clip->y + clip->height);
    }
    // Masks that do not overlap leave a rectangle of zero size, which hides everything, unlike an
    // empty optional, which means no clipping.
    clip = Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  return clip;
}

}  // namespace roadvex::platform
