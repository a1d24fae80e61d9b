#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vec.h"

namespace tx {

// A piece of text in one style. Unset colour / size mean the text component's own.
struct RichSpan {
  std::string text;
  std::optional<Color> color;
  std::optional<int> size;
  bool bold = false;
  bool italic = false;
  bool operator==(const RichSpan&) const = default;
};

// Splits rich text into styled spans. Tags: <color=NAME>, <color=#rrggbb>, <color=#rrggbbaa>,
// <b>, <i>, <size=N>, each closed by </color>, </b>, </i>, </size>; they nest. A tag that is not
// one of these, has a bad value, or is never closed, stays in the text as written; a closing tag
// closes its nearest open tag of the same kind, and tags opened inside it but not closed there are
// shown as text. Adjacent spans of one style are merged; empty spans are dropped.
std::vector<RichSpan> parseRichText(std::string_view text);

// The text without its tags: what a player reads.
std::string richTextPlain(std::string_view text);

// Named colours the colour tag knows ("green" is #008000, "lime" #00ff00).
std::optional<Color> richTextNamedColor(std::string_view name);

}  // namespace tx
