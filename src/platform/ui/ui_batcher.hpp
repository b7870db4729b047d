#pragma once
// Turns the widgets' mesh into what the renderer draws, for the fewest pixels and draws:
// - images sample the sprite atlas, each quad from the reduced copy nearest its drawn size;
// - quads are cut to the part of their sprite that is not fully transparent (the cut-off pixels
//   would have blended to exactly what was there);
// - distance text carries its style in its vertices, so text of every style shares one state;
// - commands with the same state merge, a command moving ahead of later ones only where it does
//   not overlap anything it passes, so the picture stays the same.
// Reuses its buffers: a steady frame allocates nothing.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/ui/ui_atlas.hpp"
#include "platform/ui/ui_mesh.hpp"

namespace roadvex::platform {

class UiBatcher {
 public:
  // `pixelsPerUnit`: framebuffer pixels per screen unit of the mesh, on each axis.
  void build(const UiMesh& in, Vec2 pixelsPerUnit, UiAtlas& atlas, UiMesh& out);

 private:
  struct Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  };
  struct Batch {
    UiDrawCommand state;
    std::vector<std::uint32_t> indices;
    std::vector<Box> boxes;  // one per command merged in
  };

  bool buildOnce(const UiMesh& in, Vec2 pixelsPerUnit, UiAtlas& atlas, UiMesh& out);
  // Appends the command's triangles to `out` and `indices`, through the atlas entry when given.
  void emit(const UiMesh& in, const UiDrawCommand& c, const UiAtlas::Entry* entry, Vec2 pixelsPerUnit, UiMesh& out,
            std::vector<std::uint32_t>& indices, Box& bounds);
  Batch& batchFor(const UiDrawCommand& state, const Box& bounds);
  // The part of a glyph quad's distance field that can show for the command's style (uv: u0, v0,
  // u1, v1; all zero when none can); false when the quad does not cover whole texels.
  bool visibleField(const UiTexture& field, const UiDrawCommand& c, const UiVertex v[4], float texelsPerPixel,
                    float out[4]);

  // Field scans by glyph rectangle and threshold: text is the same from frame to frame.
  struct FieldKey {
    const UiTexture* texture;
    std::uint64_t version;
    int x0, y0, x1, y1, threshold;
    bool operator==(const FieldKey&) const = default;
  };
  struct FieldKeyHash {
    std::size_t operator()(const FieldKey& k) const;
  };
  struct FieldBounds {
    bool empty = true;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // texels
  };
  std::unordered_map<FieldKey, FieldBounds, FieldKeyHash> fieldBounds_;

  std::vector<Batch> batches_;  // the first `used_` are this frame's
  std::size_t used_ = 0;
  std::vector<std::uint32_t> scratch_;
};

}  // namespace roadvex::platform
