#pragma once
// A text label: UTF-8 text in the interface font, aligned in its rectangle, wrapped at spaces (and
// anywhere between CJK or Hangul characters), optionally sized to fit between a minimum and a
// maximum, with an outline or a drop shadow for readability.
//
// Rich text: <sprite name="coin"> (or <sprite=coin>) puts a library sprite inline at the size of
// the text; <color=#RRGGBB> or <color=#RRGGBBAA> ... </color> colours a part. Other text in angle
// brackets is shown as written.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/graphic.hpp"

namespace roadvex::platform {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct TextLayoutGlyph {
  char32_t code = 0;
  std::string sprite;  // inline sprite name, when not a character
  Vec2 pen;            // baseline start, relative to the block's upper-left corner
  float advance = 0;
  Color color;
  bool colored = false;  // carries its own colour from a tag
};

struct TextLayout {
  std::vector<TextLayoutGlyph> glyphs;
  std::vector<float> lineWidths;
  std::vector<std::size_t> lineStarts;  // index of each line's first glyph
  float width = 0, height = 0;
  float fontSize = 0;
};

// Lays text out at a font size; maxWidth <= 0 means no wrapping.
TextLayout layoutText(const std::string& text, float fontSize, float maxWidth, bool richText);
// The same into a caller's layout (replaced; its buffers are reused).
void layoutText(const std::string& text, float fontSize, float maxWidth, bool richText, TextLayout& out);

class TextLabel : public Graphic {
 public:
  std::string text;
  float fontSize = 40;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  // The font is bold already; this makes it heavier still.
  bool bold = false;
  bool wrap = true;
  bool richText = true;
  bool autoSize = false;
  float minSize = 18, maxSize = 72;
  float lineSpacing = 1;
  // Outline width in canvas units (0 for none), and a drop shadow.
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 0.85f};
  bool shadow = false;
  Vec2 shadowOffset{3, -4};
  Color shadowColor{0, 0, 0, 0.45f};
  // Text input support: a caret after this many characters (-1: none).
  int caretIndex = -1;
  Color caretColor = Color::white();

  void setText(std::string t) { text = std::move(t); }
  // The size the text is drawn at (autoSize picks it to fit the rectangle).
  float resolvedFontSize() const;
  // Width and height of the text on one line at fontSize (what a layout group asks for).
  float preferredWidth() const;
  float preferredHeight() const;
  TextLayout currentLayout() const;
  // The layout drawn, kept until an input of it changes (text, sizes, rectangle, wrapping, font).
  const TextLayout& layout() const;
  // How many times the layout was made (tests).
  std::uint64_t layoutCount() const { return layoutCount_; }

  void populate(UiMesh& mesh, float alpha) override;

 private:
  struct LayoutKey {
    float fontSize, minSize, maxSize, lineSpacing;
    Vec2 box;
    std::uint64_t fontGeneration;
    bool autoSize, wrap, richText, hasRect;
    bool operator==(const LayoutKey&) const = default;
  };
  mutable LayoutKey layoutKey_{};
  mutable std::string layoutText_;
  mutable TextLayout layout_;
  mutable bool layoutValid_ = false;
  mutable std::uint64_t layoutCount_ = 0;
};

}  // namespace roadvex::platform
