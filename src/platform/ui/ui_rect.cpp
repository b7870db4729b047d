/*
 * Derives a widget's rectangle from its parent's and keeps the anchored position and the
 * transform's local x and y in agreement, whichever of them moved. Sizes are worked out on demand
 * by walking up the parents. Setters take a snapshot of the fields, change them and commit, which
 * may raise a version counter shared by all rectangles and then writes the transform.
 */
#include "platform/ui/ui_rect.hpp"

#include "platform/core/scene_object.hpp"

namespace roadvex::platform {

namespace {
Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

void UiRect::commit(const Fields& before) {
  // A widget's position alone moves only itself (placed here); the rectangles of its children
  // depend on its size, anchors and pivot.
  Fields now = fields();
  now.anchoredPosition = before.anchoredPosition;
  if (now != before) ++fieldsVersion_;
  place();
}

// Every setter first takes over a direct move of the transform, so it changes only what it names.
void UiRect::setAnchorMin(Vec2 v) { syncFromTransform(); const Fields f = fields(); anchorMin_ = v; commit(f); }
void UiRect::setAnchorMax(Vec2 v) { syncFromTransform(); const Fields f = fields(); anchorMax_ = v; commit(f); }
void UiRect::setAnchors(Vec2 min, Vec2 max) {
  syncFromTransform();
  const Fields f = fields();
  anchorMin_ = min;
  anchorMax_ = max;
  commit(f);
}
void UiRect::setPivot(Vec2 v) { syncFromTransform(); const Fields f = fields(); pivot_ = v; commit(f); }
// No sync here: both components are overwritten, so a direct move would be lost anyway.
void UiRect::setAnchoredPosition(Vec2 v) { const Fields f = fields(); anchoredPosition_ = v; commit(f); }
void UiRect::setSizeDelta(Vec2 v) { syncFromTransform(); const Fields f = fields(); sizeDelta_ = v; commit(f); }

void UiRect::stretchToParent() {
  const Fields f = fields();
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  anchoredPosition_ = {};
  sizeDelta_ = {};
  commit(f);
}

Vec2 UiRect::offsetMin() const { return anchoredPosition() - mul(sizeDelta_, pivot_); }
Vec2 UiRect::offsetMax() const { return anchoredPosition() + mul(sizeDelta_, Vec2{1, 1} - pivot_); }

void UiRect::setOffsetMin(Vec2 v) {
  // offsetMin syncs through anchoredPosition, so this must come before the snapshot.
  const Vec2 change = v - offsetMin();
  const Fields f = fields();
  // Keeps the upper-right offset fixed. With size 100, pivot 0.5 and position 0, the offsets are
  // -50 and 50; a new minimum of -30 gives size 80 and position 10, so the maximum stays 50.
  sizeDelta_ -= change;
  anchoredPosition_ += mul(change, Vec2{1, 1} - pivot_);
  commit(f);
}

void UiRect::setOffsetMax(Vec2 v) {
  const Vec2 change = v - offsetMax();
  const Fields f = fields();
  sizeDelta_ += change;
  anchoredPosition_ += mul(change, pivot_);
  commit(f);
}

UiRect* UiRect::parentRect() const {
  Transform* p = transform().parent();
  // Looks at the direct parent only; an object without a UiRect in between ends the chain.
  return p ? p->object().getComponent<UiRect>() : nullptr;
}

Rect UiRect::parentArea() const {
  if (UiRect* p = parentRect()) return p->rect();
  return {};
}

Rect UiRect::rect() const {
  Vec2 size;
  if (rootSized_) {
    size = rootSize_;
  } else {
    const Rect p = parentArea();
    // A parent 800 wide, anchors 0.25 and 0.75 and a delta of -20 give 400 - 20 = 380.
    size = mul(p.size(), anchorMax_ - anchorMin_) + sizeDelta_;
  }
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void UiRect::setSize(Vec2 size) {
  const Rect p = parentArea();
  syncFromTransform();
  const Fields f = fields();
  sizeDelta_ = size - mul(p.size(), anchorMax_ - anchorMin_);
  commit(f);
}

void UiRect::setSizeAxis(int axis, float length) {
  Vec2 s = size();
  (axis == 0 ? s.x : s.y) = length;
  setSize(s);
}

Vec2 UiRect::anchorReference() const {
  const Rect p = parentArea();
  const Vec2 a0 = p.min() + mul(p.size(), anchorMin_);
  const Vec2 a1 = p.min() + mul(p.size(), anchorMax_);
  return a0 + mul(a1 - a0, pivot_);
}

void UiRect::syncFromTransform() const {
  if (!placed_ || rootSized_ || !parentRect()) return;
  const Vec3 lp = transform().localPosition();
  if (lp.x == applied_.x && lp.y == applied_.y) return;
  // Measured with the current anchors and pivot, which is why setters sync before changing them.
  anchoredPosition_ = Vec2{lp.x, lp.y} - anchorReference();
  applied_ = {lp.x, lp.y};
}

// Children are not moved when a parent's size changes; this places one again, keeping its anchored
// position unless its transform was moved directly.
void UiRect::applyPlacement() {
  syncFromTransform();
  place();
}

void UiRect::place() {
  if (rootSized_ || !parentRect()) return;
  const Vec2 local = anchorReference() + anchoredPosition_;
  const Vec3 old = transform().localPosition();
  if (old.x != local.x || old.y != local.y) transform().setLocalPosition({local.x, local.y, old.z});
  applied_ = local;
  placed_ = true;
}

std::array<Vec3, 4> UiRect::worldCorners() const {
  const Rect r = rect();
  const Mat4& m = transform().localToWorld();
  return {m.transformPoint({r.x, r.y, 0}), m.transformPoint({r.x, r.y + r.height, 0}),
          m.transformPoint({r.x + r.width, r.y + r.height, 0}), m.transformPoint({r.x + r.width, r.y, 0})};
}

Vec2 UiRect::worldCenter() const {
  const Vec3 c = transform().transformPoint({rect().center().x, rect().center().y, 0});
  return {c.x, c.y};
}

bool UiRect::screenToLocal(Vec2 screen, Vec2& local) const {
  // Intersect the screen ray (along z) with the widget's plane, then map into its own space.
  const Mat4& m = transform().localToWorld();
  const Vec3 o = m.transformPoint({0, 0, 0});
  const Vec3 ax = m.transformDirection({1, 0, 0});
  const Vec3 ay = m.transformDirection({0, 1, 0});
  const float det = ax.x * ay.y - ax.y * ay.x;
  if (std::fabs(det) < 1e-9f) return false;
  const float dx = screen.x - o.x, dy = screen.y - o.y;
  // Cramer's rule for screen - o = ax * local.x + ay * local.y. At scale 2 with o at (100, 50),
  // screen (120, 60) gives (10, 5).
  local = {(dx * ay.y - dy * ay.x) / det, (ax.x * dy - ax.y * dx) / det};
  return true;
}

bool UiRect::containsScreenPoint(Vec2 screen) const {
  Vec2 local;
  return screenToLocal(screen, local) && rect().contains(local);
}

}  // namespace roadvex::platform
