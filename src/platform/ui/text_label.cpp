/*
 * Turns a UTF-8 string into positioned glyphs and then into textured quads. parse() reduces the
 * text to items, each a character or an inline sprite, layoutText() measures them, splits them
 * into lines and sets pens relative to the block's upper-left corner, and populate() aligns the
 * block in the rectangle and emits shadow, text and caret. TextLabel caches its layout under a key
 * of its inputs. The working buffers are per thread and are overwritten by the next layout on that
 * thread, so nothing may hold on to their contents across such a call.
 */
#include "platform/ui/text_label.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "platform/ui/font.hpp"
#include "platform/ui/sprites.hpp"

namespace roadvex::platform {

namespace {

struct Item {
  char32_t code = 0;
  std::string sprite;
  Color color;
  bool colored = false;
};

// Accepts only '#' with six or eight hex digits and leaves out untouched on failure, so the caller
// can show a malformed tag as plain text. Alpha stays 255 when only six digits are given.
bool parseHexColor(std::u32string_view s, Color& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != U'#') return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char32_t c = s[i];
    int d = c >= U'0' && c <= U'9' ? static_cast<int>(c - U'0') : c >= U'a' && c <= U'f' ? static_cast<int>(c - U'a' + 10)
          : c >= U'A' && c <= U'F' ? static_cast<int>(c - U'A' + 10) : -1;
    if (d < 0) return false;
    const std::size_t channel = (i - 1) / 2;
    // Odd positions hold the high digit and even ones the low digit: in "#80FF00", '8' at i = 1
    // sets channel 0 to 128 and '0' at i = 2 adds 0.
    v[channel] = (i % 2 == 1) ? static_cast<unsigned>(d) * 16 : v[channel] + static_cast<unsigned>(d);
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

// A sprite tag's name with its quotes left out.
std::string spriteName(std::u32string_view s) {
  std::string out;
  for (char32_t c : s)
    if (c != U'"' && c != U'\'') out += encodeUtf8(c);
  return out;
}

bool startsWith(std::u32string_view s, std::u32string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Scratch buffers of the layouts (reused: steady frames lay text out without allocating).
struct LayoutScratch {
  std::u32string decoded;
  std::vector<Item> items;
  std::vector<Color> colours;
  std::vector<float> advances;
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  TextLayout fit;  // autoSize's trial layouts and the preferred sizes
};

LayoutScratch& scratch() {
  thread_local LayoutScratch s;
  return s;
}

// Flattens the text into items, with a stack of colours for nested tags: each character takes the
// innermost open colour. A tag that is not understood, or a '<' with no '>' after it, falls
// through and is kept character by character.
void parse(const std::string& text, bool rich, LayoutScratch& scratch) {
  decodeUtf8(text, scratch.decoded);
  const std::u32string_view s = scratch.decoded;
  std::vector<Item>& items = scratch.items;
  std::vector<Color>& colours = scratch.colours;
  items.clear();
  colours.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (rich && s[i] == U'<') {
      const std::size_t close = s.find(U'>', i);
      if (close != std::u32string::npos) {
        const std::u32string_view tag = s.substr(i + 1, close - i - 1);
        bool handled = false;
        if (startsWith(tag, U"sprite")) {
          std::u32string_view rest = tag.substr(6);
          while (!rest.empty() && rest.front() == U' ') rest.remove_prefix(1);
          if (startsWith(rest, U"name")) rest.remove_prefix(4);
          if (!rest.empty() && rest.front() == U'=') {
            rest.remove_prefix(1);
            // An empty name leaves the tag unhandled, so it appears as written.
            if (std::string name = spriteName(rest); !name.empty()) {
              Item it;
              it.sprite = std::move(name);
              items.push_back(std::move(it));
              handled = true;
            }
          }
        } else if (startsWith(tag, U"color=")) {
          Color c;
          if (parseHexColor(tag.substr(6), c)) {
            colours.push_back(c);
            handled = true;
          }
        } else if (tag == U"/color") {
          // A closing tag with no open colour is still swallowed, and the stack is left alone.
          if (!colours.empty()) colours.pop_back();
          handled = true;
        }
        if (handled) {
          i = close;
          continue;
        }
      }
    }
    Item it;
    it.code = s[i];
    if (!colours.empty()) {
      it.color = colours.back();
      it.colored = true;
    }
    items.push_back(it);
  }
}

bool isSpace(const Item& it) { return it.sprite.empty() && (it.code == U' ' || it.code == U'\t'); }
bool isWide(const Item& it) { return it.sprite.empty() && isWideCharacter(it.code); }

}  // namespace

TextLayout layoutText(const std::string& text, float fontSize, float maxWidth, bool richText) {
  TextLayout out;
  layoutText(text, fontSize, maxWidth, richText, out);
  return out;
}

void layoutText(const std::string& text, float fontSize, float maxWidth, bool richText, TextLayout& out) {
  FontLibrary& font = FontLibrary::instance();
  LayoutScratch& work = scratch();
  parse(text, richText, work);
  const std::vector<Item>& items = work.items;
  std::vector<float>& adv = work.advances;
  adv.assign(items.size(), 0.0f);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // A sprite advances slightly more than one font size, and a newline takes no width; it stays
    // in the list only to split lines below.
    adv[i] = !items[i].sprite.empty() ? fontSize * 1.05f : items[i].code == U'\n' ? 0 : font.advance(items[i].code, fontSize);
    // Kerning belongs to the pair, so it goes on the left glyph's advance.
    if (i > 0 && items[i].sprite.empty() && items[i - 1].sprite.empty())
      adv[i - 1] += font.kerning(items[i - 1].code, items[i].code, fontSize);
  }

  // Split into lines: [start, end).
  std::vector<std::pair<std::size_t, std::size_t>>& lines = work.lines;
  lines.clear();
  std::size_t lineStart = 0, lastBreak = 0;
  float width = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].sprite.empty() && items[i].code == U'\n') {
      lines.emplace_back(lineStart, i);
      lineStart = i + 1;
      lastBreak = lineStart;
      width = 0;
      continue;
    }
    // A line may break before or after a space and on either side of a wide character, but not
    // before the line's first item.
    const bool breakBefore = i > lineStart && (isSpace(items[i]) || isWide(items[i]) || isWide(items[i - 1]) ||
                                               isSpace(items[i - 1]));
    if (breakBefore) lastBreak = i;
    // A space never starts a new line, so trailing spaces may run past maxWidth. Requiring i >
    // lineStart gives every line at least one item, even when a single glyph is wider than the
    // limit.
    if (maxWidth > 0 && width + adv[i] > maxWidth && i > lineStart && !isSpace(items[i])) {
      // Without a break point on this line, the word itself is cut before item i. With advances of
      // 10 and maxWidth 45, "ab cdef" overflows at 'd' (i = 4); lastBreak is 3, so the line ends
      // after the space and 'c' moves down with 'd'.
      const std::size_t end = lastBreak > lineStart ? lastBreak : i;
      lines.emplace_back(lineStart, end);
      lineStart = end;
      while (lineStart < i && isSpace(items[lineStart])) ++lineStart;
      lastBreak = lineStart;
      width = 0;
      // Items between the break and i now belong to the new line, so their widths are counted
      // again; in the example above that is 10 for 'c'.
      for (std::size_t k = lineStart; k < i; ++k) width += adv[k];
    }
    width += adv[i];
  }
  // The last line is added even when empty, so empty text still has one line and a height of one
  // lineHeight.
  lines.emplace_back(lineStart, items.size());

  out.glyphs.clear();
  out.lineWidths.clear();
  out.lineStarts.clear();
  out.width = 0;
  out.fontSize = fontSize;
  const float lineHeight = font.lineHeight(fontSize);
  const float ascender = font.ascender(fontSize);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    auto [start, end] = lines[l];
    float x = 0, visible = 0;
    const float baseline = -(ascender + static_cast<float>(l) * lineHeight);
    out.lineStarts.push_back(out.glyphs.size());
    for (std::size_t i = start; i < end; ++i) {
      if (items[i].sprite.empty() && items[i].code == U'\n') continue;
      TextLayoutGlyph g;
      g.code = items[i].code;
      g.sprite = items[i].sprite;
      g.pen = {x, baseline};
      g.advance = adv[i];
      g.color = items[i].color;
      g.colored = items[i].colored;
      out.glyphs.push_back(g);
      x += adv[i];
      // Trailing spaces keep their glyphs and advances but are left out of the line's width, so
      // they do not shift centred or right-aligned text.
      if (!isSpace(items[i])) visible = x;
    }
    out.lineWidths.push_back(visible);
    out.width = std::max(out.width, visible);
  }
  out.height = lineHeight * static_cast<float>(lines.size());
}

float TextLabel::resolvedFontSize() const {
  if (!autoSize) return fontSize;
  UiRect* rt = rectTransform();
  if (!rt) return fontSize;
  const Rect r = rt->rect();
  const float lo = std::min(minSize, maxSize), hi = std::max(minSize, maxSize);
  // The largest whole size that fits, found by bisection (fit is monotonic in the size).
  int a = static_cast<int>(std::ceil(lo)), b = static_cast<int>(std::floor(hi));
  // No whole size lies in the range, as with 18.2 to 18.8, where a is 19 and b is 18; the lower
  // bound is used without a fit test.
  if (b < a) return lo;
  auto fits = [&](int s) {
    TextLayout& t = scratch().fit;
    layoutText(text, static_cast<float>(s), wrap ? r.width : 0, richText, t);
    return t.width <= r.width + 0.01f && t.height * lineSpacing <= r.height + 0.01f;
  };
  // The smallest size is returned even though the text overflows at it. Passing this test also
  // sets up the search's invariant: a always fits.
  if (!fits(a)) return static_cast<float>(a);
  while (a < b) {
    // Rounded up so that the range shrinks each time: with a = 18 and b = 19, m is 19, while
    // rounding down would give 18 and loop forever once it fits.
    const int m = (a + b + 1) / 2;
    if (fits(m)) a = m;
    else b = m - 1;
  }
  return static_cast<float>(a);
}

float TextLabel::preferredWidth() const {
  layoutText(text, fontSize, 0, richText, scratch().fit);
  return scratch().fit.width;
}

float TextLabel::preferredHeight() const {
  layoutText(text, fontSize, 0, richText, scratch().fit);
  return scratch().fit.height;
}

TextLayout TextLabel::currentLayout() const { return layout(); }

const TextLayout& TextLabel::layout() const {
  UiRect* rt = rectTransform();
  // Everything besides the text that affects the result must be in this key, or a stale layout is
  // drawn. lineSpacing belongs here because it changes which automatic size fits.
  const LayoutKey key{fontSize, minSize,  maxSize, lineSpacing, rt ? rt->rect().size() : Vec2{},
                      FontLibrary::instance().generation(), autoSize, wrap, richText, rt != nullptr};
  if (!layoutValid_ || key != layoutKey_ || text != layoutText_) {
    layoutText(text, resolvedFontSize(), rt && wrap ? key.box.x : 0, richText, layout_);
    layoutKey_ = key;
    layoutText_ = text;  // assigned, so the buffer is kept for the next text
    layoutValid_ = true;
    ++layoutCount_;
  }
  return layout_;
}

void TextLabel::populate(UiMesh& mesh, float alpha) {
  UiRect* rt = rectTransform();
  if (!rt) return;
  const Color base = finalColor(alpha);
  // Fully transparent text can be skipped, but not while a caret is wanted, since that has its own
  // colour.
  if (base.a <= 0 && caretIndex < 0) return;
  const Rect r = rt->rect();
  const TextLayout& layout = this->layout();
  const float size = layout.fontSize;
  FontLibrary& font = FontLibrary::instance();
  // The anchors run row by row, three to a row: MiddleRight is 5, so 5 % 3 = 2 gives hx = 1
  // (right) and 5 / 3 = 1 gives vy = 0.5 (middle).
  const int a = static_cast<int>(alignment);
  const float hx = (a % 3) * 0.5f, vy = (a / 3) * 0.5f;
  const float blockTop = r.y + r.height - (r.height - layout.height * lineSpacing) * vy;
  const float lineHeight = font.lineHeight(size);

  auto originOf = [&](std::size_t glyphIndex) {
    std::size_t line = 0;
    while (line + 1 < layout.lineStarts.size() && layout.lineStarts[line + 1] <= glyphIndex) ++line;
    const float x = r.x + (r.width - layout.lineWidths[line]) * hx;
    const float lineShift = (lineSpacing - 1) * lineHeight * static_cast<float>(line);
    return Vec2{x, blockTop - lineShift};
  };

  const float scale = size / FontLibrary::kBaseSize;
  const float unitsPerDistance = 2.0f * FontLibrary::kSpread * scale;  // canvas units across the 0..1 range
  const float edge = bold ? 0.44f : 0.5f;
  // The width is converted from canvas units to the atlas's distance range and capped just below
  // the edge value, at 0.46 normally and 0.40 for bold.
  const float outline = std::min(outlineWidth / unitsPerDistance, edge - 0.04f);

  auto glyphPass = [&](Vec2 offset, const Color* overrideColour, float outlineBand) {
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
      const TextLayoutGlyph& g = layout.glyphs[i];
      const Vec2 pen = originOf(i) + g.pen + offset;
      if (!g.sprite.empty()) {
        auto sprite = SpriteLibrary::get(g.sprite);
        if (!sprite) continue;
        // Sprites keep their own colours and take only the label's opacity; in the shadow pass
        // they are tinted with the shadow colour instead.
        Color c = overrideColour ? *overrideColour : Color{1, 1, 1, base.a};
        const float h = size * 0.95f;
        const float y0 = pen.y + font.descender(size) * 0.55f;
        const Vec2 p[4] = {toScreen({pen.x + size * 0.05f, y0}), toScreen({pen.x + size * 0.05f, y0 + h}),
                           toScreen({pen.x + size * 0.05f + h, y0 + h}), toScreen({pen.x + size * 0.05f + h, y0})};
        const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        mesh.use(sprite->texture);
        mesh.quad(p, uv, c);
        continue;
      }
      const AtlasGlyph* ag = font.atlasGlyph(g.code);
      // A glyph without a bitmap needs no quad, and the gap it leaves is already in the following
      // pens.
      if (!ag || !ag->hasBitmap) continue;
      // A tag's alpha multiplies the label's: 0.5 in the tag on a label at 0.5 draws at 0.25.
      Color c = overrideColour ? *overrideColour : (g.colored ? Color{g.color.r, g.color.g, g.color.b, g.color.a * base.a} : base);
      const float x0 = pen.x + ag->left * scale, y1 = pen.y + ag->top * scale;
      const float x1 = x0 + ag->width * scale, y0 = y1 - ag->height * scale;
      const float n = static_cast<float>(FontLibrary::kAtlasSize);
      const float u0 = ag->x / n, u1 = (ag->x + ag->width) / n, v0 = ag->y / n, v1 = (ag->y + ag->height) / n;
      const Vec2 p[4] = {toScreen({x0, y0}), toScreen({x0, y1}), toScreen({x1, y1}), toScreen({x1, y0})};
      const Vec2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
      Color oc = outlineColor;
      oc.a *= alpha;
      mesh.use(font.atlas(), UiShade::DistanceText, edge, outlineBand, oc);
      mesh.quad(p, uv, c);
    }
  };

  if (shadow) {
    Color sc = shadowColor;
    sc.a *= alpha * (base.a > 0 ? 1.0f : 0.0f);
    // Emitted before the main pass so that the text's quads follow the shadow's.
    glyphPass(shadowOffset, &sc, std::max(outline, 0.0f));
  }
  glyphPass({0, 0}, nullptr, std::max(outline, 0.0f));

  if (caretIndex >= 0) {
    // The index counts laid-out glyphs, and one past the end is clamped to the position after the
    // last glyph.
    std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(caretIndex), layout.glyphs.size());
    Vec2 pen;
    if (layout.glyphs.empty()) {
      pen = Vec2{r.x + r.width * hx, blockTop - font.ascender(size)};
    } else if (k < layout.glyphs.size()) {
      pen = originOf(k) + layout.glyphs[k].pen;
    } else {
      const auto& g = layout.glyphs.back();
      // Uses the full advance and not the line width, so the caret moves on when a trailing space
      // is typed.
      pen = originOf(layout.glyphs.size() - 1) + g.pen + Vec2{g.advance, 0};
    }
    const float w = std::max(2.0f, size * 0.07f);
    const float y0 = pen.y + font.descender(size), y1 = pen.y + font.ascender(size);
    const Vec2 p[4] = {toScreen({pen.x, y0}), toScreen({pen.x, y1}), toScreen({pen.x + w, y1}), toScreen({pen.x + w, y0})};
    // All four corners sample the same texel position, which gives a flat fill in caretColor.
    const Vec2 uv[4] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    Color cc = caretColor;
    cc.a *= alpha;
    mesh.use(SpriteLibrary::get("white")->texture);
    mesh.quad(p, uv, cc);
  }
}

}  // namespace roadvex::platform
