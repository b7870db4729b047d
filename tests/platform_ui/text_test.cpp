/*
 * Checks how text is decoded, measured, wrapped and turned into glyph quads, first through free
 * functions such as layoutText and then through a TextLabel on a canvas. A wrap width of 0 turns
 * wrapping off, while newlines still break. Many expected widths come from a second layout call
 * instead of a constant, so they hold for whichever font is installed. FontLibrary is one shared
 * instance whose files can be swapped, so a test that replaces them has to put the defaults back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/text_label.hpp"
#include "ui_fixture.hpp"

using namespace roadvex::platform;
using roadvex::platform::testing_ui::UiTest;

namespace {

TEST(TextMeasure, FourScriptsMeasureWithRealGlyphsHeadless) {
  FontLibrary& font = FontLibrary::instance();
  // Stops the test at once: without fonts the library falls back to approximate metrics, and the
  // width checks below would say nothing about real glyphs.
  ASSERT_TRUE(font.hasFonts()) << "the Debian font packages are part of the setup";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {{"Latin", "Level Completed"}, {"Cyrillic", "Уровень пройден"},
                        {"CJK", "关卡完成"},           {"Hangul", "레벨 완료"}};
  for (const Case& c : cases) {
    const TextLayout t = layoutText(c.text, 40, 0, false);
    // Two ems is a loose lower bound. Four wide characters at about an em each come to roughly 160
    // at size 40, so this catches collapsed widths without pinning one font's metrics.
    EXPECT_GT(t.width, 40 * 2) << c.what;
    EXPECT_EQ(t.lineWidths.size(), 1u) << c.what;
    for (char32_t code : decodeUtf8(c.text)) {
      if (code == U' ') continue;
      EXPECT_TRUE(font.covers(code)) << c.what << " U+" << std::hex << static_cast<unsigned>(code);
    }
  }
  // Kerned pairs sit closer than their advances; wide characters are about an em each; widths grow
  // with the size.
  EXPECT_LT(layoutText("AV", 40, 0, false).width, font.advance(U'A', 40) + font.advance(U'V', 40) - 1);
  // Two characters at size 40 make 80; the tolerance of 8 leaves each about a tenth of an em for
  // the font's own advances.
  EXPECT_NEAR(layoutText("关卡", 40, 0, false).width, 80, 8);
  // Such a tight tolerance needs advances that scale linearly with the size; rounding each one to
  // whole pixels could break it.
  EXPECT_NEAR(layoutText("Level", 80, 0, false).width, 2 * layoutText("Level", 40, 0, false).width, 1e-3);
}

TEST(TextMeasure, WrapsAtSpacesAndBetweenWideCharacters) {
  const float w = layoutText("Tap to start", 40, 0, false).width;
  // At 70% of its full width the text no longer fits on one line, but "Tap to" does, so the break
  // falls before "start".
  TextLayout t = layoutText("Tap to start", 40, w * 0.7f, false);
  ASSERT_EQ(t.lineWidths.size(), 2u);
  EXPECT_NEAR(t.lineWidths[0], layoutText("Tap to", 40, 0, false).width, 1e-3) << "the space at the break is not counted";
  EXPECT_NEAR(t.height, 2 * FontLibrary::instance().lineHeight(40), 1e-3);
  // There is no space to break at here. Six characters of about 40 need 240, and 130 has room for
  // three, which gives two lines.
  t = layoutText("撞击敌人的车", 40, 130, false);
  EXPECT_EQ(t.lineWidths.size(), 2u);
  for (float lw : t.lineWidths) EXPECT_LE(lw, 130);
  // A word longer than the line stays whole on its own line rather than vanishing.
  t = layoutText("Supercalifragilistic", 40, 50, false);
  EXPECT_EQ(t.glyphs.size(), 20u);
  t = layoutText("one\ntwo", 40, 0, false);
  // The newline splits the text even though the width of 0 leaves wrapping off.
  EXPECT_EQ(t.lineWidths.size(), 2u);
}

TEST(TextMeasure, RichTagsGiveInlineSpritesAndColoursAndLeaveOtherTextAlone) {
  const TextLayout t = layoutText("<sprite name=\"coin\"> <color=#FF0000>1,000</color>", 40, 0, true);
  // Tags produce no glyphs of their own: one sprite, one space and the five characters of "1,000"
  // make 7.
  ASSERT_EQ(t.glyphs.size(), 7u);
  EXPECT_EQ(t.glyphs[0].sprite, "coin");
  EXPECT_GT(t.glyphs[0].advance, 30);
  // Index 2 is the "1", the first character inside the colour tag; index 1 is the space before it.
  EXPECT_TRUE(t.glyphs[2].colored);
  EXPECT_EQ(t.glyphs[2].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(layoutText("<sprite=coin>", 40, 0, true).glyphs.at(0).sprite, "coin");
  // Unknown or broken tags, and tags with rich text off, are plain characters.
  EXPECT_EQ(layoutText("<b>x", 40, 0, true).glyphs.size(), 4u);
  // GG is not hexadecimal, so the 15 characters of the tag stay as text and the x makes 16.
  EXPECT_EQ(layoutText("<color=#GG0000>x", 40, 0, true).glyphs.size(), 16u);
  EXPECT_EQ(layoutText("a < b", 40, 0, true).glyphs.size(), 5u);
  EXPECT_EQ(layoutText("<sprite=coin>", 40, 0, false).glyphs.size(), 13u);
}

TEST(TextMeasure, DistanceFieldCrossesTheMiddleOnTheOutline) {
  // A 16x16 covered square padded by 4: the field is 24x24, inside high, far outside zero.
  std::vector<unsigned char> coverage(16 * 16, 255);
  const std::vector<std::uint8_t> f = distanceField(coverage.data(), 16, 16, 16, 4);
  ASSERT_EQ(f.size(), 24u * 24u);
  auto at = [&](int x, int y) { return static_cast<int>(f[static_cast<std::size_t>(y * 24 + x)]); };
  EXPECT_EQ(at(12, 12), 255);
  EXPECT_EQ(at(0, 0), 0);
  // With 4 pixels of padding the square begins at column 4, so column 3 is the last one outside
  // it. Row 12 runs through the middle, where the left edge is the nearest.
  EXPECT_LT(at(3, 12), 128);
  EXPECT_GT(at(4, 12), 128);
  // One pixel centre is half a pixel outside and the other half a pixel inside, so their values
  // differ from 128 by the same amount and add up to 256. The 1 allows for rounding.
  EXPECT_NEAR(at(3, 12) + at(4, 12), 256, 1) << "the outline lies half way between the two pixels";
  EXPECT_GT(at(5, 12), at(4, 12)) << "rises steadily inwards";
  // Partial coverage moves the outline by a fraction of a pixel.
  coverage.assign(16 * 16, 0);
  // Columns 0 to 7 are full, column 8 holds 64 of 255 and the rest stay empty.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) coverage[static_cast<std::size_t>(y * 16 + x)] = 255;
    coverage[static_cast<std::size_t>(y * 16 + 8)] = 64;
  }
  const std::vector<std::uint8_t> g = distanceField(coverage.data(), 16, 16, 16, 4);
  // Field column 12 is source column 8 after the 4 pixels of padding, so this reads the partly
  // covered pixel itself.
  EXPECT_LT(g[static_cast<std::size_t>(12 * 24 + 12)], 128) << "a quarter-covered pixel is outside the outline";
  // The outline runs near 8.25 and this pixel's centre is at 8.5, so the value stays only a little
  // under 128.
  EXPECT_GT(g[static_cast<std::size_t>(12 * 24 + 12)], 96);
}

TEST(TextMeasure, MalformedUtf8BecomesReplacementCharacters) {
  // In order: a lead byte without its continuation, a three-byte sequence cut short, a valid
  // U+1F600, an overlong form of the slash and an encoded surrogate.
  const std::string bad = std::string("a\xC3") + "\xE2\x82" + "\xF0\x9F\x98\x80" + "\xC0\xAF" + "\xED\xA0\x80";
  const std::u32string d = decodeUtf8(bad);
  // Only a lower bound, because the test does not fix how many replacement characters one broken
  // sequence yields.
  ASSERT_GE(d.size(), 4u);
  EXPECT_EQ(d[0], U'a');
  EXPECT_EQ(d[1], U'\uFFFD');
  // The valid character straight after a truncated sequence must survive, so the decoder may not
  // swallow its lead byte.
  EXPECT_NE(d.find(U'\U0001F600'), std::u32string::npos);
  for (char32_t c : d) EXPECT_TRUE(c == U'a' || c == U'\uFFFD' || c == U'\U0001F600');
  // These four take one, two, three and four bytes in UTF-8, so each encoded length makes the
  // round trip.
  for (char32_t c : {U'A', U'Ж', U'한', U'\U0001F600'}) EXPECT_EQ(decodeUtf8(encodeUtf8(c)), std::u32string(1, c));
}

TEST(TextMeasure, MissingFontsFallBackToApproximateMetricsWithALogLine) {
  std::string logged;
  // The listener has to be in place before the fonts are swapped, or the messages are missed. It
  // holds a reference to a local string, so it must be removed before the test returns.
  const int id = Log::addListener([&](LogLevel, const std::string& m) { logged += m; });
  Log::setEchoToStderr(false);
  FontLibrary::useFontFiles({"/nonexistent/font.ttf"});
  EXPECT_FALSE(FontLibrary::instance().hasFonts());
  EXPECT_NE(logged.find("/nonexistent/font.ttf"), std::string::npos);
  EXPECT_NE(logged.find("approximate"), std::string::npos);
  EXPECT_GT(layoutText("Hello 你好", 40, 0, false).width, 40 * 4);
  EXPECT_EQ(FontLibrary::instance().atlasGlyph(U'H'), nullptr);
  // Later tests share this library and would measure with approximate metrics without this. The
  // checks above are EXPECTs, which do not leave the test on failure, so the clean-up is still
  // reached.
  FontLibrary::useFontFiles(FontLibrary::defaultFontFiles());
  Log::setEchoToStderr(true);
  Log::removeListener(id);
  EXPECT_TRUE(FontLibrary::instance().hasFonts());
}

TEST_F(UiTest, AutoSizePicksTheLargestSizeThatFits) {
  Canvas* cv = canvas();
  TextLabel* label = Ui::createLabel("label", cv->transform(), "UPGRADE SPEED", 40);
  label->rectTransform()->setSizeDelta({300, 80});
  label->autoSize = true;
  label->wrap = false;
  label->minSize = 10;
  label->maxSize = 100;
  const float size = label->resolvedFontSize();
  EXPECT_LE(layoutText(label->text, size, 0, true).width, 300);
  // Together with the line above this brackets the answer: the chosen size fits, and one unit more
  // does not.
  EXPECT_GT(layoutText(label->text, size + 1, 0, true).width, 300);
  label->text = "OK";
  const float tall = label->resolvedFontSize();  // short text: bounded by the height of one line
  EXPECT_LT(tall, 100);
  EXPECT_LE(FontLibrary::instance().lineHeight(tall), 80);
  EXPECT_GT(FontLibrary::instance().lineHeight(tall + 1), 80);
  label->rectTransform()->setSizeDelta({300, 200});
  // A box 200 high would allow a larger line, so maxSize is what stops the growth.
  EXPECT_EQ(label->resolvedFontSize(), 100) << "and by the maximum";
  label->rectTransform()->setSizeDelta({300, 40});
  EXPECT_LT(label->resolvedFontSize(), 40);
  label->text = "A very long sentence that cannot possibly fit into this label at all";
  EXPECT_EQ(label->resolvedFontSize(), 10) << "never below the minimum";
}

// The layout a label draws is kept between frames; each input it depends on must make it anew.
TEST_F(UiTest, ALabelsKeptLayoutFollowsEveryInputOfIt) {
  Canvas* cv = canvas();
  TextLabel* label = Ui::createLabel("label", cv->transform(), "Tap to start", 40);
  label->rectTransform()->setSizeDelta({400, 120});
  Ui::updateLayout(engine());
  UiMesh mesh;
  label->populate(mesh, 1);
  const std::uint64_t made = label->layoutCount();
  label->populate(mesh, 1);
  // Colour and alignment matter only when the quads are placed, so changing them must not cost a
  // new layout.
  label->color = Color::hex(0xFF0000);
  label->alignment = TextAnchor::UpperLeft;
  label->populate(mesh, 1);
  EXPECT_EQ(label->layoutCount(), made) << "nothing the layout depends on changed";

  struct Change {
    const char* what;
    void (*apply)(TextLabel&);
  };
  // The changes add up, so their order matters. The shorter rectangle comes once auto size is on,
  // and rich text is switched off while the text holds a tag. The last entry names the default
  // files again: reloading alone must be enough.
  const Change changes[] = {
      {"text", [](TextLabel& l) { l.text = "Tap to start again"; }},
      {"text of the same length", [](TextLabel& l) { l.text = "Tap to stArt again"; }},
      {"font size", [](TextLabel& l) { l.fontSize = 64; }},
      {"narrower rectangle (wrapping)", [](TextLabel& l) { l.rectTransform()->setSizeDelta({150, 120}); }},
      {"no wrapping", [](TextLabel& l) { l.wrap = false; }},
      {"auto size", [](TextLabel& l) { l.autoSize = true; }},
      {"shorter rectangle (auto size)", [](TextLabel& l) { l.rectTransform()->setSizeDelta({150, 40}); }},
      {"maximum size", [](TextLabel& l) { l.maxSize = 20; }},
      {"rich text", [](TextLabel& l) { l.text = "<color=#FF0000>red</color>"; }},
      {"rich text off", [](TextLabel& l) { l.richText = false; }},
      {"font files", [](TextLabel&) { FontLibrary::useFontFiles(FontLibrary::defaultFontFiles()); }},
  };
  for (const Change& c : changes) {
    c.apply(*label);
    Ui::updateLayout(engine());
    // Read after updateLayout, so the one extra layout expected below is the one populate makes.
    const std::uint64_t before = label->layoutCount();
    label->populate(mesh, 1);
    EXPECT_EQ(label->layoutCount(), before + 1) << c.what;
    const float width = label->wrap ? label->rectTransform()->rect().width : 0;
    // A layout made from scratch with the label's current inputs is the reference; a count that
    // rises is not enough if the kept layout was built from old values.
    const TextLayout fresh = layoutText(label->text, label->resolvedFontSize(), width, label->richText);
    const TextLayout& kept = label->layout();
    // An ASSERT, because the loop below indexes both glyph lists by the same position.
    ASSERT_EQ(kept.glyphs.size(), fresh.glyphs.size()) << c.what;
    for (std::size_t i = 0; i < kept.glyphs.size(); ++i) {
      EXPECT_EQ(kept.glyphs[i].code, fresh.glyphs[i].code) << c.what;
      EXPECT_EQ(kept.glyphs[i].pen, fresh.glyphs[i].pen) << c.what;
    }
    EXPECT_EQ(kept.lineStarts, fresh.lineStarts) << c.what;
    EXPECT_EQ(kept.fontSize, fresh.fontSize) << c.what;
  }
}

TEST_F(UiTest, LabelsDrawGlyphQuadsAlignedInTheirRectangle) {
  Canvas* cv = canvas();
  TextLabel* label = Ui::createLabel("label", cv->transform(), "Hi 你", 40);
  label->rectTransform()->setSizeDelta({600, 100});
  Ui::updateLayout(engine());
  UiMesh mesh;
  label->alignment = TextAnchor::MiddleLeft;
  label->populate(mesh, 1);
  ASSERT_EQ(mesh.vertices.size(), 12u) << "three visible glyphs, no quad for the space";
  const float leftX = mesh.vertices[0].position.x;
  mesh.clear();
  label->alignment = TextAnchor::MiddleRight;
  label->populate(mesh, 1);
  // Four characters at size 40 are far narrower than the 600 wide rectangle, so the text moves by
  // several hundred units and 100 is a loose bound.
  EXPECT_GT(mesh.vertices[0].position.x, leftX + 100);
  EXPECT_EQ(mesh.commands.front().shade, UiShade::DistanceText);
  mesh.clear();
  label->shadow = true;
  label->caretIndex = 1;
  label->populate(mesh, 1);
  // Three glyphs make 12 vertices for the shadow and 12 for the text, and the caret adds a quad of
  // 4.
  EXPECT_EQ(mesh.vertices.size(), 28u) << "shadow pass, text pass and the caret";
}

}  // namespace
