#include "app/InputText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// from_chars takes no leading '+'; people write one.
std::string_view dropPlus(std::string_view text) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

bool plainDecimal(std::string_view text) {
  // from_chars also reads "nan", "inf" and "infinity"; the script and the options mean numbers.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  return !text.empty();
}

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t utf8Length(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  size_t len = c < 0x80                 ? 1
               : c >= 0xC2 && c <= 0xDF ? 2
               : c >= 0xE0 && c <= 0xEF ? 3
               : c >= 0xF0 && c <= 0xF4 ? 4
                                        : 0;
  if (len == 0 || i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if (len == 3 && ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) > 0x9F))) return 0;
  if (len == 4 && ((c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) > 0x8F))) return 0;
  return len;
}

}  // namespace

NumberFault parseWhole(std::string_view text, int64_t min, int64_t max, int64_t& out) {
  text = dropPlus(text);
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (p != text.data() + text.size() || text.empty()) return NumberFault::NotANumber;
  if (ec == std::errc::result_out_of_range) return NumberFault::OutOfRange;
  if (ec != std::errc()) return NumberFault::NotANumber;
  if (v < min || v > max) return NumberFault::OutOfRange;
  out = v;
  return NumberFault::None;
}

NumberFault parseWhole(std::string_view text, uint64_t& out) {
  text = dropPlus(text);
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (p != text.data() + text.size() || text.empty()) return NumberFault::NotANumber;
  if (ec == std::errc::result_out_of_range) return NumberFault::OutOfRange;
  if (ec != std::errc()) return NumberFault::NotANumber;
  out = v;
  return NumberFault::None;
}

NumberFault parseDecimal(std::string_view text, double min, double max, double& out) {
  text = dropPlus(text);
  if (!plainDecimal(text)) return NumberFault::NotANumber;
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (p != text.data() + text.size()) return NumberFault::NotANumber;
  if (ec == std::errc::result_out_of_range) {
    // Past what a double holds: strtod tells huge (HUGE_VAL) from tiny (0 or a denormal). The text
    // is plain decimal by now, so it reads the same token.
    double rough = std::strtod(std::string(text).c_str(), nullptr);
    return std::fabs(rough) < 1 ? NumberFault::TooSmall : NumberFault::OutOfRange;
  }
  if (ec != std::errc() || !std::isfinite(v)) return NumberFault::NotANumber;
  // Script numbers end up as floats: a value a float holds only as a denormal (or as 0) is noise.
  if (v != 0 && std::fabs(v) < FLT_MIN) return NumberFault::TooSmall;
  if (v < min || v > max) return NumberFault::OutOfRange;
  out = v + 0.0;  // no -0
  return NumberFault::None;
}

std::string rangeText(double min, double max) {
  auto text = [](double v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, p) : std::to_string(v);
  };
  return "from " + text(min) + " to " + text(max);
}

std::string rangeText(int64_t min, int64_t max) {
  return "from " + std::to_string(min) + " to " + std::to_string(max);
}

std::string faultNote(NumberFault fault) {
  return fault == NumberFault::TooSmall ? " (too close to 0 to hold; write 0)" : "";
}

std::string echoText(std::string_view text, size_t limit) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  size_t i = 0;
  auto escape = [&](unsigned char c) {
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
  };
  while (i < text.size() && i < limit) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t len = utf8Length(text, i);
    // C1 controls (U+0080..U+009F) steer terminals just as C0 ones do.
    bool control =
        c < 0x20 || c == 0x7F || (len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
    if (len == 0 || control) {
      for (size_t k = 0; k < (len ? len : 1); ++k) escape(static_cast<unsigned char>(text[i + k]));
      i += len ? len : 1;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  if (i < text.size()) out += "… (" + std::to_string(text.size()) + " bytes)";
  return out;
}
