#pragma once
// One RGBA texture holding the interface's sprite textures and their reduced copies (mip levels),
// so that every image of a frame draws from one texture, and each quad samples the copy nearest its
// drawn size with plain bilinear filtering: software renderers pay several times as much per pixel
// for trilinear filtering as for bilinear. Each copy sits in a gutter of its own edge texels, which
// samples like clamping to the edge. Built on the CPU (headless too); the renderer uploads it.
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include "platform/ui/ui_mesh.hpp"

namespace roadvex::platform {

class UiAtlas {
 public:
  static constexpr int kSize = 1024;
  static constexpr int kGutter = 2;
  // Larger textures keep their own.
  static constexpr int kMaxSide = 256;
  static constexpr int kMaxLevels = 10;

  // One reduced copy: where it sits (atlas uv) and the part of the source's uv square where its
  // alpha is not zero, widened by a texel for bilinear reach (empty when all of it is clear).
  struct Level {
    int x = 0, y = 0, width = 0, height = 0;  // atlas texels, inside the gutter
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float opaque[4] = {0, 0, 0, 0};  // u0, v0, u1, v1 in the source's uv
    bool clear() const { return opaque[2] <= opaque[0] || opaque[3] <= opaque[1]; }
  };
  struct Entry {
    std::weak_ptr<UiTexture> source;
    int levelCount = 0;
    Level levels[kMaxLevels];
    // The copy to sample when one texel of the source covers `texelsPerPixel` pixels' worth: the
    // level a nearest-mipmap sampler would pick.
    const Level& levelFor(float texelsPerPixel) const;
  };

  // Entries whose storage is taken with the atlas: a sprite first shown in play takes no heap.
  static constexpr std::size_t kReservedEntries = 64;

  UiAtlas();
  UiAtlas(const UiAtlas&) = delete;
  UiAtlas& operator=(const UiAtlas&) = delete;

  // The texture's entry, placing it first; nullptr when it stays on its own texture (a distance
  // field, too large, or no room left). A source marked dirty is copied in again.
  const Entry* entryFor(const std::shared_ptr<UiTexture>& texture);
  const std::shared_ptr<UiTexture>& texture() const { return atlas_; }
  std::size_t entryCount() const { return entries_.size(); }
  // Changes whenever the atlas is packed afresh (every placement made before has moved).
  std::uint64_t generation() const { return generation_; }

 private:
  bool placeAll();
  bool place(Entry& entry, const UiTexture& source);
  bool reserve(int w, int h, int& x, int& y);
  void copyLevel(const std::vector<std::uint8_t>& pixels, int w, int h, int x, int y);

  std::shared_ptr<UiTexture> atlas_;
  // The entries' nodes come from a pool (which reuses those of erased entries) over one buffer
  // sized for kReservedEntries; past it the buffer grows from the heap.
  std::pmr::monotonic_buffer_resource entryBuffer_;
  std::pmr::unsynchronized_pool_resource entryPool_;
  std::pmr::unordered_map<const UiTexture*, Entry> entries_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  std::uint64_t generation_ = 0;
  std::vector<std::uint8_t> level_, next_;  // scratch of the reductions
};

// Halves an RGBA image (each side to at least one texel) with a bilinear reduction, channel by
// channel, as a mipmap generator does.
void halveImage(const std::vector<std::uint8_t>& in, int w, int h, std::vector<std::uint8_t>& out, int& outW, int& outH);

}  // namespace roadvex::platform
