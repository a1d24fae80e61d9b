// Rich-text tags: any text a label may be given (texts from the tables, names, numbers the game
// formats) is split into styled spans without losing or inventing characters.
#include <string>
#include <string_view>

#include "engine/ui/RichText.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

namespace {

// Whether `part` can be had from `whole` by leaving characters out.
bool isSubsequence(std::string_view part, std::string_view whole) {
  size_t at = 0;
  for (char c : whole)
    if (at < part.size() && part[at] == c) ++at;
  return at == part.size();
}

bool inUnitRange(float v) { return v >= 0.0f && v <= 1.0f; }

}  // namespace

int richTextInput(const uint8_t* data, size_t size) {
  const std::string_view text = asText(data, size);
  const std::vector<tx::RichSpan> spans = tx::parseRichText(text);

  std::string shown;
  for (size_t i = 0; i < spans.size(); ++i) {
    const tx::RichSpan& s = spans[i];
    check(!s.text.empty(), "empty spans are dropped");
    if (i > 0) {
      const tx::RichSpan& p = spans[i - 1];
      check(p.color != s.color || p.size != s.size || p.bold != s.bold || p.italic != s.italic,
            "adjacent spans of one style are merged");
    }
    if (s.size) check(*s.size > 0, "a size tag holds a positive size");
    if (s.color)
      check(inUnitRange(s.color->r) && inUnitRange(s.color->g) && inUnitRange(s.color->b) && inUnitRange(s.color->a),
            "a colour tag's channels are within 0..1");
    shown += s.text;
  }
  check(shown == tx::richTextPlain(text), "the plain text is the spans' text");
  check(isSubsequence(shown, text), "the shown text is the written text less some tags");
  if (text.find('<') == std::string_view::npos) check(shown == text, "a text without tags is shown as written");
  return 0;
}

}  // namespace fuzz

TARVIX_FUZZ_ENTRY(fuzz::richTextInput)
