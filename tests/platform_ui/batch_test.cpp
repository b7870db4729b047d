/*
 * Checks how UI sprites are packed into one atlas texture and how a UI mesh becomes a few draw
 * commands that sample it. The atlas tests place generated textures with known pixels and read the
 * atlas back; entryFor() places a source on first use and finds it again later. The batcher tests
 * call use() for a texture, add quads to an input mesh, and build() writes the trimmed, merged
 * result to an output mesh. Batcher and test share one atlas, so a test can look up the levels a
 * build used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/core/allocation_counter.hpp"
#include "platform/ui/ui_atlas.hpp"
#include "platform/ui/ui_batcher.hpp"

using namespace roadvex::platform;

namespace {

// A w x h RGBA texture, clear except an opaque block [x0, x1) x [y0, y1) of one colour.
std::shared_ptr<UiTexture> blockTexture(int w, int h, int x0, int y0, int x1, int y1, std::uint8_t grey = 200) {
  auto t = std::make_shared<UiTexture>();
  t->width = w;
  t->height = h;
  t->pixels.assign(static_cast<std::size_t>(w * h * 4), 0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      std::uint8_t* p = &t->pixels[static_cast<std::size_t>((y * w + x) * 4)];
      p[0] = p[1] = p[2] = grey;
      p[3] = 255;
    }
  return t;
}

std::array<std::uint8_t, 4> atlasTexel(const UiAtlas& atlas, int x, int y) {
  const auto& px = atlas.texture()->pixels;
  const std::size_t i = static_cast<std::size_t>((y * UiAtlas::kSize + x) * 4);
  return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

// Corners run (lo.x, lo.y), (lo.x, hi.y), (hi.x, hi.y), (hi.x, lo.y). Vertex 0 of an output quad
// is therefore its low corner and vertex 2 its high corner, which the batcher tests rely on.
void addQuad(UiMesh& mesh, Vec2 lo, Vec2 hi, Vec2 uvLo = {0, 0}, Vec2 uvHi = {1, 1}, Color c = Color::white()) {
  const Vec2 p[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
  const Vec2 uv[4] = {uvLo, {uvLo.x, uvHi.y}, uvHi, {uvHi.x, uvLo.y}};
  mesh.quad(p, uv, c);
}

TEST(UiAtlasTest, HalvingAveragesTexelPairsAndStopsAtOneTexel) {
  std::vector<std::uint8_t> in(4 * 2 * 4, 0), out;
  // Only alpha is set: 0 in the left two columns, and in the right two 100 in row 0 and 150 in row
  // 1, so each 2x2 block averages to one output texel.
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) in[static_cast<std::size_t>((y * 4 + x) * 4 + 3)] = static_cast<std::uint8_t>(x < 2 ? 0 : 100 + 50 * y);
  int w = 0, h = 0;
  halveImage(in, 4, 2, out, w, h);
  ASSERT_EQ(w, 2);
  ASSERT_EQ(h, 1);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[7], 125) << "the 2x2 average of 100, 100, 150, 150";
  halveImage(out, 2, 1, in, w, h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
}

TEST(UiAtlasTest, PlacesEveryLevelInAGutterOfItsEdgeTexels) {
  UiAtlas atlas;
  auto t = blockTexture(16, 8, 0, 0, 16, 8, 90);
  const UiAtlas::Entry* e = atlas.entryFor(t);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->levelCount, 5) << "16x8, 8x4, 4x2, 2x1, 1x1";
  EXPECT_EQ(e->levels[1].width, 8);
  EXPECT_EQ(e->levels[1].height, 4);
  for (int l = 0; l < e->levelCount; ++l) {
    const UiAtlas::Level& lv = e->levels[l];
    EXPECT_FLOAT_EQ(lv.u0 * UiAtlas::kSize, static_cast<float>(lv.x));
    EXPECT_FLOAT_EQ(lv.v1 * UiAtlas::kSize, static_cast<float>(lv.y + lv.height));
    // Both gutter texels beside each corner repeat it.
    for (int g = 1; g <= UiAtlas::kGutter; ++g) {
      // The gutter keeps filtering at a level's edge from mixing in whatever lies next to it on
      // the atlas.
      EXPECT_EQ(atlasTexel(atlas, lv.x - g, lv.y - g)[3], 255) << "level " << l;
      EXPECT_EQ(atlasTexel(atlas, lv.x + lv.width - 1 + g, lv.y + lv.height - 1 + g)[0], 90) << "level " << l;
    }
  }
  EXPECT_EQ(atlas.entryFor(t), e) << "placed once";
}

TEST(UiAtlasTest, ChoosesTheLevelANearestMipmapSamplerWould) {
  UiAtlas atlas;
  const UiAtlas::Entry* e = atlas.entryFor(blockTexture(128, 128, 0, 0, 128, 128));
  ASSERT_NE(e, nullptr);
  struct Case {
    float texelsPerPixel;
    int width;
  } cases[] = {{0.5f, 128}, {1.0f, 128}, {1.4f, 128}, {1.5f, 64}, {2.0f, 64}, {4.0f, 32}, {1000.0f, 1}};
  // The choice is the nearest level on a log2 scale: log2(1.4) = 0.49 stays at level 0, log2(1.5)
  // = 0.58 goes to level 1. Below one texel a pixel level 0 serves, and 1000 stops at the last
  // level.
  for (const Case& c : cases) EXPECT_EQ(e->levelFor(c.texelsPerPixel).width, c.width) << c.texelsPerPixel;
}

TEST(UiAtlasTest, RecopiesChangedSourcesAndLeavesOthersOnTheirOwnTextures) {
  UiAtlas atlas;
  auto t = blockTexture(8, 8, 0, 0, 8, 8, 10);
  const UiAtlas::Entry* e = atlas.entryFor(t);
  ASSERT_NE(e, nullptr);
  t->pixels[0] = 250;
  t->dirty = true;
  e = atlas.entryFor(t);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(atlasTexel(atlas, e->levels[0].x, e->levels[0].y)[0], 250);
  EXPECT_FALSE(t->dirty);

  auto field = blockTexture(8, 8, 0, 0, 8, 8);
  field->channels = 1;
  EXPECT_EQ(atlas.entryFor(field), nullptr) << "distance fields keep their own sampler";
  EXPECT_EQ(atlas.entryFor(blockTexture(UiAtlas::kMaxSide + 1, 4, 0, 0, 1, 1)), nullptr);
  auto truncated = blockTexture(8, 8, 0, 0, 8, 8);
  truncated->pixels.resize(10);
  EXPECT_EQ(atlas.entryFor(truncated), nullptr);
}

TEST(UiAtlasTest, WhenFullItPacksTheLiveSourcesAfreshAndTheFreedSpaceComesBack) {
  UiAtlas atlas;
  std::vector<std::shared_ptr<UiTexture>> kept;
  // 256x256 sprites with their levels take a 260-wide column each: three fit across, and
  // three shelves down (the reduced copies ride on the same shelves).
  for (int i = 0; i < 40 && atlas.generation() == 0; ++i) {
    auto t = blockTexture(256, 256, 0, 0, 256, 256);
    ASSERT_NE(atlas.entryFor(t), nullptr) << i;
    if (i % 2 == 0) kept.push_back(t);  // the others are freed at once
  }
  EXPECT_EQ(atlas.generation(), 1u) << "a repack happened";
  for (const auto& t : kept) {
    const UiAtlas::Entry* e = atlas.entryFor(t);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(atlasTexel(atlas, e->levels[0].x, e->levels[0].y)[3], 255);
  }
  // The one extra allows for the sprite that caused the repack, alive at that moment but not
  // necessarily kept.
  EXPECT_LE(atlas.entryCount(), kept.size() + 1);
}

// A sprite first drawn in play (a burst, a late widget) takes no heap: its entry's storage came
// with the atlas, and a freed sprite's storage serves the next after a repack.
TEST(UiAtlasTest, EntriesUpToTheReserveTakeNoHeap) {
  UiAtlas atlas;
  std::vector<std::shared_ptr<UiTexture>> sprites;
  for (std::size_t i = 0; i < UiAtlas::kReservedEntries; ++i) sprites.push_back(blockTexture(16, 16, 0, 0, 16, 16));
  const std::uint64_t before = roadvex::platform::AllocationCounter::count();
  for (const auto& t : sprites) ASSERT_NE(atlas.entryFor(t), nullptr);
  EXPECT_EQ(roadvex::platform::AllocationCounter::count(), before);
  EXPECT_EQ(atlas.entryCount(), UiAtlas::kReservedEntries);

  // Half of them go; big sprites fill the atlas until it repacks, dropping the freed entries.
  sprites.resize(sprites.size() / 2);
  std::vector<std::shared_ptr<UiTexture>> big;
  // Nothing is placed in this loop, so it creates all 40 and they stay alive. The repack in the
  // next loop can then only drop the sprites released above.
  for (int i = 0; i < 40 && atlas.generation() == 0; ++i) big.push_back(blockTexture(256, 256, 0, 0, 256, 256));
  for (std::size_t i = 0; i < big.size() && atlas.generation() == 0; ++i) atlas.entryFor(big[i]);
  ASSERT_EQ(atlas.generation(), 1u);
  std::vector<std::shared_ptr<UiTexture>> fresh;
  for (int i = 0; i < 8; ++i) fresh.push_back(blockTexture(16, 16, 0, 0, 16, 16));
  const std::uint64_t again = roadvex::platform::AllocationCounter::count();
  for (const auto& t : fresh) ASSERT_NE(atlas.entryFor(t), nullptr);
  EXPECT_EQ(roadvex::platform::AllocationCounter::count(), again);
}

// Gives each test a new atlas and batcher. build() replaces out but leaves in alone, so quads add
// up over builds until in.clear() is called.
class UiBatcherTest : public ::testing::Test {
 protected:
  UiAtlas atlas;
  UiBatcher batcher;
  UiMesh in, out;
  // A 64x64 sprite whose visible part is the block [16, 48) x [24, 40).
  std::shared_ptr<UiTexture> sprite = blockTexture(64, 64, 16, 24, 48, 40);
  std::shared_ptr<UiTexture> other = blockTexture(64, 64, 0, 0, 64, 64);
  // Read as one channel, its bytes are all 200 or 255, a field that shows everywhere, so its quads
  // keep their full size.
  std::shared_ptr<UiTexture> glyphs = [] {
    auto t = blockTexture(64, 64, 0, 0, 64, 64);
    t->channels = 1;
    return t;
  }();

  void build() { batcher.build(in, {1, 1}, atlas, out); }
};

TEST_F(UiBatcherTest, QuadsAreCutToTheVisiblePartOfTheirSpriteWithTheSameMapping) {
  in.use(sprite);
  // The visible block, x 16 to 48 and y 24 to 40, grows by one texel to 15 to 49 and 23 to 41.
  // Added to the quad's corner at 100 this gives x 115 to 149 and y 123 to 141.
  addQuad(in, {100, 100}, {164, 164});  // one texel a pixel: level 0
  build();
  ASSERT_EQ(out.commands.size(), 1u);
  EXPECT_EQ(out.commands[0].texture, atlas.texture());
  ASSERT_EQ(out.vertices.size(), 4u);
  // One texel of bilinear reach around the block.
  EXPECT_FLOAT_EQ(out.vertices[0].position.x, 115);
  EXPECT_FLOAT_EQ(out.vertices[0].position.y, 123);
  EXPECT_FLOAT_EQ(out.vertices[2].position.x, 149);
  EXPECT_FLOAT_EQ(out.vertices[2].position.y, 141);
  const UiAtlas::Level& lv = atlas.entryFor(sprite)->levels[0];
  EXPECT_FLOAT_EQ(out.vertices[0].uv.x * UiAtlas::kSize, static_cast<float>(lv.x + 15));
  EXPECT_FLOAT_EQ(out.vertices[2].uv.y * UiAtlas::kSize, static_cast<float>(lv.y + 41));
}

TEST_F(UiBatcherTest, ClearPartsAndGradientsAreHandledWithoutLosingPixels) {
  in.use(sprite);
  // Covers texel rows 0 to 10, while the visible part with its extra texel starts at row 23, so
  // nothing is left to draw.
  addQuad(in, {0, 0}, {64, 10}, {0, 0}, {1, 10.0f / 64});  // the clear bottom rows only
  const Vec2 p[4] = {{0, 0}, {0, 64}, {64, 64}, {64, 0}};
  const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const Color shades[4] = {Color::white(), Color::white(), Color{1, 0, 0, 1}, Color::white()};
  in.quad(p, uv, shades);  // a gradient keeps its whole quad
  build();
  ASSERT_EQ(out.vertices.size(), 4u) << "the clear quad is gone";
  EXPECT_FLOAT_EQ(out.vertices[2].position.x, 64);
  EXPECT_EQ(out.vertices[2].color, (Color{1, 0, 0, 1}));
}

TEST_F(UiBatcherTest, CommandsMergeWhereNothingBetweenOverlapsThem) {
  // sprite A, text over A, sprite B beside the text: B joins A's draw.
  in.use(sprite);
  addQuad(in, {0, 0}, {64, 64});
  in.use(glyphs, UiShade::DistanceText);
  addQuad(in, {10, 10}, {50, 50});
  in.use(other);
  addQuad(in, {200, 0}, {264, 64});
  build();
  ASSERT_EQ(out.commands.size(), 2u);
  EXPECT_EQ(out.commands[0].texture, atlas.texture());
  // Two quads of six indices. B may be drawn ahead of the text because its x range of 200 to 264
  // does not touch the text's 10 to 50.
  EXPECT_EQ(out.commands[0].indexCount, 12u);
  EXPECT_EQ(out.commands[1].shade, UiShade::DistanceText);

  // A sprite over the text must stay after it.
  in.use(sprite);
  // This quad overlaps the text between 20 and 50. Joined to the first command it would be drawn
  // underneath, so it gets a command of its own.
  addQuad(in, {20, 20}, {84, 84});
  build();
  ASSERT_EQ(out.commands.size(), 3u);
  EXPECT_EQ(out.commands[2].texture, atlas.texture());
  EXPECT_EQ(out.commands[2].indexCount, 6u);
}

TEST_F(UiBatcherTest, TextOfEveryStyleSharesADrawAndCarriesItsStyleInItsVertices) {
  in.use(glyphs, UiShade::DistanceText, 0.5f, 0, {0, 0, 0, 1});
  addQuad(in, {0, 0}, {20, 20});
  in.use(glyphs, UiShade::DistanceText, 0.44f, 0.1f, {1, 0, 0, 0.5f});
  addQuad(in, {30, 0}, {50, 20});
  build();
  ASSERT_EQ(out.commands.size(), 1u);
  EXPECT_EQ(out.commands[0].texture, glyphs) << "glyphs keep their own texture";
  ASSERT_EQ(out.vertices.size(), 8u);
  EXPECT_FLOAT_EQ(out.vertices[0].style.x, 0.5f);
  // Vertices 4 to 7 are the second quad. As the style travels in the vertices, differing styles do
  // not split the command.
  EXPECT_FLOAT_EQ(out.vertices[7].style.x, 0.44f);
  EXPECT_FLOAT_EQ(out.vertices[7].style.y, 0.1f);
  EXPECT_EQ(out.vertices[7].outline, (Color{1, 0, 0, 0.5f}));
  EXPECT_FLOAT_EQ(out.vertices[7].uv.x, 1) << "uvs untouched";
}

TEST_F(UiBatcherTest, GlyphQuadsAreCutToWhereTheirFieldCanShowWiderForOutlines) {
  // A 32x32 glyph field: 255 inside [12, 20) x [12, 20), 128 - 16 a texel away outside it.
  auto field = std::make_shared<UiTexture>();
  field->width = field->height = 32;
  field->channels = 1;
  field->pixels.assign(32 * 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Distance in texels from the block, the larger of the two axes. At x = 9, y = 15 it is 3,
      // giving 128 - 48 = 80; from 8 texels on the field is 0.
      const int away = std::max({12 - x, x - 19, 12 - y, y - 19, 0});
      field->pixels[static_cast<std::size_t>(y * 32 + x)] = static_cast<std::uint8_t>(away == 0 ? 255 : std::max(0, 128 - 16 * away));
    }
  auto widthOf = [&](float outline) {
    in.clear();
    in.use(field, UiShade::DistanceText, 0.5f, outline);
    addQuad(in, {0, 0}, {32, 32});  // a texel a pixel
    build();
    return out.vertices.size() == 4 ? out.vertices[2].position.x - out.vertices[0].position.x : -1.0f;
  };
  const float plain = widthOf(0), outlined = widthOf(0.3f);
  EXPECT_GT(plain, 8);
  EXPECT_LT(plain, 24) << "the clear margin is cut";
  EXPECT_GT(outlined, plain);
  EXPECT_FLOAT_EQ(widthOf(0.49f), 32) << "nearly all of the field can show";

  // The scans are remembered until the field's content changes.
  std::fill(field->pixels.begin(), field->pixels.end(), 0);
  // The pixels are already all 0, but the width is unchanged because the old scan is reused. Code
  // that edits a field has to raise contentVersion.
  EXPECT_FLOAT_EQ(widthOf(0), plain);
  ++field->contentVersion;
  EXPECT_LT(widthOf(0), 0) << "a field that never shows draws nothing";
}

TEST_F(UiBatcherTest, MinifiedQuadsSampleAReducedCopyAndOddUvsKeepTheirTexture) {
  in.use(other);
  // 64 texels over 16 pixels is four a pixel, which leads to level 2: 64, 32, 16.
  addQuad(in, {0, 0}, {16, 16});  // four texels a pixel
  in.use(sprite);
  // A u of 2 relies on the texture wrapping, which a region inside an atlas cannot do, so the quad
  // keeps its own texture and uvs.
  addQuad(in, {100, 0}, {164, 64}, {0, 0}, {2, 1});  // repeats: not on the atlas
  build();
  ASSERT_EQ(out.commands.size(), 2u);
  const UiAtlas::Level& lv = atlas.entryFor(other)->levels[2];
  EXPECT_EQ(lv.width, 16);
  EXPECT_FLOAT_EQ(out.vertices[2].uv.x, lv.u1);
  EXPECT_EQ(out.commands[1].texture, sprite);
  EXPECT_FLOAT_EQ(out.vertices[6].uv.x, 2);
}

}  // namespace
