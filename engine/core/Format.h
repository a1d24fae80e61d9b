#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tx {

// The game's number and time texts, in one place. Rounding is half away from zero on the
// shortest decimal form of the value, so 2.5 with "0" is "3" and 0.15f with "0.0" is "0.2".
namespace text {

// One argument of a composite pattern. A float keeps its float-ness, so its general text is
// the short float one ("0.1", not "0.100000001").
struct Arg {
  std::variant<long long, double, std::string, float> value;
  Arg(int v) : value(static_cast<long long>(v)) {}
  Arg(unsigned v) : value(static_cast<long long>(v)) {}
  Arg(long v) : value(static_cast<long long>(v)) {}
  Arg(long long v) : value(v) {}
  Arg(float v) : value(v) {}
  Arg(double v) : value(v) {}
  Arg(const char* v) : value(std::string(v)) {}
  Arg(std::string v) : value(std::move(v)) {}
  Arg(std::string_view v) : value(std::string(v)) {}
};

// A number in a custom numeric pattern such as "00", "000", "0.0", "#,##0" or "0%", or a
// standard one such as "F2", "D3", "N0". Text before the first and after the last digit
// placeholder is copied; 'quoted' text is copied as written.
std::string number(double value, std::string_view pattern);
// The same for a float, rounded on its own shortest decimal form.
std::string number(float value, std::string_view pattern);
// The same for a whole number, exact.
std::string integer(long long value, std::string_view pattern);
template <class T>
  requires std::is_integral_v<T>
std::string number(T value, std::string_view pattern) {
  return integer(static_cast<long long>(value), pattern);
}
// A whole number padded to at least `digits` digits ("00" is digits 2).
std::string padded(long long value, int digits);
// The general text of a float: shortest form that reads back to the same float ("3.5", "100",
// "0.1"); exponent form ("1E+07", "1E-05") below 1e-4 and from 1e7.
std::string general(float value);
// The same for a double, with exponent form from 1e15.
std::string generalDouble(double value);
// A composite pattern: "{0:00}:{1:00}.{2:00}", "{0}/{1}", "{0,5}" (right-aligned in 5),
// "{0,-5}" (left-aligned). "{{" and "}}" are braces. Unknown indices stay as written.
std::string composite(std::string_view pattern, std::initializer_list<Arg> args);

}  // namespace text
}  // namespace tx
