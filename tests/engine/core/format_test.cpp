/*
 * Pins down the exact text the formatting functions produce, mostly through tables of calls and
 * expected strings. Numbers go through patterns or the general form, and composite() fills indexed
 * placeholders, applying those same patterns inside a longer string.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/Format.h"

namespace {

using tx::text::composite;
using tx::text::general;
using tx::text::number;

TEST(FormatTest, NumberPatterns) {
  struct Case {
    std::string got, want;
  };
  // Rounding comes before the digits are laid out: 999.5 becomes 1000 and only then gets its
  // comma, and 9.99 grows a digit to 10.0. Zeros set a minimum width that does not count the sign,
  // so -7 with D3 gives -007. The percent pattern multiplies by 100 first.
  const Case cases[] = {
      {number(5, "00"), "05"},
      {number(7, "000"), "007"},
      {number(123, "00"), "123"},
      {number(-5, "00"), "-05"},
      {number(0, "#"), ""},
      {number(5, "#0"), "5"},
      {number(5, "0#"), "05"},
      {number(2.5, "0"), "3"},      // half away from zero
      {number(-2.5, "0"), "-3"},
      {number(0.15f, "0.0"), "0.2"},  // on the float's own decimal form, not 0.1499999
      {number(2.25f, "0.0"), "2.3"},
      {number(-0.04, "0.0"), "0.0"},  // no sign on a zero
      {number(9.99, "0.0"), "10.0"},
      {number(2.5, "0.##"), "2.5"},
      {number(2.0, "0.##"), "2"},
      {number(0.5, "#.##"), ".5"},
      {number(1234567, "#,##0"), "1,234,567"},
      {number(999.5, "#,##0"), "1,000"},
      {number(0.25, "0%"), "25%"},
      {number(3, "x0"), "x3"},
      {number(12, "0' km/h'"), "12 km/h"},
      {number(3.14159, "F2"), "3.14"},
      {number(2.0f, "F1"), "2.0"},
      {number(1234567.891, "N0"), "1,234,568"},
      {number(-1234.5, "N1"), "-1,234.5"},
      {number(7, "D3"), "007"},
      {number(-7, "D3"), "-007"},
      {tx::text::padded(5, 2), "05"},
      {tx::text::padded(-5, 2), "-05"},
      {tx::text::padded(1234, 2), "1234"},
      {number(std::numeric_limits<double>::quiet_NaN(), "0.0"), "NaN"},
  };
  // The calls already ran while the table was built, so a failure shows just the two strings.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FormatTest, GeneralFloatText) {
  struct Case {
    float value;
    std::string want;
  };
  // Plain digits hold up to 1234567 and down to 0.0001; 1e7 and 1.5e-5 switch to an exponent of at
  // least two digits. Negative zero loses its sign.
  const Case cases[] = {
      {3.5f, "3.5"},         {100.0f, "100"},        {0.1f, "0.1"},     {-3.5f, "-3.5"},
      {0.0f, "0"},           {-0.0f, "0"},           {1234567.0f, "1234567"},
      {1e7f, "1E+07"},       {1.5e-5f, "1.5E-05"},   {0.0001f, "0.0001"},
      {16.666666f, "16.666666"}, {1.0f / 3.0f, "0.33333334"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(general(c.value), c.want) << c.value;
  EXPECT_EQ(tx::text::generalDouble(0.1), "0.1");
  EXPECT_EQ(tx::text::generalDouble(123456789012345.0), "123456789012345");
  // Doubles keep plain digits for longer than floats: 15 digits are still written out, and 1e15 is
  // the first power of ten shown with an exponent.
  EXPECT_EQ(tx::text::generalDouble(1e15), "1E+15");
}

TEST(FormatTest, CompositePatterns) {
  EXPECT_EQ(composite("{0:00}:{1:00}.{2:00}", {1, 5, 7}), "01:05.07");
  EXPECT_EQ(composite("{0:00}:{1:00}.{2:00}", {12, 0, 99}), "12:00.99");
  EXPECT_EQ(composite("{0}/{1}", {3, 5}), "3/5");
  EXPECT_EQ(composite("{0} {1}", {3.5f, 0.1f}), "3.5 0.1");
  EXPECT_EQ(composite("{0}", {0.1}), "0.1");
  EXPECT_EQ(composite("{1}{0}", {"a", std::string("b")}), "ba");
  // The pattern after the colon rounds as number() does, so 2.25 becomes 2.3.
  EXPECT_EQ(composite("x{0:F1}", {2.25f}), "x2.3");
  // A positive width pads on the left, a negative one on the right.
  EXPECT_EQ(composite("[{0,4}][{0,-4}]", {7}), "[   7][7   ]");
  EXPECT_EQ(composite("{{0}} {0}", {1}), "{0} 1");
  // An index past the arguments, a name instead of a number and an unclosed brace are all copied
  // through unchanged.
  EXPECT_EQ(composite("{3} {x} {0", {1}), "{3} {x} {0");
  EXPECT_EQ(composite("没有足够的金币 {0}", {10}), "没有足够的金币 10");
}

}  // namespace
