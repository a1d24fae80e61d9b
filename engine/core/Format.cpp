#include "engine/core/Format.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

namespace tx::text {

std::string padded(long long value, int digits) {
  if (value < 0) return "-" + padded(-value, digits);
  return fmt::format("{:0{}d}", value, digits);
}

std::string general(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0.0f) return "0";
  std::string s = fmt::format("{}", value);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

namespace {
std::string groupThousands(std::string digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    out += digits[i];
    int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return out;
}
}  // namespace

std::string number(double value, std::string_view pattern) {
  if (pattern.empty()) return general(static_cast<float>(value));
  char kind = pattern[0];
  if ((kind == 'F' || kind == 'f' || kind == 'D' || kind == 'd' || kind == 'N' || kind == 'n') &&
      (pattern.size() == 1 || std::isdigit(static_cast<unsigned char>(pattern[1])))) {
    int prec = pattern.size() > 1 ? std::stoi(std::string(pattern.substr(1))) : -1;
    switch (kind) {
      case 'F': case 'f': return fmt::format("{:.{}f}", value, prec < 0 ? 2 : prec);
      case 'D': case 'd': return padded(static_cast<long long>(value), prec < 0 ? 1 : prec);
      default: {
        int p = prec < 0 ? 2 : prec;
        std::string s = fmt::format("{:.{}f}", std::fabs(value), p);
        size_t dot = s.find('.');
        std::string whole = groupThousands(s.substr(0, dot));
        std::string frac = dot == std::string::npos ? "" : s.substr(dot);
        return (value < 0 ? "-" : "") + whole + frac;
      }
    }
  }
  // Custom pattern: '0' is a forced digit, '#' an optional one, '.' the decimal point, ',' grouping.
  size_t dot = pattern.find('.');
  std::string_view intPart = pattern.substr(0, dot);
  std::string_view fracPart = dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);
  int minInt = 0;
  bool group = false;
  for (char c : intPart) {
    if (c == '0') ++minInt;
    if (c == ',') group = true;
  }
  int minFrac = 0, maxFrac = 0;
  for (char c : fracPart) {
    if (c == '0') ++minFrac, ++maxFrac;
    if (c == '#') ++maxFrac;
  }
  std::string s = fmt::format("{:.{}f}", std::fabs(value), maxFrac);
  size_t sdot = s.find('.');
  std::string whole = s.substr(0, sdot);
  std::string frac = sdot == std::string::npos ? "" : s.substr(sdot + 1);
  while (static_cast<int>(frac.size()) > minFrac && !frac.empty() && frac.back() == '0') frac.pop_back();
  if (whole == "0" && minInt == 0) whole.clear();
  while (static_cast<int>(whole.size()) < minInt) whole = "0" + whole;
  if (group) whole = groupThousands(whole);
  bool negative = value < 0 && (whole.find_first_not_of("0,") != std::string::npos ||
                                frac.find_first_not_of('0') != std::string::npos);
  std::string out = (negative ? "-" : "") + whole;
  if (!frac.empty()) out += "." + frac;
  return out;
}

std::string composite(std::string_view pattern, std::initializer_list<Arg> argList) {
  std::vector<const Arg*> args;
  for (auto& a : argList) args.push_back(&a);
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
      out += '}';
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
    std::string_view idx = inside.substr(0, colon);
    std::string_view spec = colon == std::string_view::npos ? std::string_view{} : inside.substr(colon + 1);
    size_t index = 0;
    bool ok = !idx.empty();
    for (char d : idx) {
      if (!std::isdigit(static_cast<unsigned char>(d))) ok = false;
      else index = index * 10 + static_cast<size_t>(d - '0');
    }
    if (!ok || index >= args.size()) {
      out += pattern.substr(i, close - i + 1);
      i = close;
      continue;
    }
    const auto& v = args[index]->value;
    if (auto* s = std::get_if<std::string>(&v))
      out += *s;
    else if (auto* n = std::get_if<long long>(&v))
      out += spec.empty() ? std::to_string(*n) : number(static_cast<double>(*n), spec);
    else {
      double d = std::get<double>(v);
      out += spec.empty() ? general(static_cast<float>(d)) : number(d, spec);
    }
    i = close;
  }
  return out;
}

}  // namespace tx::text
