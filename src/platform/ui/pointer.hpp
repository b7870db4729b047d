#pragma once
// Pointer notifications for widgets. A component that also derives from PointerHandler receives
// them for the object it sits on; the event system picks the top-most widget under the pointer and
// walks up from it to the first object that has handlers.
#include "platform/core/math.hpp"

namespace roadvex::platform {

struct PointerData {
  Vec2 position;       // screen pixels, origin bottom-left
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // movement since the last notification
  bool dragging = false;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerData&) {}
  virtual void onPointerUp(const PointerData&) {}
  // Press and release on the same object.
  virtual void onPointerClick(const PointerData&) {}
  virtual void onBeginDrag(const PointerData&) {}
  // Every movement once the pointer has moved past the drag threshold while pressed.
  virtual void onDrag(const PointerData&) {}
  virtual void onEndDrag(const PointerData&) {}
};

}  // namespace roadvex::platform
