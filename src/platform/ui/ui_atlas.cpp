#include "platform/ui/ui_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace roadvex::platform {

void halveImage(const std::vector<std::uint8_t>& in, int w, int h, std::vector<std::uint8_t>& out, int& outW,
                int& outH) {
  outW = std::max(1, w / 2);
  outH = std::max(1, h / 2);
  out.resize(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH) * 4);
  auto texel = [&](int x, int y, int c) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return static_cast<float>(in[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4 +
                                 static_cast<std::size_t>(c)]);
  };
  const float kx = static_cast<float>(w) / static_cast<float>(outW), ky = static_cast<float>(h) / static_cast<float>(outH);
  for (int y = 0; y < outH; ++y) {
    // The source point under the centre of the reduced texel, sampled bilinearly (an exact 2x2
    // average where the side halves evenly).
    const float sy = (static_cast<float>(y) + 0.5f) * ky - 0.5f;
    const int y0 = static_cast<int>(std::floor(sy));
    const float fy = sy - static_cast<float>(y0);
    for (int x = 0; x < outW; ++x) {
      const float sx = (static_cast<float>(x) + 0.5f) * kx - 0.5f;
      const int x0 = static_cast<int>(std::floor(sx));
      const float fx = sx - static_cast<float>(x0);
      for (int c = 0; c < 4; ++c) {
        const float top = texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx;
        const float bottom = texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx;
        out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(outW) + static_cast<std::size_t>(x)) * 4 +
            static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
      }
    }
  }
}

const UiAtlas::Level& UiAtlas::Entry::levelFor(float texelsPerPixel) const {
  // Nearest-mipmap selection: level 0 up to a scale of 1.5, then one level per doubling.
  int level = 0;
  if (texelsPerPixel > 1) {
    const float lambda = std::log2(texelsPerPixel);
    if (lambda > 0.5f) level = static_cast<int>(std::ceil(lambda + 0.5f)) - 1;
  }
  return levels[std::clamp(level, 0, levelCount - 1)];
}

namespace {
// A node of the entries' map and its share of the buckets and the pool's chunk headers. The pool
// takes chunks of doubling size, so the buffer holds three times the entries (measured: twice
// was not enough for kReservedEntries).
constexpr std::size_t kEntryNodeBytes = sizeof(UiAtlas::Entry) + 128;
constexpr std::size_t kEntryBufferBytes = UiAtlas::kReservedEntries * kEntryNodeBytes * 3;
}  // namespace

UiAtlas::UiAtlas()
    : atlas_(std::make_shared<UiTexture>()),
      entryBuffer_(kEntryBufferBytes),
      entryPool_(&entryBuffer_),
      entries_(&entryPool_) {
  atlas_->width = atlas_->height = kSize;
  atlas_->channels = 4;
  atlas_->mipmapped = false;
  atlas_->pixels.assign(static_cast<std::size_t>(kSize) * kSize * 4, 0);
  // Room for the usual sprites and the largest reductions, so that a sprite first shown in play
  // allocates nothing.
  entries_.reserve(kReservedEntries);
  level_.reserve(static_cast<std::size_t>(kMaxSide) * kMaxSide * 4);
  next_.reserve(static_cast<std::size_t>(kMaxSide) * kMaxSide * 4);  // the two swap roles
}

const UiAtlas::Entry* UiAtlas::entryFor(const std::shared_ptr<UiTexture>& texture) {
  if (!texture || texture->channels != 4 || texture->width <= 0 || texture->height <= 0 ||
      texture->width > kMaxSide || texture->height > kMaxSide ||
      texture->pixels.size() < static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height) * 4)
    return nullptr;
  auto it = entries_.find(texture.get());
  if (it != entries_.end() && it->second.source.lock() == texture && !texture->dirty)
    return it->second.levelCount ? &it->second : nullptr;
  // New, changed, or a new texture at a freed one's address.
  Entry& e = entries_[texture.get()];
  e = Entry{};
  e.source = texture;
  texture->dirty = false;
  if (!place(e, *texture) && !placeAll()) return nullptr;
  return e.levelCount ? &e : nullptr;
}

bool UiAtlas::placeAll() {
  // Starts afresh with the live sources only: the space of freed and replaced ones comes back.
  std::fill(atlas_->pixels.begin(), atlas_->pixels.end(), 0);
  atlas_->dirty = true;
  atlas_->dirtyRowBegin = atlas_->dirtyRowEnd = 0;
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  ++generation_;
  bool all = true;
  for (auto it = entries_.begin(); it != entries_.end();) {
    const std::shared_ptr<UiTexture> source = it->second.source.lock();
    if (!source) {
      it = entries_.erase(it);
      continue;
    }
    it->second.levelCount = 0;
    all = place(it->second, *source) && all;
    ++it;
  }
  return all;
}

bool UiAtlas::place(Entry& e, const UiTexture& source) {
  e.levelCount = 0;
  level_.assign(source.pixels.begin(),
                source.pixels.begin() + static_cast<std::ptrdiff_t>(source.width) * source.height * 4);
  int w = source.width, h = source.height;
  for (int l = 0; l < kMaxLevels; ++l) {
    int x = 0, y = 0;
    if (!reserve(w + 2 * kGutter, h + 2 * kGutter, x, y)) {
      e.levelCount = 0;
      return false;
    }
    Level& lv = e.levels[l];
    lv.x = x + kGutter;
    lv.y = y + kGutter;
    lv.width = w;
    lv.height = h;
    const float n = static_cast<float>(kSize);
    lv.u0 = static_cast<float>(lv.x) / n;
    lv.v0 = static_cast<float>(lv.y) / n;
    lv.u1 = static_cast<float>(lv.x + w) / n;
    lv.v1 = static_cast<float>(lv.y + h) / n;
    copyLevel(level_, w, h, lv.x, lv.y);
    // Where a bilinear sample can pick up some alpha: a texel beyond the outermost visible ones.
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int ty = 0; ty < h; ++ty)
      for (int tx = 0; tx < w; ++tx)
        if (level_[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(w) + static_cast<std::size_t>(tx)) * 4 + 3] != 0) {
          minX = std::min(minX, tx), maxX = std::max(maxX, tx);
          minY = std::min(minY, ty), maxY = std::max(maxY, ty);
        }
    if (maxX < 0) {
      std::fill(lv.opaque, lv.opaque + 4, 0.0f);
    } else {
      const float fw = static_cast<float>(w), fh = static_cast<float>(h);
      lv.opaque[0] = std::max(0.0f, static_cast<float>(minX - 1) / fw);
      lv.opaque[1] = std::max(0.0f, static_cast<float>(minY - 1) / fh);
      lv.opaque[2] = std::min(1.0f, static_cast<float>(maxX + 2) / fw);
      lv.opaque[3] = std::min(1.0f, static_cast<float>(maxY + 2) / fh);
    }
    e.levelCount = l + 1;
    if (w == 1 && h == 1) break;
    int nw = 0, nh = 0;
    halveImage(level_, w, h, next_, nw, nh);
    level_.swap(next_);
    w = nw;
    h = nh;
  }
  return true;
}

bool UiAtlas::reserve(int w, int h, int& x, int& y) {
  if (w > kSize || h > kSize) return false;
  if (shelfX_ + w > kSize) {
    shelfX_ = 0;
    shelfY_ += shelfHeight_;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h > kSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

void UiAtlas::copyLevel(const std::vector<std::uint8_t>& pixels, int w, int h, int x, int y) {
  // The image and its gutter, whose texels repeat the nearest edge texel.
  for (int row = -kGutter; row < h + kGutter; ++row) {
    const int sy = std::clamp(row, 0, h - 1);
    std::uint8_t* dst = &atlas_->pixels[(static_cast<std::size_t>(y + row) * kSize + static_cast<std::size_t>(x - kGutter)) * 4];
    const std::uint8_t* src = &pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) * 4];
    for (int g = 0; g < kGutter; ++g) std::memcpy(dst + g * 4, src, 4);
    std::memcpy(dst + kGutter * 4, src, static_cast<std::size_t>(w) * 4);
    for (int g = 0; g < kGutter; ++g) std::memcpy(dst + (kGutter + w + g) * 4, src + (w - 1) * 4, 4);
  }
  atlas_->markRowsDirty(y - kGutter, y + h + kGutter);
}

}  // namespace roadvex::platform
