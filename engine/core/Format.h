#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace tx {

// The game's number and time texts, in one place.
namespace text {

// One argument of a composite pattern.
struct Arg {
  std::variant<long long, double, std::string> value;
  Arg(int v) : value(static_cast<long long>(v)) {}
  Arg(long v) : value(static_cast<long long>(v)) {}
  Arg(long long v) : value(v) {}
  Arg(float v) : value(static_cast<double>(v)) {}
  Arg(double v) : value(v) {}
  Arg(const char* v) : value(std::string(v)) {}
  Arg(std::string v) : value(std::move(v)) {}
};

// A number in a custom numeric pattern such as "00", "000", "0.0" or "#,##0", or a standard
// one such as "F2", "D3", "N0".
std::string number(double value, std::string_view pattern);
// A whole number padded to at least `digits` digits ("00" is digits 2).
std::string padded(long long value, int digits);
// The general text of a float: shortest form that reads back to the same float ("3.5", "100", "0.1").
std::string general(float value);
// A composite pattern: "{0:00}:{1:00}.{2:00}", "{0}/{1}". Unknown indices stay as written.
std::string composite(std::string_view pattern, std::initializer_list<Arg> args);

}  // namespace text
}  // namespace tx
