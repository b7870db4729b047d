#pragma once
// What widgets produce for drawing: textured, coloured triangles in screen pixels, grouped into
// commands by texture and shading mode. Built on the CPU (headless too); the renderer uploads it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.hpp"

namespace roadvex::platform {

// Pixels on the CPU, uploaded to a GL texture by the renderer when dirty.
struct UiTexture {
  int width = 0, height = 0;
  int channels = 4;  // 4: RGBA8 straight alpha; 1: distance field
  bool mipmapped = true;  // RGBA: sampled through mip levels the renderer makes
  std::vector<std::uint8_t> pixels;
  bool dirty = true;
  // Rows changed since the last upload, [begin, end); a full upload when begin >= end.
  int dirtyRowBegin = 0, dirtyRowEnd = 0;
  unsigned glName = 0;  // renderer-owned
  // Changes when pixels already in use are replaced (not when new ones are added), so that what
  // was learnt from them is stale.
  std::uint64_t contentVersion = 0;

  void markRowsDirty(int begin, int end) {
    if (!dirty) {
      dirtyRowBegin = begin;
      dirtyRowEnd = end;
    } else if (dirtyRowBegin < dirtyRowEnd) {
      dirtyRowBegin = begin < dirtyRowBegin ? begin : dirtyRowBegin;
      dirtyRowEnd = end > dirtyRowEnd ? end : dirtyRowEnd;
    }  // otherwise a full upload is pending already
    dirty = true;
  }
};

struct UiVertex {
  Vec2 position;  // screen pixels, origin bottom-left
  Vec2 uv;        // 0..1, v up
  Color color;
  // Distance text, copied from its command when batching (so that every style draws at once): edge
  // threshold and outline band width, and the outline colour.
  Vec2 style{0.5f, 0};
  Color outline{0, 0, 0, 1};
};

enum class UiShade { Image, DistanceText };

struct UiDrawCommand {
  std::shared_ptr<UiTexture> texture;
  UiShade shade = UiShade::Image;
  // Distance text: edge threshold (0.5 is the glyph outline; lower is bolder), outline band width
  // (in distance units, 0..0.5) and colour.
  float edge = 0.5f;
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 1};
  // Screen-pixel scissor rectangle (from masks), when set.
  bool clipped = false;
  float clip[4] = {0, 0, 0, 0};  // x, y, width, height
  std::uint32_t firstIndex = 0, indexCount = 0;
};

class UiMesh {
 public:
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UiDrawCommand> commands;

  // Starts or continues a command with these settings.
  void use(const std::shared_ptr<UiTexture>& texture, UiShade shade = UiShade::Image, float edge = 0.5f,
           float outlineWidth = 0, Color outlineColor = {0, 0, 0, 1});
  // A quad from four corners (lower-left, upper-left, upper-right, lower-right) and their uvs.
  void quad(const Vec2 p[4], const Vec2 uv[4], Color color);
  void quad(const Vec2 p[4], const Vec2 uv[4], const Color c[4]);
  void triangle(const Vec2 p[3], const Vec2 uv[3], Color color);
  void clear();
  // Commands started from now on carry this clip rectangle (screen pixels), or none.
  void setClip(bool clipped, float x = 0, float y = 0, float width = 0, float height = 0);

 private:
  bool clipped_ = false;
  float clip_[4] = {0, 0, 0, 0};
};

}  // namespace roadvex::platform
