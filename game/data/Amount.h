#pragma once
#include <limits>
#include <type_traits>

// Currencies and counters stop at the end of their type instead of wrapping: a balance that would
// pass the largest value keeps the largest value. Doubling is SaturatingAdd(x, x).
template <class T>
constexpr T SaturatingAdd(T a, T b) {
  static_assert(std::is_integral_v<T>, "amounts are whole numbers");
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}
