#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/float_text.hpp"

namespace base {
namespace {

// Texts where a reader's rules show: signs, spaces, partial numbers and
// exponents, hexadecimal, the words, and the edges of both types' ranges.
constexpr std::string_view kTexts[] = {
    "1.5", "-2", "0", "-0", "00012", "5.", ".5", "-.5e-2", "1.5.3", "12abc", "3.25E+2", "1e", "1e+", "1e-3x",
    "+1", " 1", "", "-", ".", "-.", "e5", "-e5", "0x1p3", "x",
    "inf", "-INF", "Infinity", "infinit", "-infinityx", "nan", "-NaN", "nan(abc)", "nan(", "nan(1_a)x", "nan(a-b)",
    "1e400", "-1e400", "1e-400", "0e999999", "0.000e-999", "1e-310", "4.9e-324", "2e-324", "3.4e38", "3.5e38",
    "-3.5e38", "1e-45", "1e-46", "1e-39", "0.1", "123456789012345678901234567890", "1.00000005960464477539062"};

template <typename T>
void expect_like_std(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  T want = 42, got = 42;
  const auto std_result = std::from_chars(first, last, want);
  const auto ours = detail::float_from_chars_c(first, last, got);
  EXPECT_EQ(ours.ptr - first, std_result.ptr - first) << text;
  EXPECT_EQ(ours.ec, std_result.ec) << text;
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << text;
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << text;
  } else {
    // Bit for bit: the same rounding, and -0 stays negative.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof(T)), 0) << text << ": " << got << " against " << want;
  }
}

TEST(FloatFromChars, TheCLocaleReaderFollowsStdFromChars) {
  for (const std::string_view text : kTexts) {
    expect_like_std<float>(text);
    expect_like_std<double>(text);
  }
}

TEST(FloatFromChars, ReadsOnlyWithinTheGivenRange) {
  // The digits after the range's end are not read, nor is a number cut at a sign.
  constexpr std::string_view text = "2.5e37";
  double value = 0;
  const auto result = float_from_chars(text.data(), text.data() + 3, value);
  EXPECT_EQ(result.ec, std::errc{});
  EXPECT_EQ(result.ptr, text.data() + 3);
  EXPECT_EQ(value, 2.5);
  float small = 7;
  EXPECT_EQ(detail::float_from_chars_c(text.data(), text.data() + 4, small).ptr, text.data() + 3);
  EXPECT_EQ(small, 2.5f);
}

}  // namespace
}  // namespace base
