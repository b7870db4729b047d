/*
 * Gathers triangles into shared vertex and index arrays and cuts the index run into draw commands
 * wherever texture, style or clip changes. Set the clip, then call use, then add shapes: a shape
 * lengthens the last command, and a new clip takes effect only at the next use.
 */
#include "platform/ui/ui_mesh.hpp"

#include <algorithm>

namespace roadvex::platform {

void UiMesh::use(const std::shared_ptr<UiTexture>& texture, UiShade shade, float edge, float outlineWidth,
                 Color outlineColor) {
  // Only the last command can continue, so going back to an earlier state starts a new one and the
  // drawing order is kept.
  if (!commands.empty()) {
    const UiDrawCommand& c = commands.back();
    const bool sameClip = c.clipped == clipped_ && (!clipped_ || std::equal(c.clip, c.clip + 4, clip_));
    if (c.texture == texture && c.shade == shade && c.edge == edge && c.outlineWidth == outlineWidth &&
        c.outlineColor == outlineColor && sameClip)
      return;
  }
  UiDrawCommand c;
  c.texture = texture;
  c.shade = shade;
  c.edge = edge;
  c.outlineWidth = outlineWidth;
  c.outlineColor = outlineColor;
  c.clipped = clipped_;
  std::copy(clip_, clip_ + 4, c.clip);
  c.firstIndex = static_cast<std::uint32_t>(indices.size());
  commands.push_back(c);
}

void UiMesh::setClip(bool clipped, float x, float y, float width, float height) {
  clipped_ = clipped;
  clip_[0] = x;
  clip_[1] = y;
  clip_[2] = width;
  clip_[3] = height;
}

void UiMesh::quad(const Vec2 p[4], const Vec2 uv[4], Color color) {
  const Color c[4] = {color, color, color, color};
  quad(p, uv, c);
}

void UiMesh::quad(const Vec2 p[4], const Vec2 uv[4], const Color c[4]) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (int i = 0; i < 4; ++i) vertices.push_back({p[i], uv[i], c[i]});
  // The batcher's isQuadAt looks for exactly this pattern before cutting a quad; with 8 vertices
  // already stored it is 8, 9, 10, 8, 10, 11.
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
  if (!commands.empty()) commands.back().indexCount += 6;
}

void UiMesh::triangle(const Vec2 p[3], const Vec2 uv[3], Color color) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (int i = 0; i < 3; ++i) vertices.push_back({p[i], uv[i], color});
  for (std::uint32_t i : {0u, 1u, 2u}) indices.push_back(base + i);
  if (!commands.empty()) commands.back().indexCount += 3;
}

void UiMesh::clear() {
  // The numbers in clip_ stay, but use does not compare them while unclipped.
  clipped_ = false;
  vertices.clear();
  indices.clear();
  commands.clear();
}

}  // namespace roadvex::platform
