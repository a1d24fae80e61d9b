/*
 * Converts between UTF-8 and code points and answers the questions line layout has about them:
 * which way each one reads, in what order they appear on screen and where a line may break. Text
 * is decoded first; bidiClass sorts the code points by tables of ranges, resolveBidiLevels turns
 * the classes of a paragraph into levels, and visualOrder turns levels into a left-to-right order.
 * breakBefore works on the code points in reading order and uses the same classes. The functions
 * keep no state between calls.
 */
#include "engine/render/gl/Unicode.h"

#include <algorithm>

namespace tx::gl {

// Looks at the lead byte for the length, then checks the bytes that must follow. A broken sequence
// costs one byte and one U+FFFD, and decoding resumes at the next byte: E2 82 at the end of the
// text gives two. Every step moves on by at least one byte, and `offsets` stays as long as the
// result.
std::vector<uint32_t> decodeUtf8(std::string_view s, std::vector<uint32_t>* offsets) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  if (offsets) offsets->clear();
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    // The length is checked before the byte is read, so a sequence cut off by the end of the text
    // simply fails.
    auto cont = [&](size_t k) {
      return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0 && cont(1)) {
      // C3 A9 gives (3 << 6) | 0x29 = U+00E9.
      cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      len = 2;
      // Too small a value means a longer form than needed, such as C0 80 for 0. The whole sequence
      // is then replaced by a single U+FFFD, since len is already set.
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
      cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      len = 3;
      // Surrogates are refused as well: they belong to UTF-16 and are not characters of their own.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
      cp = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    if (offsets) offsets->push_back(static_cast<uint32_t>(i));
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::string encodeUtf8(const std::vector<uint32_t>& cps) {
  std::string out;
  for (uint32_t c : cps) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+20AC splits into 2, 2 and 0x2C, giving E2 82 AC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {
bool in(uint32_t c, uint32_t lo, uint32_t hi) { return c >= lo && c <= hi; }

// ASCII, the two Arabic sets and the fullwidth digits; all of them get class EN.
bool isDigit(uint32_t c) {
  return in(c, '0', '9') || in(c, 0x0660, 0x0669) || in(c, 0x06F0, 0x06F9) || in(c, 0xFF10, 0xFF19);
}

// Covers the Hebrew points (from 0x0591) besides the Arabic marks.
bool isArabicMark(uint32_t c) {
  return in(c, 0x0610, 0x061A) || in(c, 0x064B, 0x065F) || c == 0x0670 || in(c, 0x06D6, 0x06DC) ||
         in(c, 0x06DF, 0x06E4) || in(c, 0x06E7, 0x06E8) || in(c, 0x06EA, 0x06ED) || in(c, 0x0591, 0x05BD) ||
         c == 0x05BF || in(c, 0x05C1, 0x05C2) || in(c, 0x05C4, 0x05C5) || c == 0x05C7;
}

// Hangul syllables are not in these ranges, so Korean words wrap at spaces. The ideographic space
// 0x3000 is left to isSpace.
bool isCjk(uint32_t c) {
  return in(c, 0x2E80, 0x2FFF) || in(c, 0x3001, 0x303F) || in(c, 0x3040, 0x30FF) || in(c, 0x3100, 0x31FF) ||
         in(c, 0x3400, 0x4DBF) || in(c, 0x4E00, 0x9FFF) || in(c, 0xF900, 0xFAFF) || in(c, 0xFF00, 0xFFEF) ||
         in(c, 0x20000, 0x2FFFF);
}

// No line starts with these.
bool closing(uint32_t c) {
  static const uint32_t kList[] = {',',    '.',    '!',    '?',    ':',    ';',    ')',    ']',    '}',
                                   '%',    0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0xFF1A, 0xFF1B,
                                   0xFF09, 0x300D, 0x300F, 0x3011, 0x3015, 0x3009, 0x300B, 0x30FC, 0x3063,
                                   0x30C3, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x30FB, 0x060C, 0x061F};
  return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}
// No line ends with these.
bool opening(uint32_t c) {
  static const uint32_t kList[] = {'(', '[', '{', 0xFF08, 0x300C, 0x300E, 0x3010, 0x3014, 0x3008, 0x300A};
  return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}
}  // namespace

bool isSpace(uint32_t c) {
  return c == ' ' || c == '\t' || c == 0x00A0 || c == 0x3000 || in(c, 0x2000, 0x200A);
}

// The order of the tests matters, because the ranges overlap: Arabic digits and marks lie inside
// the right-to-left block, and spaces, joiners and direction marks inside the punctuation block.
// The narrow tests therefore come first, and whatever matches none counts as left to right.
BidiClass bidiClass(uint32_t c) {
  if (c < 0x80) {
    if (isDigit(c)) return BidiClass::EN;
    if (c == ' ' || c == '\t') return BidiClass::WS;
    // Setting bit 0x20 folds capitals onto small letters, so one range test does for both.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return BidiClass::L;
    return BidiClass::ON;
  }
  if (isDigit(c)) return BidiClass::EN;
  if (isSpace(c)) return BidiClass::WS;
  if (in(c, 0x0300, 0x036F) || isArabicMark(c) || in(c, 0x1AB0, 0x1AFF) || in(c, 0x1DC0, 0x1DFF) ||
      in(c, 0x20D0, 0x20FF) || in(c, 0xFE00, 0xFE0F) || in(c, 0xFE20, 0xFE2F) || c == 0x200C || c == 0x200D)
    return BidiClass::NSM;
  if (c == 0x200E) return BidiClass::L;
  if (c == 0x200F) return BidiClass::R;
  if (in(c, 0x0590, 0x08FF) || in(c, 0xFB1D, 0xFDFF) || in(c, 0xFE70, 0xFEFE) || in(c, 0x10800, 0x10FFF) ||
      in(c, 0x1E800, 0x1EFFF))
    return BidiClass::R;
  if (in(c, 0x0080, 0x00BF) || c == 0x00D7 || c == 0x00F7 || in(c, 0x2000, 0x2BFF) || in(c, 0x2E00, 0x2E7F) ||
      in(c, 0x3001, 0x3004) || in(c, 0x3008, 0x3020) || in(c, 0xFE10, 0xFE6F) || in(c, 0xFF00, 0xFF20) ||
      in(c, 0xFF3B, 0xFF40) || in(c, 0xFF5B, 0xFF65) || in(c, 0xFFE0, 0xFFFF) || in(c, 0x1F000, 0x1FAFF) ||
      in(c, 0xD800, 0xF8FF))
    return BidiClass::ON;
  return BidiClass::L;
}

// A reduced form of the Unicode bidirectional algorithm that yields only levels 0, 1 and 2. In a
// left-to-right paragraph, "ab", a space, two Hebrew letters, a space and "12" get 0 0 0 1 1 1 2
// 2. An empty paragraph gives no levels and paragraph level 0.
std::vector<uint8_t> resolveBidiLevels(const std::vector<uint32_t>& cps, uint8_t& paragraphLevel) {
  const size_t n = cps.size();
  std::vector<BidiClass> cls(n);
  for (size_t i = 0; i < n; ++i) cls[i] = bidiClass(cps[i]);
  // Marks take the class of what they follow.
  for (size_t i = 0; i < n; ++i)
    if (cls[i] == BidiClass::NSM) cls[i] = i > 0 ? cls[i - 1] : BidiClass::ON;
  paragraphLevel = 0;
  // Digits and punctuation do not decide: "12" followed by Hebrew is a right-to-left paragraph.
  // Without any letter the level stays 0.
  for (BidiClass c : cls)
    if (c == BidiClass::L || c == BidiClass::R) {
      paragraphLevel = c == BidiClass::R ? 1 : 0;
      break;
    }
  // A separator between two digits belongs to the number (1.5, 12:30, 1,000).
  for (size_t i = 1; i + 1 < n; ++i)
    if (cls[i] == BidiClass::ON && cls[i - 1] == BidiClass::EN && cls[i + 1] == BidiClass::EN &&
        (cps[i] == '.' || cps[i] == ',' || cps[i] == ':' || cps[i] == '/'))
      cls[i] = BidiClass::EN;

  // Left-to-right text inside a right-to-left paragraph needs an even level above the paragraph's
  // 1, hence 2.
  const uint8_t even = paragraphLevel == 0 ? 0 : 2;
  std::vector<uint8_t> levels(n, paragraphLevel);
  // Strong letters and numbers; a number after right-to-left letters reads as part of them.
  BidiClass lastStrong = paragraphLevel ? BidiClass::R : BidiClass::L;
  std::vector<BidiClass> dir(n, BidiClass::ON);  // L or R for strong and numbers, ON for neutrals
  for (size_t i = 0; i < n; ++i) {
    switch (cls[i]) {
      case BidiClass::L:
        levels[i] = even;
        dir[i] = lastStrong = BidiClass::L;
        break;
      case BidiClass::R:
        levels[i] = 1;
        dir[i] = lastStrong = BidiClass::R;
        break;
      case BidiClass::EN:
        // Digits always keep an even level, so they read left to right even among Hebrew or
        // Arabic.
        levels[i] = (lastStrong == BidiClass::R || paragraphLevel == 1) ? 2 : 0;
        // For its neighbours, though, the number counts as right to left after such letters, so a
        // space between a Hebrew word and a number joins them at level 1.
        dir[i] = lastStrong == BidiClass::R ? BidiClass::R : BidiClass::L;
        break;
      default:
        break;
    }
  }
  // Neutrals between two of the same direction take it, else the paragraph's.
  for (size_t i = 0; i < n;) {
    if (dir[i] != BidiClass::ON) {
      ++i;
      continue;
    }
    // Finds the whole stretch of spaces and punctuation, so that it is settled as one; at either
    // end of the paragraph the paragraph's own direction stands in for the missing neighbour.
    size_t j = i;
    while (j < n && dir[j] == BidiClass::ON) ++j;
    BidiClass before = i > 0 ? dir[i - 1] : (paragraphLevel ? BidiClass::R : BidiClass::L);
    BidiClass after = j < n ? dir[j] : (paragraphLevel ? BidiClass::R : BidiClass::L);
    uint8_t level = paragraphLevel;
    if (before == after) level = before == BidiClass::R ? 1 : even;
    for (size_t k = i; k < j; ++k) levels[k] = level;
    i = j;
  }
  // Spaces at the end of the paragraph sit at the paragraph's level.
  for (size_t i = n; i > 0 && cls[i - 1] == BidiClass::WS; --i) levels[i - 1] = paragraphLevel;
  return levels;
}

// Reverses, from the highest level down to the lowest odd one, each stretch at that level or
// above. For levels 0 0 0 1 1 1 2 2, level 2 swaps the last two and level 1 then reverses the last
// five, giving 0 1 2 6 7 5 4 3: the digits are turned twice and read forwards again.
std::vector<int> visualOrder(const std::vector<uint8_t>& levels) {
  std::vector<int> order(levels.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  if (levels.empty()) return order;
  uint8_t highest = *std::max_element(levels.begin(), levels.end());
  uint8_t lowestOdd = 255;
  for (uint8_t l : levels)
    if (l % 2 == 1) lowestOdd = std::min(lowestOdd, l);
  // No odd level means that nothing runs right to left, and the order stays as it is.
  if (lowestOdd == 255) return order;
  for (int level = highest; level >= lowestOdd; --level) {
    size_t i = 0;
    while (i < order.size()) {
      // Levels are looked up through `order`, as earlier rounds have already moved the items.
      if (levels[static_cast<size_t>(order[i])] < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < order.size() && levels[static_cast<size_t>(order[j])] >= level) ++j;
      std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(j));
      i = j;
    }
  }
  return order;
}

bool breakBefore(const std::vector<uint32_t>& cps, size_t i) {
  if (i == 0 || i >= cps.size()) return false;
  uint32_t prev = cps[i - 1], cur = cps[i];
  if (isSpace(cur)) return false;  // spaces hang at the end of the line
  // A mark must stay on the same line as the character it sits on.
  if (bidiClass(cur) == BidiClass::NSM) return false;
  // Tested before the punctuation rules, so a closing mark set off by a space may still start a
  // line.
  if (isSpace(prev)) return true;
  if (closing(cur) || opening(prev)) return false;
  if (isCjk(cur) || isCjk(prev)) return true;
  // Allows a break after a hyphen, as in "well-known", but not inside "--" nor before a digit,
  // which keeps "-5" and "10-12" whole.
  return prev == '-' && cur != '-' && bidiClass(cur) != BidiClass::EN;
}

}  // namespace tx::gl
