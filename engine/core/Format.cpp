/*
 * Turns numbers into text and fills brace patterns with them. A float, double or whole number
 * first becomes a Decimal, and rounding, padding and grouping then work on its digit string
 * instead of on binary arithmetic. format() looks at the pattern and picks the general, standard
 * or custom route. composite() cuts its pattern into plain text and placeholders and sends the
 * numeric arguments back through number() and integer(). No state is kept between calls.
 */
#include "engine/core/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

namespace tx::text {

namespace {

// A number as decimal digits: value = 0.d1d2d3... x 10^point.
struct Decimal {
  bool negative = false;
  bool nan = false;
  bool infinite = false;
  std::string digits;  // significant digits without leading or trailing zeros; empty for zero
  // Where the decimal point falls relative to the digits: 123.45 is "12345" with point 3, 0.05 is
  // "5" with point -1, and 1200 is "12" with point 4.
  int point = 0;
};

// Stays a template so that to_chars sees the real type: 0.1f gives the digit "1", where the same
// value widened to double would give the longer digits of that double.
template <class F>
Decimal fromFloating(F value) {
  Decimal d;
  if (std::isnan(value)) {
    d.nan = true;
    return d;
  }
  d.negative = std::signbit(value);
  if (std::isinf(value)) {
    d.infinite = true;
    return d;
  }
  char buf[64];
  // Shortest digits that read back to the same value, in the form "d.ddde+XX".
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
  size_t e = s.find('e');
  for (char c : s.substr(0, e))
    if (c != '.') d.digits += c;
  int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  size_t lead = d.digits.find_first_not_of('0');
  // Zero also loses its sign here, so -0.0 prints as "0".
  if (lead == std::string::npos) {
    d.digits.clear();
    d.negative = false;
    return d;
  }
  // The scientific form has one digit before its dot and Decimal has none, hence the extra one:
  // 1.2345e+02 becomes 0.12345 x 10^3.
  d.point = exponent + 1;
  return d;
}

Decimal fromInteger(long long value) {
  Decimal d;
  d.negative = value < 0;
  // Negated as unsigned because the magnitude of the smallest long long does not fit in a long
  // long.
  unsigned long long mag = d.negative ? 0ull - static_cast<unsigned long long>(value)
                                      : static_cast<unsigned long long>(value);
  if (mag == 0) return d;
  d.digits = std::to_string(mag);
  // Must be read before the trailing zeros go, since the point is what remembers them.
  d.point = static_cast<int>(d.digits.size());
  while (d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Whole and fraction digits of |d| rounded half away from zero to `frac` decimals. The whole part
// has no leading zeros (empty for zero); the fraction has exactly `frac` digits.
void fixedDigits(const Decimal& d, int frac, std::string& whole, std::string& fraction) {
  const std::string& g = d.digits;
  int n = static_cast<int>(g.size());
  whole.clear();
  fraction.clear();
  // Digits "12345" with point 3 split into "123" and "45"; "12" with point 4 is filled up to
  // "1200"; "5" with point -1 becomes the fraction "05".
  if (d.point > 0) {
    whole = g.substr(0, static_cast<size_t>(std::min(d.point, n)));
    if (d.point > n) whole.append(static_cast<size_t>(d.point - n), '0');
    if (d.point < n) fraction = g.substr(static_cast<size_t>(d.point));
  } else if (n > 0) {
    fraction = std::string(static_cast<size_t>(-d.point), '0') + g;
  }
  bool roundUp = false;
  // The first dropped digit alone decides. 0.15 to one decimal drops a '5' and rounds up, whatever
  // the binary value behind it was.
  if (static_cast<int>(fraction.size()) > frac) {
    roundUp = fraction[static_cast<size_t>(frac)] >= '5';
    fraction.resize(static_cast<size_t>(frac));
  } else {
    fraction.append(static_cast<size_t>(frac) - fraction.size(), '0');
  }
  if (roundUp) {
    // The carry runs through both parts as one string. 9.996 to two decimals starts as "999",
    // turns into "000", gets a '1' in front and is split again into "10" and "00". For 0.5 to no
    // decimals the string is empty and the inserted '1' is the whole result.
    std::string all = whole + fraction;
    int i = static_cast<int>(all.size()) - 1;
    for (; i >= 0; --i) {
      if (all[static_cast<size_t>(i)] == '9') {
        all[static_cast<size_t>(i)] = '0';
      } else {
        ++all[static_cast<size_t>(i)];
        break;
      }
    }
    if (i < 0) all.insert(all.begin(), '1');
    whole = all.substr(0, all.size() - static_cast<size_t>(frac));
    fraction = all.substr(all.size() - static_cast<size_t>(frac));
  }
  size_t lead = whole.find_first_not_of('0');
  whole = lead == std::string::npos ? std::string() : whole.substr(lead);
}

// Asked after rounding, so that -0.004 with two decimals reads "0.00" and not "-0.00".
bool isZero(const std::string& whole, const std::string& fraction) {
  return whole.find_first_not_of('0') == std::string::npos &&
         fraction.find_first_not_of('0') == std::string::npos;
}

// Expects bare digits, so callers add the sign afterwards. A comma follows a digit when the count
// still to come is a multiple of three: "1234567" gets one with 6 left and one with 3 left.
std::string groupThousands(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    out += digits[static_cast<size_t>(i)];
    int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return out;
}

// NaN and infinity carry no digits and would print as zero on the other routes, so callers test
// for them first.
std::string special(const Decimal& d) {
  if (d.nan) return "NaN";
  return d.negative ? "-Infinity" : "Infinity";
}

// Fixed notation for exponents from -4 up to below `limit`, exponent notation outside.
std::string generalText(const Decimal& d, int limit) {
  if (d.nan || d.infinite) return special(d);
  if (d.digits.empty()) return "0";
  const std::string& g = d.digits;
  int n = static_cast<int>(g.size());
  // The exponent of the d.ddd form. With limit 7, 1234567 has exponent 6 and stays fixed, while
  // 10000000 has exponent 7 and becomes "1E+07".
  int exponent = d.point - 1;
  std::string out = d.negative ? "-" : "";
  if (exponent > -5 && exponent < limit) {
    if (d.point <= 0) {
      out += "0." + std::string(static_cast<size_t>(-d.point), '0') + g;
    } else if (d.point >= n) {
      out += g + std::string(static_cast<size_t>(d.point - n), '0');
    } else {
      out += g.substr(0, static_cast<size_t>(d.point)) + "." + g.substr(static_cast<size_t>(d.point));
    }
    return out;
  }
  out += g.substr(0, 1);
  if (n > 1) out += "." + g.substr(1);
  out += fmt::format("E{}{:02d}", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out;
}

// `frac` must not be negative, as it is used as a string length; format() replaces a missing
// precision before calling.
std::string fixedText(const Decimal& d, int frac, bool group) {
  std::string whole, fraction;
  fixedDigits(d, frac, whole, fraction);
  if (whole.empty()) whole = "0";
  std::string out = d.negative && !isZero(whole, fraction) ? "-" : "";
  out += group ? groupThousands(whole) : whole;
  if (frac > 0) out += "." + fraction;
  return out;
}

// Reads the pattern once to count places and collect literal text, then rounds and assembles. The
// Decimal is taken by value because a percent sign shifts its point.
std::string customText(Decimal d, std::string_view pattern) {
  std::string prefix, suffix;
  int intSlots = 0, firstZero = -1, fracSlots = 0, fracMin = 0;
  bool seenDigit = false, inFraction = false, group = false, percent = false;
  // Literal text belongs to the prefix until the first digit placeholder has been seen, and to the
  // suffix from then on.
  auto literal = [&](std::string_view t) { (seenDigit ? suffix : prefix) += t; };
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == ';') break;  // only the first section is used
    if (c == '\'' || c == '"') {
      size_t close = pattern.find(c, i + 1);
      // An unclosed quote takes the rest of the pattern as literal text.
      if (close == std::string_view::npos) close = pattern.size();
      literal(pattern.substr(i + 1, close - i - 1));
      i = close;
    } else if (c == '\\' && i + 1 < pattern.size()) {
      literal(pattern.substr(++i, 1));
    } else if (c == '0' || c == '#') {
      seenDigit = true;
      if (!suffix.empty()) suffix.clear();  // text between placeholders is not kept
      if (inFraction) {
        ++fracSlots;
        // The last '0' sets how many decimals are forced: "0.0#" gives "2.0" for 2 and "1.25" for
        // 1.25.
        if (c == '0') fracMin = fracSlots;
      } else {
        // Every place from the first '0' on is a forced digit: "#0" and "0#" both give "05".
        if (c == '0' && firstZero < 0) firstZero = intSlots;
        ++intSlots;
      }
    } else if (c == '.' && !inFraction) {
      inFraction = true;
    } else if (c == ',' && !inFraction && seenDigit) {
      group = true;
    } else if (c == '%') {
      percent = true;
      literal("%");
    } else {
      literal(std::string_view(&c, 1));
    }
  }
  // "#,##0" has four places with the first '0' at index 3, so one digit is forced. Without any '0'
  // the whole part may be empty, and 0.5 with "#.#" is ".5".
  int intMin = firstZero < 0 ? 0 : intSlots - firstZero;
  // Multiplies by 100 without rounding: 0.25 has point 0, and with point 2 it reads as 25.
  if (percent && !d.digits.empty()) d.point += 2;
  std::string whole, fraction;
  fixedDigits(d, fracSlots, whole, fraction);
  bool negative = d.negative && !isZero(whole, fraction);
  while (static_cast<int>(fraction.size()) > fracMin && fraction.back() == '0') fraction.pop_back();
  while (static_cast<int>(whole.size()) < intMin) whole.insert(whole.begin(), '0');
  // Grouping comes after the zero padding so that padded places get commas too: 5 with "0,000" is
  // "0,005".
  if (group) whole = groupThousands(whole);
  std::string out = negative ? "-" : "";
  // The minus stands before the prefix: -5 with "x0" is "-x5".
  out += prefix + whole;
  if (!fraction.empty()) out += "." + fraction;
  return out + suffix;
}

std::string format(const Decimal& d, std::string_view pattern, int generalLimit) {
  if (pattern.empty()) return generalText(d, generalLimit);
  char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[0])));
  // A standard pattern is one of these letters, in either case, with at most two digits after it.
  // Anything else, such as "F100", is read as a custom pattern.
  bool standard = pattern.size() <= 3 && std::string_view("FDNGR").find(kind) != std::string_view::npos;
  for (size_t i = 1; standard && i < pattern.size(); ++i)
    standard = std::isdigit(static_cast<unsigned char>(pattern[i])) != 0;
  if (standard) {
    int precision = pattern.size() > 1 ? std::atoi(std::string(pattern.substr(1)).c_str()) : -1;
    if (d.nan || d.infinite) return special(d);
    switch (kind) {
      case 'F': return fixedText(d, precision < 0 ? 2 : precision, false);
      case 'N': return fixedText(d, precision < 0 ? 2 : precision, true);
      case 'D': {
        std::string s = fixedText(d, 0, false);
        bool neg = s[0] == '-';
        // The sign is set aside because precision counts digits only: -5 with "D3" is "-005".
        std::string digits = neg ? s.substr(1) : s;
        while (static_cast<int>(digits.size()) < precision) digits.insert(digits.begin(), '0');
        return (neg ? "-" : "") + digits;
      }
      // G and R ignore a given precision.
      default: return generalText(d, generalLimit);
    }
  }
  if (d.nan || d.infinite) return special(d);
  return customText(d, pattern);
}

constexpr int kFloatLimit = 7;
constexpr int kDoubleLimit = 15;

}  // namespace

std::string number(double value, std::string_view pattern) {
  return format(fromFloating(value), pattern, kDoubleLimit);
}
std::string number(float value, std::string_view pattern) {
  return format(fromFloating(value), pattern, kFloatLimit);
}
std::string integer(long long value, std::string_view pattern) {
  // A long long has at most 19 digits, so its exponent stays below this limit and general text
  // never switches to exponent form.
  return format(fromInteger(value), pattern, 19);
}

std::string padded(long long value, int digits) {
  // The upper bound keeps the count to two digits, the most that format() accepts in a standard
  // pattern.
  return integer(value, "D" + std::to_string(std::clamp(digits, 0, 99)));
}

std::string general(float value) { return generalText(fromFloating(value), kFloatLimit); }
std::string generalDouble(double value) { return generalText(fromFloating(value), kDoubleLimit); }

namespace {
std::string formatArg(const Arg& a, std::string_view spec) {
  return std::visit(
      [&](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        // Text ignores the format spec.
        if constexpr (std::is_same_v<V, std::string>) return v;
        else if constexpr (std::is_same_v<V, long long>) return integer(v, spec);
        else return number(v, spec);
      },
      a.value);
}

// The entire text must be a number: "1 " and "+1" fail, "-5" passes, and so do not empty or
// overflowing inputs.
bool parseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto res = std::from_chars(s.data(), s.data() + s.size(), out);
  return res.ec == std::errc() && res.ptr == s.data() + s.size();
}
}  // namespace

std::string composite(std::string_view pattern, std::initializer_list<Arg> argList) {
  std::vector<const Arg*> args;
  for (auto& a : argList) args.push_back(&a);
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    size_t close = pattern.find('}', i);
    if (close == std::string_view::npos) {
      out += pattern.substr(i);
      break;
    }
    std::string_view inside = pattern.substr(i + 1, close - i - 1);
    size_t colon = inside.find(':');
    std::string_view head = inside.substr(0, colon);
    std::string_view spec = colon == std::string_view::npos ? std::string_view{} : inside.substr(colon + 1);
    // Searched in the head only, so the comma in "{0:#,##0}" stays part of the spec, while
    // "{0,5:F1}" yields width 5 and spec "F1".
    size_t comma = head.find(',');
    int index = -1, width = 0;
    bool ok = parseInt(head.substr(0, comma), index) && index >= 0 &&
              static_cast<size_t>(index) < args.size();
    if (ok && comma != std::string_view::npos) ok = parseInt(head.substr(comma + 1), width);
    // A bad index or width leaves the placeholder in the output as written.
    if (!ok) {
      out += pattern.substr(i, close - i + 1);
      i = close;
      continue;
    }
    std::string piece = formatArg(*args[static_cast<size_t>(index)], spec);
    size_t pad = static_cast<size_t>(std::abs(width));
    // Width is a minimum; longer text is not cut.
    if (piece.size() < pad) {
      std::string fill(pad - piece.size(), ' ');
      piece = width < 0 ? piece + fill : fill + piece;
    }
    out += piece;
    i = close;
  }
  return out;
}

}  // namespace tx::text
