/*
 * Places a group's children in a row or column by writing their anchors, size and position. One
 * routine serves both directions by indexing with a main and a cross axis. A first pass fixes
 * every size, because the total is needed to align the run; a second pass walks a cursor along it
 * and places each child.
 */
#include "platform/ui/layout_group.hpp"

#include <algorithm>

#include "platform/core/scene_object.hpp"

namespace roadvex::platform {

namespace {
// A size of zero or more on the layout element wins, then the text's own measure, then the current
// size.
float preferred(UiRect& r, int axis) {
  if (auto* e = r.object().getComponent<LayoutElement>()) {
    const float v = axis == 0 ? e->preferredWidth : e->preferredHeight;
    if (v >= 0) return v;
  }
  if (auto* t = r.object().getComponent<TextLabel>()) return axis == 0 ? t->preferredWidth() : t->preferredHeight();
  const Vec2 s = r.size();
  return axis == 0 ? s.x : s.y;
}
}  // namespace

void LayoutGroup::arrange() {
  UiRect* self = object().getComponent<UiRect>();
  if (!self) return;
  // Working lists kept for their storage (arranging calls no hook, so it never nests).
  static std::vector<UiRect*> children;
  // Runs in parallel with children: sizes[i] belongs to children[i].
  static std::vector<Vec2> sizes;
  children.clear();
  sizes.clear();
  for (Transform* t : transform().children()) {
    SceneObject& o = t->object();
    if (!o.activeSelf() || o.isDestroyed()) continue;
    UiRect* r = o.getComponent<UiRect>();
    if (!r) continue;
    if (auto* e = o.getComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) continue;
    children.push_back(r);
  }
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  const Rect area = self->rect();
  const int main = axis_, cross = 1 - axis_;
  const float inner[2] = {area.width - padding.left - padding.right, area.height - padding.top - padding.bottom};
  const bool control[2] = {controlChildWidth, controlChildHeight};
  const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
  const auto n = static_cast<float>(children.size());
  // Must come before the sizes are shared out, which divides by the count.
  if (children.empty()) return;

  float total = 0;
  for (UiRect* c : children) {
    Vec2 s = c->size();
    float* v[2] = {&s.x, &s.y};
    // With 320 inside the padding, spacing 10 and three children, each gets (320 - 20) / 3 = 100.
    if (control[main]) *v[main] = expand[main] ? std::max(0.0f, (inner[main] - spacing * (n - 1)) / n) : preferred(*c, main);
    if (control[cross]) *v[cross] = expand[cross] ? std::max(0.0f, inner[cross]) : preferred(*c, cross);
    sizes.push_back(s);
    total += *v[main];
  }
  total += spacing * (n - 1);

  // Relies on the anchor values running left to right in rows of three from the top: 5 gives
  // column 2 and row 1, so right and middle.
  const int a = static_cast<int>(childAlignment);
  const float ax = (a % 3) * 0.5f;        // 0 left, 0.5 centre, 1 right
  const float ay = 1 - (a / 3) * 0.5f;    // 1 top, 0.5 middle, 0 bottom
  // The vertical value counts from the bottom while the cursor runs down from the top, hence the 1
  // - align[1] below.
  const float align[2] = {ax, ay};
  // Position along the main axis, measured from the parent's left or top edge.
  float cursor = (inner[main] - total) * (main == 0 ? align[0] : 1 - align[1]);
  for (std::size_t i = 0; i < children.size(); ++i) {
    UiRect* c = children[i];
    const Vec2 s = sizes[i];
    const float sMain = main == 0 ? s.x : s.y, sCross = cross == 0 ? s.x : s.y;
    // Negative when the child is larger than the space; the overhang then follows the alignment.
    const float crossFree = inner[cross] - sCross;
    // Lower-left corner of the child inside the parent's rectangle.
    Vec2 ll;
    if (main == 0) {
      ll.x = area.x + padding.left + cursor;
      ll.y = area.y + padding.bottom + crossFree * align[1];
    } else {
      ll.y = area.y + area.height - padding.top - cursor - sMain;
      ll.x = area.x + padding.left + crossFree * align[0];
    }
    // Anchor the child to the parent's lower-left corner and place its pivot from there.
    c->setAnchors({0, 0}, {0, 0});
    c->setSizeDelta(s);
    const Vec2 pv = c->pivot();
    // Subtracting the area's corner gives an offset from the anchor. A child starting 10 from the
    // left, 100 wide with pivot 0.5, is placed at 60.
    c->setAnchoredPosition({ll.x - area.x + s.x * pv.x, ll.y - area.y + s.y * pv.y});
    cursor += sMain + spacing;
  }
}

}  // namespace roadvex::platform
