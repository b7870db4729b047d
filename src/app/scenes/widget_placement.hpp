#pragma once
// Placing a widget at one anchor point with a position, a size and a pivot.
#include "platform/ui/ui_rect.hpp"

namespace roadvex::app {

inline platform::UiRect* placed(platform::UiRect* r, platform::Vec2 anchor, platform::Vec2 position, platform::Vec2 size,
                                platform::Vec2 pivot = {0.5f, 0.5f}) {
  r->setAnchors(anchor, anchor);
  r->setPivot(pivot);
  r->setAnchoredPosition(position);
  r->setSizeDelta(size);
  return r;
}

}  // namespace roadvex::app
