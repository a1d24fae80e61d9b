/*
 * Checks the rich text parser by itself and then through Text, which uses it to split a string
 * into styled runs. The parser leaves a style empty where no tag sets it, and Text fills those
 * gaps from its own colour, size and font style.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include "engine/ui/Text.h"

namespace tx {
namespace {

// Builds an expected span. An empty colour or size means that no tag set it, which is different
// from a tag setting the default value.
RichSpan span(std::string text, std::optional<Color> color = std::nullopt, bool bold = false,
              std::optional<int> size = std::nullopt, bool italic = false) {
  RichSpan s;
  s.text = std::move(text);
  s.color = color;
  s.bold = bold;
  s.size = size;
  s.italic = italic;
  return s;
}

// The colour name green stands for half intensity, 128 of 255, not for full green.
const Color kGreen{0, 128 / 255.0f, 0, 1};
const Color kRed{1, 0, 0, 1};

struct Case {
  const char* input;
  std::vector<RichSpan> spans;
};

// Neighbouring text with the same style comes back as one span: the doubly nested bold case gives
// a single "abc". Text left over from a bad tag also joins the text beside it.
TEST(RichText, ParsesTagsIntoStyledSpans) {
  const Case cases[] = {
      {"", {}},
      {"plain", {span("plain")}},
      {"<color=green>01:02.03</color>", {span("01:02.03", kGreen)}},
      {"<color=#ff0000>a</color>b", {span("a", kRed), span("b")}},
      {"<color=#FF000080>a</color>", {span("a", Color{1, 0, 0, 128 / 255.0f})}},
      {"<color=\"red\">a</color>", {span("a", kRed)}},
      {"<b>bold <color=red>red</color></b> end",
       {span("bold ", {}, true), span("red", kRed, true), span(" end")}},
      {"<size=30>big</size><i>it</i>", {span("big", {}, false, 30), span("it", {}, false, {}, true)}},
      {"<b>a<b>b</b>c</b>", {span("abc", {}, true)}},
      {"<color=red>没有足够的金币</color>", {span("没有足够的金币", kRed)}},
      // Unclosed, stray or unknown tags and bad values stay as written.
      {"<b>unclosed", {span("<b>unclosed")}},
      {"a</b>", {span("a</b>")}},
      {"<color=nope>x</color>", {span("<color=nope>x</color>")}},
      {"<color=#12345>x</color>", {span("<color=#12345>x</color>")}},
      {"<color=#gg0000>x</color>", {span("<color=#gg0000>x</color>")}},
      {"<size=0>x</size><size=abc>y", {span("<size=0>x</size><size=abc>y")}},
      {"<u>x</u>", {span("<u>x</u>")}},
      {"1 < 2 <b>and</b> 3 > 2", {span("1 < 2 "), span("and", {}, true), span(" 3 > 2")}},
      {"<b><i>x</b>", {span("<i>x", {}, true)}},  // closing the outer tag leaves the inner one as text
      {"<color=red>a<b>b</color>c</b>", {span("a<b>b", kRed), span("c</b>")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto got = parseRichText(c.input);
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(got.size(), c.spans.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.spans[i].text);
      EXPECT_EQ(got[i].bold, c.spans[i].bold);
      EXPECT_EQ(got[i].italic, c.spans[i].italic);
      EXPECT_EQ(got[i].size, c.spans[i].size);
      // Also an assertion that stops, since the colours are read through the optional right after
      // it.
      ASSERT_EQ(got[i].color.has_value(), c.spans[i].color.has_value());
      if (got[i].color) {
        EXPECT_NEAR(got[i].color->r, c.spans[i].color->r, 1e-6f);
        EXPECT_NEAR(got[i].color->g, c.spans[i].color->g, 1e-6f);
        EXPECT_NEAR(got[i].color->b, c.spans[i].color->b, 1e-6f);
        EXPECT_NEAR(got[i].color->a, c.spans[i].color->a, 1e-6f);
      }
    }
  }
}

TEST(RichText, TextResolvesRunsAgainstItsOwnStyle) {
  // The Text stands alone, without a scene or canvas, so resolving runs needs neither.
  Text t;
  t.setColor(Color::black());
  t.setFontSize(20);
  t.fontStyle = FontStyle::Italic;
  t.setText("Time <color=green><size=30>00:41.20</size></color>");
  EXPECT_EQ(t.plainText(), "Time 00:41.20");
  auto runs = t.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].color, Color::black());
  EXPECT_EQ(runs[0].fontSize, 20);
  // The italic comes from the Text's own font style, as no tag in the string asks for it.
  EXPECT_TRUE(runs[0].italic);
  EXPECT_EQ(runs[1].fontSize, 30);
  EXPECT_EQ(runs[1].color.g, 128 / 255.0f);
  t.setColor(Color::white());  // colour changes reach the untagged run at once
  EXPECT_EQ(t.runs()[0].color, Color::white());

  // With rich text off, the same string is kept literally, tags included.
  t.setRichText(false);
  EXPECT_EQ(t.plainText(), "Time <color=green><size=30>00:41.20</size></color>");
  t.setText("");
  EXPECT_TRUE(t.runs().empty());
}

}  // namespace
}  // namespace tx
