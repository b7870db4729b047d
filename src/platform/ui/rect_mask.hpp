#pragma once
// Clips the drawing of everything below it to its rectangle (a scrolling list inside a board);
// the pointer does not reach clipped parts either. Nested masks intersect. Rotated masks clip to
// their bounding box on screen.
#include <optional>

#include "platform/core/component.hpp"
#include "platform/ui/ui_rect.hpp"

namespace roadvex::platform {

class RectMask : public Component {
 public:
  // The screen rectangle that applies to an object from the masks above it (itself included), or
  // nothing when no mask applies.
  static std::optional<Rect> clipFor(const SceneObject& object);
};

}  // namespace roadvex::platform
