/*
 * Loads fonts through FreeType, measures characters, and draws glyphs on demand into one shared
 * atlas as distance fields. A character first gets an entry with its face, glyph index and
 * advance; atlasGlyph later adds the picture. Advances are kept as fractions of the font size, so
 * one entry serves all sizes. Without a usable font, measuring goes on with approximate numbers
 * and no glyph is drawn. Changing the font files drops all entries and starts a new atlas. The
 * UTF-8 conversions at the end stand apart from this state.
 */
#include "platform/ui/font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/core/log.hpp"

namespace roadvex::platform {

namespace {

// Stands for infinity: larger than any squared distance in a bitmap, yet finite, so that
// subtracting two of them gives 0 and not NaN.
constexpr double kFar = 1e20;

// Squared distances along one row or column (Felzenszwalb and Huttenlocher's lower envelope).
void transform1d(std::vector<double>& grid, int offset, int stride, int length, std::vector<double>& f,
                 std::vector<int>& v, std::vector<double>& z) {
  // Each cell q is a parabola with its low point at height f[q]. v lists the parabolas that form
  // the lower envelope, and z[k] to z[k + 1] is the stretch where v[k] is lowest.
  v[0] = 0;
  z[0] = -kFar;
  z[1] = kFar;
  f[0] = grid[static_cast<std::size_t>(offset)];
  for (int q = 1, k = 0; q < length; ++q) {
    f[static_cast<std::size_t>(q)] = grid[static_cast<std::size_t>(offset + q * stride)];
    double s = 0;
    do {
      const int r = v[static_cast<std::size_t>(k)];
      // The point where parabolas q and r cross. Two neighbours of equal height, at 0 and 1, cross
      // at (0 - 0 + 1 - 0) / 1 / 2 = 0.5, halfway between them.
      s = (f[static_cast<std::size_t>(q)] - f[static_cast<std::size_t>(r)] + static_cast<double>(q) * q -
           static_cast<double>(r) * r) / (q - r) / 2;
    } while (s <= z[static_cast<std::size_t>(k)] && --k > -1);
    ++k;
    v[static_cast<std::size_t>(k)] = q;
    z[static_cast<std::size_t>(k)] = s;
    z[static_cast<std::size_t>(k + 1)] = kFar;
  }
  // Positions and stretches both ascend, so k only moves forward and the pass takes linear time. f
  // holds a copy of the input, which lets the results overwrite the grid.
  for (int q = 0, k = 0; q < length; ++q) {
    while (z[static_cast<std::size_t>(k + 1)] < q) ++k;
    const int r = v[static_cast<std::size_t>(k)];
    grid[static_cast<std::size_t>(offset + q * stride)] = f[static_cast<std::size_t>(r)] + static_cast<double>(q - r) * (q - r);
  }
}

void transform2d(std::vector<double>& grid, int w, int h) {
  const int n = std::max(w, h);
  // z needs one place more than v, because every stretch also stores its end.
  std::vector<double> f(static_cast<std::size_t>(n)), z(static_cast<std::size_t>(n + 1));
  std::vector<int> v(static_cast<std::size_t>(n));
  // Columns first, then rows over their results: squared distances add up along the axes, so the
  // two passes give the exact Euclidean distance.
  for (int x = 0; x < w; ++x) transform1d(grid, x, w, h, f, v, z);
  for (int y = 0; y < h; ++y) transform1d(grid, y * w, 1, w, f, v, z);
}

}  // namespace

// Coverage bitmap (rows top down) to a field `spread` pixels wider on every side: 128 on the
// outline, higher inside, 0 or 255 from `spread` pixels away.
std::vector<std::uint8_t> distanceField(const unsigned char* coverage, int bw, int bh, int pitch, int spread) {
  const int w = bw + 2 * spread, h = bh + 2 * spread;
  // outer will hold the squared distance to the shape and inner the squared distance to the
  // background. These starting values make the border of `spread` pixels background.
  std::vector<double> outer(static_cast<std::size_t>(w * h), kFar), inner(static_cast<std::size_t>(w * h), 0.0);
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) {
      const double a = coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x)] / 255.0;
      const std::size_t i = static_cast<std::size_t>((y + spread) * w + x + spread);
      if (a >= 1) {
        outer[i] = 0;
        inner[i] = kFar;
      } else if (a > 0) {
        // Partial coverage places the outline within the pixel: coverage 0.25 gives d = 0.25, a
        // quarter pixel outside, so outer is 0.0625 and inner 0. At 0.5 both are 0, which ends up
        // as 128.
        const double d = 0.5 - a;
        outer[i] = d > 0 ? d * d : 0;
        inner[i] = d < 0 ? d * d : 0;
      }
    }
  transform2d(outer, w, h);
  transform2d(inner, w, h);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w * h));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double inside = std::sqrt(inner[i]) - std::sqrt(outer[i]);  // positive inside
    // With a spread of 4, a pixel 2 outside the outline gives 128 - 63.5 = 64.5, stored as 65.
    const double v = 128.0 + inside / spread * 127.0;
    out[i] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
  }
  return out;
}

namespace {
std::vector<std::string>& configuredFiles() {
  static std::vector<std::string> files = FontLibrary::defaultFontFiles();
  return files;
}
}  // namespace

const std::vector<std::string>& FontLibrary::defaultFontFiles() {
  static const std::vector<std::string> files{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                              "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                              "/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf"};
  return files;
}

FontLibrary& FontLibrary::instance() {
  static FontLibrary library;
  return library;
}

void FontLibrary::useFontFiles(const std::vector<std::string>& paths) {
  // The list is set before instance() because a library that does not exist yet loads it in its
  // constructor.
  configuredFiles() = paths;
  FontLibrary& f = instance();
  ++f.generation_;
  f.unload();
  f.load(paths);
}

FontLibrary::FontLibrary() { load(configuredFiles()); }
FontLibrary::~FontLibrary() { unload(); }

void FontLibrary::unload() {
  // Faces belong to the library and must be released before it.
  for (void* face : faces_) FT_Done_Face(static_cast<FT_Face>(face));
  faces_.clear();
  fullHangul_.clear();
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
  library_ = nullptr;
  // Entries hold indices into faces_, so they cannot outlive the faces.
  entries_.clear();
  // Approximate metrics in parts of the font size; they stay in force if load() finds no font.
  ascender_ = 0.76f;
  descender_ = -0.24f;
  lineHeight_ = 1.17f;
}

void FontLibrary::load(const std::vector<std::string>& paths) {
  // The atlas is made before anything can fail, so atlas_ is set even when FreeType does not
  // start. A holder of the former texture keeps that one, without the new glyphs.
  atlas_ = std::make_shared<UiTexture>();
  atlas_->width = atlas_->height = kAtlasSize;
  atlas_->channels = 1;
  atlas_->pixels.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
  shelfX_ = shelfY_ = shelfHeight_ = 0;

  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    Log::warning("Interface text: FreeType could not start; text uses approximate metrics");
    return;
  }
  library_ = lib;
  std::vector<std::string> missing;
  for (const std::string& path : paths) {
    FT_Face face = nullptr;
    std::error_code ec;
    // The error code overload reports a bad path as missing instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec) || FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
      missing.push_back(path);
      continue;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(kBaseSize));
    faces_.push_back(face);
    // One missing probe is enough to rule a font out as a full Hangul font. fullHangul_ runs
    // parallel to faces_, so both must grow together.
    bool hangul = true;
    for (char32_t probe : {U'\uAC00', U'\uB808', U'\uC644', U'\uD55C', U'\uD7A3'})
      hangul = hangul && FT_Get_Char_Index(face, probe) != 0;
    fullHangul_.push_back(hangul);
  }
  if (!missing.empty()) {
    std::string list;
    for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
    Log::warning("Interface text: font files not found (" + list + ")" +
                 (faces_.empty() ? "; text uses approximate metrics" : "; some scripts may show boxes"));
  }
  if (!faces_.empty()) {
    // The first font that loads sets the line metrics for all text, fallback characters included.
    FT_Face f = static_cast<FT_Face>(faces_.front());
    const float em = static_cast<float>(f->units_per_EM);
    ascender_ = f->ascender / em;
    descender_ = f->descender / em;
    lineHeight_ = f->height / em;
  }
}

FontLibrary::Entry& FontLibrary::entry(char32_t code) {
  if (auto it = entries_.find(code); it != entries_.end()) return it->second;
  Entry e;
  const bool hangul = (code >= 0x1100 && code <= 0x11FF) || (code >= 0x3130 && code <= 0x318F) ||
                      (code >= 0xA960 && code <= 0xA97F) || (code >= 0xAC00 && code <= 0xD7FF);
  // Hangul gets an extra first pass over fonts that passed the probes, so an earlier font with
  // only some syllables does not supply a few of them in another style. Other characters start at
  // pass 1 and take the first font that has them.
  for (int pass = hangul ? 0 : 1; pass < 2 && e.face < 0; ++pass)
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      if (pass == 0 && !fullHangul_[i]) continue;
      const FT_UInt index = FT_Get_Char_Index(static_cast<FT_Face>(faces_[i]), code);
      if (index != 0) {
        e.face = static_cast<int>(i);
        e.glyphIndex = index;
        break;
      }
    }
  if (e.face < 0 && !faces_.empty()) e.face = 0;  // the missing-glyph box of the first font
  if (e.face >= 0) {
    FT_Face f = static_cast<FT_Face>(faces_[static_cast<std::size_t>(e.face)]);
    // FreeType counts the advance in 1/64 pixel at kBaseSize. If that size were 60, an advance of
    // 1920 would be 30 pixels, or 0.5 of the font size.
    if (FT_Load_Glyph(f, e.glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
      e.advance = static_cast<float>(f->glyph->advance.x) / 64.0f / kBaseSize;
  } else {
    // Approximate metrics: wide characters are square, others a little over half an em.
    e.advance = code == U' ' ? 0.3f : (isWideCharacter(code) ? 1.0f : 0.62f);
  }
  return entries_.emplace(code, e).first->second;
}

float FontLibrary::advance(char32_t code, float fontSize) { return entry(code).advance * fontSize; }

float FontLibrary::kerning(char32_t left, char32_t right, float fontSize) {
  if (faces_.empty()) return 0;
  // The second call may insert an entry while the first reference is held, so entries_ must be a
  // container whose references survive insertion.
  const Entry& a = entry(left);
  const Entry& b = entry(right);
  // Kerning pairs are looked up by glyph index within one face, so characters from different fonts
  // get none.
  if (a.face < 0 || a.face != b.face || a.glyphIndex == 0 || b.glyphIndex == 0) return 0;
  FT_Face f = static_cast<FT_Face>(faces_[static_cast<std::size_t>(a.face)]);
  if (!FT_HAS_KERNING(f)) return 0;
  FT_Vector k{};
  if (FT_Get_Kerning(f, a.glyphIndex, b.glyphIndex, FT_KERNING_UNSCALED, &k) != 0) return 0;
  // Unscaled kerning is in font units: -100 in a font of 1000 units per em, at size 20, moves the
  // right character by -2.
  return static_cast<float>(k.x) / static_cast<float>(f->units_per_EM) * fontSize;
}

bool FontLibrary::covers(char32_t code) { return entry(code).glyphIndex != 0; }

// Fills the atlas in shelves from left to right, with one pixel left free between neighbours: a
// box 20 wide at x = 0 puts the next at 21. A shelf is as high as its tallest box. On false, x and
// y are left unset.
bool FontLibrary::place(int w, int h, int& x, int& y) {
  if (w > kAtlasSize || h > kAtlasSize) return false;
  if (shelfX_ + w > kAtlasSize) {
    shelfX_ = 0;
    shelfY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h > kAtlasSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

// Entries stay, with their advances, and only lose their picture. Atlas positions handed out
// earlier are void from here on; contentVersion changes with each clearing.
void FontLibrary::clearAtlas() {
  std::fill(atlas_->pixels.begin(), atlas_->pixels.end(), 0);
  ++atlas_->contentVersion;
  atlas_->dirty = true;
  atlas_->dirtyRowBegin = atlas_->dirtyRowEnd = 0;  // everything
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  for (auto& [code, e] : entries_) e.rendered = false;
}

const AtlasGlyph* FontLibrary::atlasGlyph(char32_t code) {
  if (faces_.empty()) return nullptr;
  Entry* e = &entry(code);
  if (e->rendered) return &e->glyph;
  // Set before the work starts, so a glyph that fails or has no outline is not tried again at each
  // call; its blank glyph is returned instead.
  e->rendered = true;
  e->glyph = {};
  // The face index is not negative here: with at least one font loaded, entry() falls back to face
  // 0.
  FT_Face f = static_cast<FT_Face>(faces_[static_cast<std::size_t>(e->face)]);
  if (FT_Load_Glyph(f, e->glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return &e->glyph;
  if (f->glyph->outline.n_points == 0) return &e->glyph;  // a space
  // Fallback fonts of regular weight are thickened to sit beside the bold Latin font.
  if (!(f->style_flags & FT_STYLE_FLAG_BOLD)) FT_Outline_EmboldenXY(&f->glyph->outline, 150, 100);
  // Rasterise with antialiasing, then turn the coverage into a distance field with an exact
  // Euclidean distance transform (FreeType's own distance renderers take milliseconds per CJK glyph).
  if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return &e->glyph;
  const FT_Bitmap& bm = f->glyph->bitmap;
  const int bw = static_cast<int>(bm.width), bh = static_cast<int>(bm.rows);
  // The pitch test also turns away bitmaps stored bottom up, whose pitch is negative.
  if (bw <= 0 || bh <= 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.pitch < bw || !bm.buffer) return &e->glyph;
  const int w = bw + 2 * kSpread, h = bh + 2 * kSpread;
  std::vector<std::uint8_t> field = distanceField(bm.buffer, bw, bh, bm.pitch, kSpread);
  int x = 0, y = 0;
  if (!place(w, h, x, y)) {
    Log::info("Interface text: glyph atlas full, starting it afresh");
    clearAtlas();
    // This finds the existing entry and loads no glyph, so the face still holds this glyph's
    // offsets for the lines below. The flag must be set again because clearAtlas() has just
    // cleared it.
    e = &entry(code);
    e->rendered = true;
    if (!place(w, h, x, y)) return &e->glyph;
  }
  // The atlas is stored bottom row first (GL's order); the field rows go top down.
  for (int row = 0; row < h; ++row) {
    const std::uint8_t* src = &field[static_cast<std::size_t>(row * w)];
    // With y = 100 and h = 40, field row 0 lands on atlas row 139 and row 39 on row 100.
    std::uint8_t* dst = &atlas_->pixels[static_cast<std::size_t>((y + (h - 1 - row)) * kAtlasSize + x)];
    std::memcpy(dst, src, static_cast<std::size_t>(w));
  }
  atlas_->markRowsDirty(y, y + h);
  e->glyph.hasBitmap = true;
  e->glyph.x = x;
  e->glyph.y = y;
  e->glyph.width = w;
  e->glyph.height = h;
  // The field is kSpread wider on each side than the bitmap, so its corner moves out by as much.
  e->glyph.left = static_cast<float>(f->glyph->bitmap_left - kSpread);
  e->glyph.top = static_cast<float>(f->glyph->bitmap_top + kSpread);
  return &e->glyph;
}

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  decodeUtf8(s, out);
  return out;
}

void decodeUtf8(std::string_view s, std::u32string& out) {
  out.clear();
  // Each step consumes at least one byte and adds one character, so the byte count is an upper
  // bound.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The leading bits give the length. A continuation byte with no lead gets 0 and counts as an
    // error.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
      out.push_back(U'\uFFFD');
      // Errors skip a single byte, so decoding picks up again at the next valid lead: E2 82 41
      // gives two replacement characters and then A.
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) { ok = false; break; }
      // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      c = (c << 6) | (b & 0x3F);
    }
    // Reject overlong forms, surrogates and values beyond Unicode.
    static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || c < minimum[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(len);
  }
}

std::string encodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The first byte carries the length mark and the top bits, the others six bits each: 0xE9
    // becomes C3 A9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

bool isWideCharacter(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x3FFFF);
}

}  // namespace roadvex::platform
