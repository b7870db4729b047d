#pragma once
// Rows and columns: a layout group places its active children one after another with spacing,
// inside padding, aligned as asked, and can set their sizes.
#include "platform/core/component.hpp"
#include "platform/ui/text_label.hpp"

namespace roadvex::platform {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Sizes a child reports to layout groups; a child with ignoreLayout is left where it is.
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float preferredWidth = -1, preferredHeight = -1;  // -1: use the current size
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool controlChildWidth = false, controlChildHeight = false;
  // With control of a size: share the free space out (main axis) or fill it (cross axis).
  bool childForceExpandWidth = false, childForceExpandHeight = false;
  bool reverseArrangement = false;

  // Places the children now (the UI system calls this every frame before drawing and hit tests).
  void arrange();

 protected:
  explicit LayoutGroup(int axis) : axis_(axis) {}

 private:
  int axis_;  // 0 horizontal, 1 vertical
};

class HorizontalLayout : public LayoutGroup {
 public:
  HorizontalLayout() : LayoutGroup(0) {}
};

class VerticalLayout : public LayoutGroup {
 public:
  VerticalLayout() : LayoutGroup(1) {}
};

}  // namespace roadvex::platform
