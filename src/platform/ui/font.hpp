#pragma once
// The interface font: DejaVu Sans Bold for Latin, Greek and Cyrillic, Droid Sans Fallback for CJK
// and a Nanum font for Hangul (Debian's Droid fallback lacks most Hangul syllables), loaded through
// FreeType. Each character comes from the first font that has it; Hangul prefers a font that covers
// the whole syllable block, so one word never mixes two fonts. Metrics work without a GL context (layout and auto-size
// in headless runs); glyphs are rendered as distance fields into one atlas texture on demand, at a
// single base size, so text scales and takes outlines cleanly. Without the font files, metrics are
// approximated and a log line says so.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/ui_mesh.hpp"

namespace roadvex::platform {

struct AtlasGlyph {
  bool hasBitmap = false;
  int x = 0, y = 0, width = 0, height = 0;  // atlas pixels
  float left = 0, top = 0;                   // bitmap corner relative to the pen, base-size pixels
};

class FontLibrary {
 public:
  static constexpr float kBaseSize = 48;  // pixels per em of the atlas glyphs
  static constexpr int kSpread = 8;       // distance field reach in base pixels
  static constexpr int kAtlasSize = 2048;

  static FontLibrary& instance();
  // Replaces the font files (tests); an empty list means "no fonts".
  static void useFontFiles(const std::vector<std::string>& paths);
  static const std::vector<std::string>& defaultFontFiles();

  bool hasFonts() const { return !faces_.empty(); }
  // Changes whenever the font files are replaced (text laid out before is stale then).
  std::uint64_t generation() const { return generation_; }
  // In units of the requested font size.
  float advance(char32_t code, float fontSize);
  // Pair adjustment between two neighbours from the same font (0 when there is none).
  float kerning(char32_t left, char32_t right, float fontSize);
  float ascender(float fontSize) const { return ascender_ * fontSize; }
  float descender(float fontSize) const { return descender_ * fontSize; }  // below the baseline, negative
  float lineHeight(float fontSize) const { return lineHeight_ * fontSize; }
  // Whether a font covers the character (false means the missing-glyph box is shown).
  bool covers(char32_t code);

  // The glyph's place in the atlas, rendering it first if needed; nullptr without fonts.
  const AtlasGlyph* atlasGlyph(char32_t code);
  const std::shared_ptr<UiTexture>& atlas() const { return atlas_; }

  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

 private:
  FontLibrary();
  void load(const std::vector<std::string>& paths);
  void unload();
  struct Entry {
    int face = -1;
    unsigned glyphIndex = 0;
    float advance = 0;  // per em
    bool rendered = false;
    AtlasGlyph glyph;
  };
  Entry& entry(char32_t code);
  bool place(int w, int h, int& x, int& y);
  void clearAtlas();

  void* library_ = nullptr;      // FT_Library
  std::vector<void*> faces_;     // FT_Face
  std::vector<bool> fullHangul_;  // per face: covers the Hangul syllables
  float ascender_ = 0.76f, descender_ = -0.24f, lineHeight_ = 1.17f;
  std::unordered_map<char32_t, Entry> entries_;
  std::shared_ptr<UiTexture> atlas_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  std::uint64_t generation_ = 0;
};

// A coverage bitmap (rows top down, `pitch` bytes apart) to a distance field `spread` pixels wider on
// each side, rows top down: 128 on the outline, above inside, saturating `spread` pixels away.
std::vector<std::uint8_t> distanceField(const unsigned char* coverage, int width, int height, int pitch, int spread);

// UTF-8 to code points; malformed bytes become U+FFFD, never read past the end.
std::u32string decodeUtf8(std::string_view text);
// The same into a caller's buffer (replaced; its capacity is kept).
void decodeUtf8(std::string_view text, std::u32string& out);
std::string encodeUtf8(char32_t code);
// Wide characters (CJK, Hangul, kana, full-width forms) may break a line anywhere.
bool isWideCharacter(char32_t code);

}  // namespace roadvex::platform
