#pragma once
// The rectangle of an interface widget, placed inside its parent's rectangle.
//
// Anchors (fractions of the parent's rectangle) mark where the corners attach; the pivot (a fraction
// of the widget's own size) is the point that anchoredPosition places relative to the anchors'
// reference point; sizeDelta is the size beyond the anchors' span. All lengths are canvas units.
// Rotation and scale come from the object's transform; world space is screen pixels with the origin
// at the bottom left.
#include <array>
#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace roadvex::platform {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

class UiRect : public Component {
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  // Moving the transform directly (setPosition, a tween of an axis) moves the anchored position
  // with it, so both always describe the same place.
  Vec2 anchoredPosition() const {
    syncFromTransform();
    return anchoredPosition_;
  }
  Vec2 sizeDelta() const { return sizeDelta_; }
  void setAnchorMin(Vec2 v);
  void setAnchorMax(Vec2 v);
  void setAnchors(Vec2 min, Vec2 max);
  void setPivot(Vec2 v);
  void setAnchoredPosition(Vec2 v);
  void setSizeDelta(Vec2 v);
  // Anchors over the whole parent with no offsets.
  void stretchToParent();

  // Lower-left and upper-right corners relative to their anchors.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void setOffsetMin(Vec2 v);
  void setOffsetMax(Vec2 v);

  // The rectangle in the widget's own space (the pivot at the origin).
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // Sets sizeDelta so that the rectangle gets this size in the current parent.
  void setSize(Vec2 size);
  void setSizeAxis(int axis, float length);

  // Corners in world space (screen pixels): lower-left, upper-left, upper-right, lower-right.
  std::array<Vec3, 4> worldCorners() const;
  Vec2 worldCenter() const;
  // Screen pixels to the widget's own space; false when the transform cannot be inverted.
  bool screenToLocal(Vec2 screen, Vec2& local) const;
  bool containsScreenPoint(Vec2 screen) const;

  UiRect* parentRect() const;
  // Changes whenever a setter changes any rectangle's anchors, pivot or size (what the layout of
  // the widgets below it depends on).
  static std::uint64_t fieldsVersion() { return fieldsVersion_; }
  // Puts the transform's local x and y where the anchors and anchoredPosition say (z stays).
  void applyPlacement();

 protected:
  void onCreate() override { place(); }

 private:
  friend class Canvas;
  Rect parentArea() const;
  Vec2 anchorReference() const;
  // Takes over a move of the transform made since the last placement.
  void syncFromTransform() const;
  // Writes the transform from the fields as they stand.
  void place();
  // A setter's end: counts a change of the fields since `before`, then places.
  struct Fields {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    bool operator==(const Fields&) const = default;
  };
  Fields fields() const { return {anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_}; }
  void commit(const Fields& before);
  static inline std::uint64_t fieldsVersion_ = 0;

  Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  mutable Vec2 anchoredPosition_{};
  mutable Vec2 applied_{};  // local x, y as last placed
  mutable bool placed_ = false;
  Vec2 sizeDelta_{100, 100};
  // Set on a root canvas: its size comes from the screen, not from a parent.
  bool rootSized_ = false;
  Vec2 rootSize_{};
};

}  // namespace roadvex::platform
