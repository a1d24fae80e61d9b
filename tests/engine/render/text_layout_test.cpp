#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/render/gl/Fonts.h"
#include "engine/render/gl/TextLayout.h"
#include "engine/render/gl/Unicode.h"

namespace tx::gl {
namespace {

TextLayoutResult lay(const std::string& text, float width = 0, int hAlign = 0, float size = 20) {
  TextBox box;
  box.width = width;
  box.height = 100;
  box.hAlign = hAlign;
  return layoutText({{text, Color::white(), size}}, box);
}

// Every line of a wrapped paragraph stays inside the box, and no word is split.
TEST(TextLayout, WrapsAtSpacesInsideTheBox) {
  auto r = lay("The quick brown fox jumps over the lazy dog", 150);
  ASSERT_GE(r.lines.size(), 3u);
  for (const auto& l : r.lines) EXPECT_LE(l.width, 150.01f);
  for (size_t i = 1; i < r.lines.size(); ++i) EXPECT_GT(r.lines[i].baseline, r.lines[i - 1].baseline);
  // Glyphs of one line share its baseline and run left to right.
  float lastX = -1, lastBaseline = r.glyphs[0].y;
  for (const auto& g : r.glyphs) {
    if (g.y != lastBaseline) lastX = -1, lastBaseline = g.y;
    EXPECT_GT(g.x, lastX);
    lastX = g.x;
  }
  // An explicit break starts a new line even when the text fits.
  EXPECT_EQ(lay("A\nB").lines.size(), 2u);
  EXPECT_EQ(lay("A\n\nB").lines.size(), 3u);
}

TEST(TextLayout, AlignsLinesInTheBox) {
  struct Case {
    int hAlign;
    float expectLeft;  // as a fraction of the free space
  } cases[] = {{0, 0.0f}, {1, 0.5f}, {2, 1.0f}};
  for (auto c : cases) {
    auto r = lay("Coin", 300, c.hAlign);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NEAR(r.lines[0].left, (300 - r.lines[0].width) * c.expectLeft, 0.01f) << c.hAlign;
  }
  TextBox box;
  box.width = 300;
  box.height = 200;
  box.vAlign = 1;
  auto mid = layoutText({{"Coin", Color::white(), 20}}, box);
  EXPECT_NEAR(mid.top + mid.contentHeight * 0.5f, 100.0f, 0.5f);
  box.vAlign = 2;
  auto low = layoutText({{"Coin", Color::white(), 20}}, box);
  EXPECT_NEAR(low.top + low.contentHeight, 200.0f, 0.5f);
}

// Chinese has no spaces: lines break between characters, but never before a closing stop.
TEST(TextLayout, BreaksChineseBetweenCharactersButNotBeforeClosingPunctuation) {
  std::string text = "欢迎来到车库。选择一辆车开始比赛。";
  auto r = lay(text, 100);
  ASSERT_GE(r.lines.size(), 2u);
  for (const auto& l : r.lines) EXPECT_LE(l.width, 100.01f);
  auto cps = decodeUtf8(text);
  std::vector<uint32_t> offsets;
  decodeUtf8(text, &offsets);
  // The first glyph of every line after the first is not "。".
  float lastBaseline = -1;
  for (const auto& g : r.glyphs) {
    if (g.y != lastBaseline && lastBaseline >= 0) {
      size_t i = std::find(offsets.begin(), offsets.end(), g.byteOffset) - offsets.begin();
      ASSERT_LT(i, cps.size());
      EXPECT_NE(cps[i], 0x3002u);
    }
    lastBaseline = g.y;
    EXPECT_NE(g.face->family().find("CJK"), std::string::npos);
  }
}

// Arabic reads right to left and its letters join: the first letter sits at the right end and
// takes another shape than it has alone.
TEST(TextLayout, ShapesArabicRightToLeft) {
  std::string word = "هدية";  // "gift"
  auto r = lay(word);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_TRUE(r.lines[0].rightToLeft);
  ASSERT_FALSE(r.glyphs.empty());
  const LaidGlyph* first = nullptr;
  for (const auto& g : r.glyphs)
    if (g.byteOffset == 0) first = &g;
  ASSERT_NE(first, nullptr);
  for (const auto& g : r.glyphs) EXPECT_LE(g.x, first->x);
  EXPECT_NE(first->face->family().find("Arabic"), std::string::npos);
  auto alone = lay("ه");
  ASSERT_EQ(alone.glyphs.size(), 1u);
  EXPECT_NE(alone.glyphs[0].glyph, first->glyph);  // initial form, not the isolated one
}

TEST(TextLayout, OrdersMixedDirectionsByTheBidiRules) {
  // Levels: Latin 0, Arabic 1, digits after Arabic 2 (read left to right inside the Arabic run).
  auto cps = decodeUtf8("ab هد 12");
  uint8_t para = 9;
  auto levels = resolveBidiLevels(cps, para);
  EXPECT_EQ(para, 0);
  EXPECT_EQ(levels, (std::vector<uint8_t>{0, 0, 0, 1, 1, 1, 2, 2}));
  EXPECT_EQ(visualOrder(levels), (std::vector<int>{0, 1, 2, 6, 7, 5, 4, 3}));
  // An Arabic paragraph with a number: the number stays left to right.
  auto ar = decodeUtf8("هد 12");
  levels = resolveBidiLevels(ar, para);
  EXPECT_EQ(para, 1);
  EXPECT_EQ(visualOrder(levels), (std::vector<int>{3, 4, 2, 1, 0}));
  // Prices and times keep their separators inside the number.
  levels = resolveBidiLevels(decodeUtf8("هد 1.50"), para);
  EXPECT_EQ(levels[4], levels[5]);
}

// Every text of every language column draws with real glyphs: no face is missing a character
// (glyph 0 is the empty box a font shows for what it does not have).
TEST(TextLayout, EveryLanguageColumnOfTheTextTablesHasItsGlyphs) {
  for (const char* table : {"LanguageSheetSerializableSet", "DynamicLanguageSheetSerializableSet",
                            "AiCarNameSheetSerializableSet"}) {
    std::ifstream in(std::string(TARVIX_ASSETS_DIR) + "/data/" + table + ".json");
    ASSERT_TRUE(in) << table;
    auto doc = nlohmann::json::parse(in);
    ASSERT_EQ(doc.size(), 1u);
    int checked = 0;
    for (const auto& row : doc.begin().value())
      for (const auto& [column, value] : row.items()) {
        if (!value.is_string()) continue;
        auto r = lay(value.get<std::string>(), 400);
        for (const auto& g : r.glyphs)
          EXPECT_NE(g.glyph, 0u) << table << " column " << column << ": " << value.get<std::string>();
        ++checked;
      }
    EXPECT_GT(checked, 0) << table;
  }
}

TEST(TextLayout, StylesSizesAndBrokenBytes) {
  // A bigger run makes its line taller; bold asks for a bold face.
  auto small = layoutText({{"Aa", Color::white(), 12}}, {});
  auto mixed = layoutText({{"A", Color::white(), 12}, {"a", Color::white(), 36, true}}, {});
  EXPECT_GT(mixed.contentHeight, small.contentHeight * 2);
  ASSERT_EQ(mixed.glyphs.size(), 2u);
  EXPECT_TRUE(mixed.glyphs[1].face->bold() || mixed.glyphs[1].emboldened);
  EXPECT_EQ(mixed.glyphs[1].byteOffset, 1u);
  // Malformed UTF-8 becomes replacement characters, never a crash or a lost line.
  auto broken = lay(std::string("ok\xff\xfe!"));
  EXPECT_EQ(broken.lines.size(), 1u);
  EXPECT_EQ(decodeUtf8("a\xff"
                       "b")
                .size(),
            3u);
  EXPECT_TRUE(lay("").glyphs.empty());
}

}  // namespace
}  // namespace tx::gl
