/*
 * Turns a sprite and a rectangle into textured triangles. Drawing starts in populate, which
 * settles the area and colour, selects the texture and then takes one of three paths: one quad, a
 * grid of bordered pieces, or a partial fill. Shapes are worked out in local space and go through
 * toScreen last, so rotation and scale need no special care. Filling a bordered sprite reuses the
 * sliced pieces and trims them.
 */
#include "platform/ui/image.hpp"

#include <cmath>

namespace roadvex::platform {

namespace {
std::shared_ptr<UiTexture> textureOf(const std::shared_ptr<const Sprite>& s) {
  if (s) return s->texture;
  return SpriteLibrary::get("white")->texture;
}
}  // namespace

void Image::setSprite(const std::string& name) { sprite = SpriteLibrary::get(name); }

Rect Image::drawArea() const {
  UiRect* rt = rectTransform();
  if (!rt) return {};
  Rect r = rt->rect();
  // The size checks keep the divisions below defined. A square sprite in a 200 by 100 area has
  // aspect 1 against 2, so the width becomes 100 and the spare 100 is split by the pivot: at 0.5,
  // x moves by 50.
  if (preserveAspect && sprite && sprite->size.x > 0 && sprite->size.y > 0 && r.width > 0 && r.height > 0) {
    const float aspect = sprite->size.x / sprite->size.y;
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r.x += (r.width - w) * rt->pivot().x;
      r.width = w;
    } else {
      const float h = r.width / aspect;
      r.y += (r.height - h) * rt->pivot().y;
      r.height = h;
    }
  }
  return r;
}

void Image::populate(UiMesh& mesh, float alpha) {
  const Rect r = drawArea();
  const Color c = finalColor(alpha);
  // Leaves before the texture is selected, so an invisible image adds nothing to the mesh.
  if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
  mesh.use(textureOf(sprite));
  // Filled comes first because it deals with borders itself; a sliced image without a border or a
  // sprite falls through to the plain quad.
  if (type == ImageType::Filled) filled(mesh, r, c);
  else if (type == ImageType::Sliced && sprite && sprite->border != Vec4{}) sliced(mesh, r, c);
  else simple(mesh, r, c);
}

void Image::simple(UiMesh& mesh, Rect r, Color c) {
  // Corners run lower left, upper left, upper right, lower right, and the uv list must keep the
  // same order.
  const Vec2 p[4] = {toScreen(r.min()), toScreen({r.x, r.y + r.height}), toScreen(r.max()), toScreen({r.x + r.width, r.y})};
  const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  mesh.quad(p, uv, c);
}

// Needs a sprite; both callers test for one first.
Image::Pieces Image::slicedPieces(Rect r) const {
  const float unit = 1.0f / (sprite->pixelsPerUnit * (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1));
  float l = sprite->border.x * unit, b = sprite->border.y * unit, rr = sprite->border.z * unit, t = sprite->border.w * unit;
  // Borders shrink together when the rectangle is smaller than they are.
  if (l + rr > r.width && l + rr > 0) {
    // With left and right borders of 30 in a width of 40, k is 2/3 and each becomes 20, leaving a
    // middle column of no width.
    const float k = r.width / (l + rr);
    l *= k;
    rr *= k;
  }
  if (b + t > r.height && b + t > 0) {
    const float k = r.height / (b + t);
    b *= k;
    t *= k;
  }
  const float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
  const float ys[4] = {r.y, r.y + b, r.y + r.height - t, r.y + r.height};
  // The uv cuts use the unshrunk borders, so a shrunken corner shows its whole picture squeezed,
  // not cropped.
  const float us[4] = {0, sprite->border.x / sprite->size.x, 1 - sprite->border.z / sprite->size.x, 1};
  const float vs[4] = {0, sprite->border.y / sprite->size.y, 1 - sprite->border.w / sprite->size.y, 1};
  Pieces pieces;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Empty rows and columns are dropped, which also means a piece's span can be used as a
      // divisor later.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      pieces.items[pieces.count++] = {{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}};
    }
  return pieces;
}

void Image::emit(UiMesh& mesh, const Piece& q, Color c) {
  const Vec2 p[4] = {toScreen(q.min), toScreen({q.min.x, q.max.y}), toScreen(q.max), toScreen({q.max.x, q.min.y})};
  const Vec2 uv[4] = {q.uvMin, {q.uvMin.x, q.uvMax.y}, q.uvMax, {q.uvMax.x, q.uvMin.y}};
  mesh.quad(p, uv, c);
}

void Image::sliced(UiMesh& mesh, Rect r, Color c) {
  for (const Piece& q : slicedPieces(r)) emit(mesh, q, c);
}

void Image::filled(UiMesh& mesh, Rect r, Color c) {
  const float f = fillAmount_;
  if (f <= 0) return;
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    if (sprite && sprite->border != Vec4{}) {
      // A sliced sprite keeps its corners; the fill cuts its pieces (a rounded bar fills cleanly).
      const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
      const float lo = axis == 0 ? r.x : r.y, len = axis == 0 ? r.width : r.height;
      // For a range of 0 to 200 and a fill of 0.25, origin 0 keeps 0 to 50 and origin 1 keeps 150
      // to 200.
      const float cutLo = fillOrigin == 1 ? lo + len * (1 - f) : lo;
      const float cutHi = fillOrigin == 1 ? lo + len : lo + len * f;
      for (Piece q : slicedPieces(r)) {
        // These refer into the loop's own copy of the piece, so the new edges and uvs must all be
        // computed before any is written back.
        float& a = axis == 0 ? q.min.x : q.min.y;
        float& b = axis == 0 ? q.max.x : q.max.y;
        float& ua = axis == 0 ? q.uvMin.x : q.uvMin.y;
        float& ub = axis == 0 ? q.uvMax.x : q.uvMax.y;
        const float na = std::max(a, cutLo), nb = std::min(b, cutHi);
        if (nb <= na) continue;
        const float span = b - a;
        // The uv is cut in the same proportion as the edge: a piece from 0 to 20 with u from 0 to
        // 0.2, cut at 10, ends at u 0.1.
        const float nua = ua + (ub - ua) * (na - a) / span, nub = ua + (ub - ua) * (nb - a) / span;
        a = na;
        b = nb;
        ua = nua;
        ub = nub;
        emit(mesh, q, c);
      }
      return;
    }
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    Rect part = r;
    if (fillMethod == FillMethod::Horizontal) {
      part.width = r.width * f;
      // Filling from the right shows the right part of the picture: at 0.25, u runs from 0.75 to
      // 1.
      if (fillOrigin == 1) part.x = r.x + r.width - part.width, u0 = 1 - f;
      else u1 = f;
    } else {
      part.height = r.height * f;
      if (fillOrigin == 1) part.y = r.y + r.height - part.height, v0 = 1 - f;
      else v1 = f;
    }
    const Vec2 p[4] = {toScreen(part.min()), toScreen({part.x, part.y + part.height}), toScreen(part.max()),
                       toScreen({part.x + part.width, part.y})};
    const Vec2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    mesh.quad(p, uv, c);
    return;
  }
  // Radial: a fan of thin triangles from the centre, clipped to the rectangle's edge.
  const Vec2 centre = r.center();
  const float startAngles[4] = {-90, 0, 90, 180};  // degrees, pointing from the centre to the origin edge
  // The mask wraps the origin into 0 to 3, so the table is not read out of bounds.
  const float start = startAngles[fillOrigin & 3] * kDeg2Rad;
  // Angles grow counter-clockwise with y up, so a clockwise sweep is negative.
  const float sweep = f * 2 * kPi * (fillClockwise ? -1.0f : 1.0f);
  // A full circle takes 64 triangles; a quarter takes 16 of 5.625 degrees each.
  const int steps = std::max(1, static_cast<int>(std::ceil(f * 64)));
  auto edgePoint = [&](float a) {
    const Vec2 d{std::cos(a), std::sin(a)};
    const float sx = std::fabs(d.x) > 1e-6f ? (r.width * 0.5f) / std::fabs(d.x) : 1e30f;
    const float sy = std::fabs(d.y) > 1e-6f ? (r.height * 0.5f) / std::fabs(d.y) : 1e30f;
    return centre + d * std::min(sx, sy);
  };
  // The uv comes from the position in the full rectangle, so the picture stays still while the
  // fill sweeps over it.
  auto uvOf = [&](Vec2 p) { return Vec2{(p.x - r.x) / r.width, (p.y - r.y) / r.height}; };
  for (int i = 0; i < steps; ++i) {
    const float a0 = start + sweep * (static_cast<float>(i) / steps);
    const float a1 = start + sweep * (static_cast<float>(i + 1) / steps);
    const Vec2 e0 = edgePoint(a0), e1 = edgePoint(a1);
    const Vec2 p[3] = {toScreen(centre), toScreen(e0), toScreen(e1)};
    const Vec2 uv[3] = {uvOf(centre), uvOf(e0), uvOf(e1)};
    mesh.triangle(p, uv, c);
  }
}

}  // namespace roadvex::platform
