/*
 * Stores a polyline and turns it into a camera-facing strip. buildGeometry moves the points to
 * world space, drops neighbouring repeats, closes the loop if asked, measures length along the
 * line, then emits a vertex pair per point and two triangles per segment. It works in mutable
 * scratch vectors, so calls on the same renderer must not overlap even though the method is const.
 */
#include "platform/render/line_renderer.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/render/component_registry.hpp"

namespace roadvex::platform {

LineRenderer::~LineRenderer() { ComponentRegistry<LineRenderer>::remove(this); }
void LineRenderer::onEnable() { ComponentRegistry<LineRenderer>::add(this); }
void LineRenderer::onDisable() { ComponentRegistry<LineRenderer>::remove(this); }
const std::vector<LineRenderer*>& LineRenderer::all() { return ComponentRegistry<LineRenderer>::all(); }

void LineRenderer::setPosition(int index, const Vec3& p) {
  if (index >= 0 && index < positionCount()) positions_[static_cast<std::size_t>(index)] = p;
}

Vec3 LineRenderer::getPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions_[static_cast<std::size_t>(index)] : Vec3{};
}

void LineRenderer::setPositionCount(int count) { positions_.resize(static_cast<std::size_t>(std::max(count, 0))); }

void LineRenderer::buildGeometry(const Vec3& cameraPosition, QuadGeometry& out) const {
  out.clear();
  std::vector<Vec3>& pts = points_;
  pts.clear();
  for (const Vec3& p : positions_) pts.push_back(useWorldSpace ? p : transform().transformPoint(p));
  // Repeated points give no direction; drop them.
  pts.erase(std::unique(pts.begin(), pts.end(), [](const Vec3& a, const Vec3& b) { return (a - b).sqrLength() < 1e-12f; }),
            pts.end());
  // Repeating the first point makes the closing segment. Two points are left open, as closing them
  // would only retrace the same segment.
  if (loop && pts.size() > 2) pts.push_back(pts.front());
  if (pts.size() < 2) return;

  std::vector<float>& along = along_;
  along.assign(pts.size(), 0.0f);
  for (std::size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + Vec3::distance(pts[i], pts[i - 1]);
  float total = along.back();

  Vec3 lastSide = Vec3::right();
  for (std::size_t i = 0; i < pts.size(); ++i) {
    Vec3 tangent;
    // On a closed line the first and last entries are the same point, so both take the direction
    // from the point before the seam to the one after it, and the strip's ends meet.
    if (i == 0) tangent = loop && pts.size() > 2 ? pts[1] - pts[pts.size() - 2] : pts[1] - pts[0];
    else if (i + 1 == pts.size()) tangent = loop && pts.size() > 2 ? pts[1] - pts[i - 1] : pts[i] - pts[i - 1];
    else tangent = (pts[i + 1] - pts[i]).normalized() + (pts[i] - pts[i - 1]).normalized();
    tangent = tangent.normalized();
    Vec3 toCamera = (cameraPosition - pts[i]).normalized();
    Vec3 side = Vec3::cross(toCamera, tangent).normalized();
    // A usable side has length 1; a shorter one means the cross product vanished, and the previous
    // point's side keeps the strip from collapsing.
    if (side.sqrLength() < 0.5f) side = lastSide;  // looking straight along the line
    lastSide = side;
    // Points at lengths 0, 1 and 4 get t = 0, 0.25 and 1, whatever their number.
    float t = total > 0 ? along[i] / total : 0.0f;
    float half = fmath::lerpUnclamped(startWidth, endWidth, t) * 0.5f;
    Color c = Color::lerp(startColor, endColor, t);
    out.vertices.push_back({pts[i] - side * half, {t, 0}, c});
    out.vertices.push_back({pts[i] + side * half, {t, 1}, c});
  }
  for (std::uint32_t i = 0; i + 1 < pts.size(); ++i) {
    std::uint32_t l0 = i * 2, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    out.indices.insert(out.indices.end(), {l0, l1, r1, l0, r1, r0});
  }
}

}  // namespace roadvex::platform
