#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tx::gl {

// UTF-8 to code points; a malformed byte becomes U+FFFD. `offsets` (optional) gets the byte
// offset of each code point.
std::vector<uint32_t> decodeUtf8(std::string_view text, std::vector<uint32_t>* offsets = nullptr);
std::string encodeUtf8(const std::vector<uint32_t>& cps);

// Direction classes, reduced to what the line layout needs.
enum class BidiClass : uint8_t {
  L,    // left to right letters (Latin, Cyrillic, CJK, ...)
  R,    // right to left letters (Hebrew, Arabic, ...)
  EN,   // digits
  WS,   // spaces
  ON,   // punctuation and symbols: take the direction around them
  NSM,  // combining marks: take the class of what they follow
};
BidiClass bidiClass(uint32_t cp);

// Embedding level of every code point of one paragraph (no line breaks inside): even levels run
// left to right, odd ones right to left. The paragraph's level comes from its first letter.
std::vector<uint8_t> resolveBidiLevels(const std::vector<uint32_t>& cps, uint8_t& paragraphLevel);

// Visual order of items with these levels, left to right on screen: indices into `levels`.
std::vector<int> visualOrder(const std::vector<uint8_t>& levels);

// True when a line may break before cps[i] (i > 0): after spaces, around Chinese and Japanese
// characters (but not before closing or after opening punctuation).
bool breakBefore(const std::vector<uint32_t>& cps, size_t i);
bool isSpace(uint32_t cp);

}  // namespace tx::gl
