#include "platform/ui/ui_batcher.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace roadvex::platform {

namespace {

bool sameState(const UiDrawCommand& a, const UiDrawCommand& b) {
  return a.texture == b.texture && a.shade == b.shade && a.edge == b.edge && a.outlineWidth == b.outlineWidth &&
         a.outlineColor == b.outlineColor && a.clipped == b.clipped &&
         (!a.clipped || std::equal(a.clip, a.clip + 4, b.clip));
}

// Whether every uv of the command lies on the sprite (the atlas has no room to repeat beyond it).
bool uvsOnSprite(const UiMesh& in, const UiDrawCommand& c) {
  constexpr float kSlack = 1e-4f;
  for (std::uint32_t k = c.firstIndex; k < c.firstIndex + c.indexCount; ++k) {
    const Vec2 uv = in.vertices[in.indices[k]].uv;
    if (uv.x < -kSlack || uv.y < -kSlack || uv.x > 1 + kSlack || uv.y > 1 + kSlack) return false;
  }
  return true;
}

// Source texels per framebuffer pixel of an affine mapping given by a triangle, the larger of the
// two screen axes (what a sampler's level of detail is computed from).
float texelsPerPixel(const Vec2 p[3], const Vec2 uv[3], Vec2 texels, Vec2 pixelsPerUnit) {
  const Vec2 e1{(p[1].x - p[0].x) * pixelsPerUnit.x, (p[1].y - p[0].y) * pixelsPerUnit.y};
  const Vec2 e2{(p[2].x - p[0].x) * pixelsPerUnit.x, (p[2].y - p[0].y) * pixelsPerUnit.y};
  const float det = e1.x * e2.y - e2.x * e1.y;
  if (std::fabs(det) < 1e-12f) return 1;
  const Vec2 t1{(uv[1].x - uv[0].x) * texels.x, (uv[1].y - uv[0].y) * texels.y};
  const Vec2 t2{(uv[2].x - uv[0].x) * texels.x, (uv[2].y - uv[0].y) * texels.y};
  // d(texel)/d(pixel) = [t1 t2] * inverse([e1 e2]).
  const float ix[2] = {e2.y / det, -e1.y / det}, iy[2] = {-e2.x / det, e1.x / det};
  const Vec2 dx{t1.x * ix[0] + t2.x * ix[1], t1.y * ix[0] + t2.y * ix[1]};
  const Vec2 dy{t1.x * iy[0] + t2.x * iy[1], t1.y * iy[0] + t2.y * iy[1]};
  return std::max(dx.length(), dy.length());
}

bool isQuadAt(const UiMesh& in, std::uint32_t k, std::uint32_t end) {
  if (k + 6 > end) return false;
  const std::uint32_t* i = &in.indices[k];
  const std::uint32_t b = i[0];
  return i[1] == b + 1 && i[2] == b + 2 && i[3] == b && i[4] == b + 2 && i[5] == b + 3 && b + 3 < in.vertices.size();
}

}  // namespace

void UiBatcher::build(const UiMesh& in, Vec2 pixelsPerUnit, UiAtlas& atlas, UiMesh& out) {
  // Placing a new sprite may repack the atlas and move the ones placed before: build again then
  // (a sprite that found no room stays on its own texture, so the repacks come to an end).
  for (int attempt = 0; attempt < 8; ++attempt)
    if (buildOnce(in, pixelsPerUnit, atlas, out)) return;
}

bool UiBatcher::buildOnce(const UiMesh& in, Vec2 pixelsPerUnit, UiAtlas& atlas, UiMesh& out) {
  const std::uint64_t generation = atlas.generation();
  out.clear();
  used_ = 0;
  for (const UiDrawCommand& c : in.commands) {
    if (c.indexCount == 0 || !c.texture || c.firstIndex + c.indexCount > in.indices.size()) continue;
    UiDrawCommand state = c;
    const UiAtlas::Entry* entry = nullptr;
    if (c.shade == UiShade::Image && uvsOnSprite(in, c)) entry = atlas.entryFor(c.texture);
    if (atlas.generation() != generation) return false;
    if (entry) state.texture = atlas.texture();
    if (c.shade == UiShade::DistanceText) {
      // The style travels in the vertices: text of every style shares one draw.
      state.edge = 0.5f;
      state.outlineWidth = 0;
      state.outlineColor = {0, 0, 0, 1};
    }
    scratch_.clear();
    Box bounds{1e30f, 1e30f, -1e30f, -1e30f};
    emit(in, c, entry, pixelsPerUnit, out, scratch_, bounds);
    if (scratch_.empty()) continue;
    Batch& b = batchFor(state, bounds);
    b.indices.insert(b.indices.end(), scratch_.begin(), scratch_.end());
    b.boxes.push_back(bounds);
  }
  for (std::size_t i = 0; i < used_; ++i) {
    UiDrawCommand c = batches_[i].state;
    c.firstIndex = static_cast<std::uint32_t>(out.indices.size());
    c.indexCount = static_cast<std::uint32_t>(batches_[i].indices.size());
    out.indices.insert(out.indices.end(), batches_[i].indices.begin(), batches_[i].indices.end());
    out.commands.push_back(c);
  }
  return true;
}

UiBatcher::Batch& UiBatcher::batchFor(const UiDrawCommand& state, const Box& bounds) {
  // The latest batch of this state that the command can join without passing over anything it
  // overlaps; the batches it would pass are drawn before it now and stay so.
  for (std::size_t i = used_; i-- > 0;) {
    Batch& b = batches_[i];
    if (sameState(b.state, state)) return b;
    if (std::any_of(b.boxes.begin(), b.boxes.end(), [&](const Box& o) { return o.overlaps(bounds); })) break;
  }
  if (used_ == batches_.size()) batches_.emplace_back();
  Batch& b = batches_[used_++];
  b.state = state;
  b.indices.clear();
  b.boxes.clear();
  return b;
}

void UiBatcher::emit(const UiMesh& in, const UiDrawCommand& c, const UiAtlas::Entry* entry, Vec2 pixelsPerUnit,
                     UiMesh& out, std::vector<std::uint32_t>& indices, Box& bounds) {
  const Vec2 texels = entry ? Vec2{static_cast<float>(entry->levels[0].width), static_cast<float>(entry->levels[0].height)}
                            : Vec2{1, 1};
  const Vec2 fieldTexels{static_cast<float>(c.texture->width), static_cast<float>(c.texture->height)};
  auto push = [&](Vec2 p, Vec2 uv, Color color, const UiAtlas::Level* level) {
    if (level) uv = {level->u0 + uv.x * (level->u1 - level->u0), level->v0 + uv.y * (level->v1 - level->v0)};
    bounds.x0 = std::min(bounds.x0, p.x), bounds.y0 = std::min(bounds.y0, p.y);
    bounds.x1 = std::max(bounds.x1, p.x), bounds.y1 = std::max(bounds.y1, p.y);
    out.vertices.push_back({p, uv, color, {c.edge, c.outlineWidth}, c.outlineColor});
  };
  const std::uint32_t end = c.firstIndex + c.indexCount;
  for (std::uint32_t k = c.firstIndex; k < end;) {
    const bool quad = isQuadAt(in, k, end);
    const std::uint32_t b = in.indices[k];
    const UiVertex* q = &in.vertices[b];
    if (quad) {
      const UiVertex v[4] = {q[0], q[1], q[2], q[3]};
      const UiAtlas::Level* level = nullptr;
      float s0 = 0, s1 = 1, t0 = 0, t1 = 1;  // the kept part, along u (v0 to v3) and v (v0 to v1)
      const Vec2 p[3] = {v[0].position, v[1].position, v[3].position};
      const Vec2 uv[3] = {v[0].uv, v[1].uv, v[3].uv};
      // Where the quad's texture can show, in its uv (u0, v0, u1, v1); none: all of it.
      float visible[4] = {0, 0, 1, 1};
      bool bounded = false;
      if (entry) {
        level = &entry->levelFor(texelsPerPixel(p, uv, texels, pixelsPerUnit));
        std::copy(level->opaque, level->opaque + 4, visible);
        bounded = true;
      } else if (c.shade == UiShade::DistanceText && c.texture->channels == 1) {
        bounded = visibleField(*c.texture, c, v, texelsPerPixel(p, uv, fieldTexels, pixelsPerUnit), visible);
      }
      // A quad as images and glyphs make them (a parallelogram over an upright uv rectangle, one
      // colour) is cut to the part of its texture that can show.
      const Vec2 far = v[1].position + v[3].position - v[0].position;
      const bool cuttable = bounded && v[1].uv.x == v[0].uv.x && v[3].uv.y == v[0].uv.y && v[2].uv.x == v[3].uv.x &&
                            v[2].uv.y == v[1].uv.y && std::fabs(far.x - v[2].position.x) < 1e-3f &&
                            std::fabs(far.y - v[2].position.y) < 1e-3f && v[0].color == v[1].color &&
                            v[0].color == v[2].color && v[0].color == v[3].color;
      if (cuttable) {
        auto keep = [](float a, float z, float lo, float hi, float& f0, float& f1) {
          if (a == z) return hi > lo;
          // The parameters along a..z where the uv is inside [lo, hi].
          float p0 = (lo - a) / (z - a), p1 = (hi - a) / (z - a);
          if (p0 > p1) std::swap(p0, p1);
          f0 = std::max(0.0f, p0);
          f1 = std::min(1.0f, p1);
          return f1 > f0;
        };
        if (!keep(v[0].uv.x, v[3].uv.x, visible[0], visible[2], s0, s1) ||
            !keep(v[0].uv.y, v[1].uv.y, visible[1], visible[3], t0, t1)) {
          k += 6;
          continue;
        }
      }
      const auto base = static_cast<std::uint32_t>(out.vertices.size());
      if (s0 > 0 || s1 < 1 || t0 > 0 || t1 < 1) {
        const Vec2 du = v[3].position - v[0].position, dv = v[1].position - v[0].position;
        const Vec2 uu = v[3].uv - v[0].uv, vv = v[1].uv - v[0].uv;
        const float ss[4] = {s0, s0, s1, s1}, ts[4] = {t0, t1, t1, t0};
        for (int i = 0; i < 4; ++i)
          push(v[0].position + du * ss[i] + dv * ts[i], v[0].uv + uu * ss[i] + vv * ts[i], v[0].color, level);
      } else {
        for (const UiVertex& x : v) push(x.position, x.uv, x.color, level);
      }
      for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
      k += 6;
      continue;
    }
    if (k + 3 > end) break;
    const UiVertex v[3] = {in.vertices[in.indices[k]], in.vertices[in.indices[k + 1]], in.vertices[in.indices[k + 2]]};
    const UiAtlas::Level* level = nullptr;
    if (entry) {
      const Vec2 p[3] = {v[0].position, v[1].position, v[2].position};
      const Vec2 uv[3] = {v[0].uv, v[1].uv, v[2].uv};
      level = &entry->levelFor(texelsPerPixel(p, uv, texels, pixelsPerUnit));
    }
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    for (const UiVertex& x : v) push(x.position, x.uv, x.color, level);
    for (std::uint32_t i : {0u, 1u, 2u}) indices.push_back(base + i);
    k += 3;
  }
}


bool UiBatcher::visibleField(const UiTexture& field, const UiDrawCommand& c, const UiVertex v[4], float texelsPerPixel,
                             float out[4]) {
  const float w = static_cast<float>(field.width), h = static_cast<float>(field.height);
  const float fx0 = std::min(v[0].uv.x, v[3].uv.x) * w, fx1 = std::max(v[0].uv.x, v[3].uv.x) * w;
  const float fy0 = std::min(v[0].uv.y, v[1].uv.y) * h, fy1 = std::max(v[0].uv.y, v[1].uv.y) * h;
  FieldKey key{&field, field.contentVersion, static_cast<int>(std::lround(fx0)), static_cast<int>(std::lround(fy0)),
               static_cast<int>(std::lround(fx1)), static_cast<int>(std::lround(fy1)), 0};
  if (std::fabs(fx0 - static_cast<float>(key.x0)) > 1e-2f || std::fabs(fx1 - static_cast<float>(key.x1)) > 1e-2f ||
      std::fabs(fy0 - static_cast<float>(key.y0)) > 1e-2f || std::fabs(fy1 - static_cast<float>(key.y1)) > 1e-2f ||
      key.x0 < 0 || key.y0 < 0 || key.x1 > field.width || key.y1 > field.height || key.x1 <= key.x0 ||
      key.y1 <= key.y0 ||
      field.pixels.size() < static_cast<std::size_t>(field.width) * static_cast<std::size_t>(field.height))
    return false;
  // The text shader shows a pixel where the field exceeds edge - outline - aa, aa being at most 0.7
  // of the field's change across a pixel: the field changes by at most (127 / 8 + 1) / 255 a
  // texel, so texels below that bound, and their bilinear reach, never show.
  constexpr float kStep = (127.0f / 8.0f + 1.0f) / 255.0f;
  const float aa = std::max(0.7f * kStep * 2.0f * std::sqrt(2.0f) * texelsPerPixel, 0.002f);
  const float threshold = (c.edge - std::max(c.outlineWidth, 0.0f) - aa) * 255.0f - 4.0f;
  if (threshold <= 0) return false;
  key.threshold = static_cast<int>(threshold);  // rounded down: keeps a little more
  if (fieldBounds_.size() > 4096) fieldBounds_.clear();
  auto [it, added] = fieldBounds_.try_emplace(key);
  FieldBounds& b = it->second;
  if (added) {
    // Texels above the threshold, then their bilinear reach and a texel more.
    int minX = key.x1, minY = key.y1, maxX = key.x0 - 1, maxY = key.y0 - 1;
    for (int y = key.y0; y < key.y1; ++y) {
      const std::uint8_t* row = &field.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(field.width)];
      for (int x = key.x0; x < key.x1; ++x)
        if (row[x] > key.threshold) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    b.empty = maxX < minX;
    b.x0 = std::max(minX - 2, key.x0), b.y0 = std::max(minY - 2, key.y0);
    b.x1 = std::min(maxX + 3, key.x1), b.y1 = std::min(maxY + 3, key.y1);
  }
  if (b.empty) {
    out[0] = out[1] = out[2] = out[3] = 0;  // nothing shows
    return true;
  }
  out[0] = static_cast<float>(b.x0) / w;
  out[1] = static_cast<float>(b.y0) / h;
  out[2] = static_cast<float>(b.x1) / w;
  out[3] = static_cast<float>(b.y1) / h;
  return true;
}

std::size_t UiBatcher::FieldKeyHash::operator()(const FieldKey& k) const {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint64_t v : {static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(k.texture)), k.version,
                          static_cast<std::uint64_t>(k.x0), static_cast<std::uint64_t>(k.y0),
                          static_cast<std::uint64_t>(k.x1), static_cast<std::uint64_t>(k.y1),
                          static_cast<std::uint64_t>(k.threshold)})
    h = (h ^ v) * 0x100000001b3ull;
  return static_cast<std::size_t>(h);
}

}  // namespace roadvex::platform
