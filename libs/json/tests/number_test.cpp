// Floats read from text are the nearest double to their decimal, bit for bit
// what std::from_chars gives, on both sides of the limits of the parser's
// exact one-operation path (2^53, 19 and 20 digits, powers of ten up to 22).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <expected>
#include <random>
#include <string>

#include "json/parse.hpp"

namespace {

void expect_as_from_chars(const std::string& text) {
  double expected = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
  ASSERT_EQ(error, std::errc()) << text;
  ASSERT_EQ(end, text.data() + text.size()) << text;
  const auto parsed = json::parse(text);
  ASSERT_TRUE(parsed) << text << ": " << parsed.error().message;
  ASSERT_TRUE(parsed->if_float()) << text;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(*parsed->if_float()), std::bit_cast<std::uint64_t>(expected)) << text;
  // With text after it, where short numbers take the quicker path.
  const auto followed = json::parse(text + std::string(40, ' '));
  ASSERT_TRUE(followed && followed->if_float()) << text;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(*followed->if_float()), std::bit_cast<std::uint64_t>(expected)) << text;
}

class Decimals : public testing::TestWithParam<const char*> {};

TEST_P(Decimals, MatchFromCharsBitForBit) {
  expect_as_from_chars(GetParam());
  expect_as_from_chars(std::string("-") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    NearTheExactPathsLimits, Decimals,
    testing::Values(
        // around 2^53 as the significand
        "9007199254740991.0", "9007199254740992.0", "9007199254740993.0", "9007199254740993e-3", "9007199254740992e22",
        "9007199254740992e-22", "9007199254740993e22", "9007199254740993e-22", "900719925474099.3e1",
        // 19 and 20 significant digits
        "1234567890123456789e0", "1234567890123456789e-5", "12345678901234567890e0", "12345678901234567890e-5",
        "9999999999999999999.0", "18446744073709551615.0", "18446744073709551616.0", "0.1234567890123456789",
        "0.12345678901234567890",
        // powers of ten at and beyond 22
        "1e22", "1e23", "1e-22", "1e-23", "4.5e22", "4.5e23", "4.5e-22", "4.5e-23", "123.456e20", "123.456e21",
        "0.000000000000000000001", "0.0000000000000000000001", "100000000000000000000000e-2", "1.5e+22", "7e-0",
        // zeros, subnormals, the largest double, classic hard cases
        "0.0", "0e22", "0e-23", "0e400", "0.000e-999", "4.9e-324", "2.2250738585072011e-308",
        "2.2250738585072014e-308", "1.7976931348623157e308", "0.1", "0.3", "0.30000000000000004",
        "2.5", "3.5", "1e-7", "8.589973e9", "0.7e1"));

// Integers no 64-bit kind holds are read as floats.
TEST(Decimals, IntegersBeyondThe64BitKindsMatchFromChars) {
  for (const char* text : {"-9223372036854775809", "18446744073709551616", "-18446744073709551616",
                           "123456789012345678901234567890"})
    expect_as_from_chars(text);
}

// Digits are taken up to eight at a time where eight bytes of text remain, one
// at a time near the end: every length of run, at every distance from the end,
// reads the same number.
TEST(Decimals, DigitRunsOfEveryLengthReadTheSameWhereverTheTextEnds) {
  const std::string digits = "98765432109876543210987";
  for (std::size_t length = 1; length <= digits.size(); ++length) {
    const std::string run = digits.substr(0, length);
    for (const std::string& number : {run, "0." + run, "1" + run + ".5", run + "e-3", "7." + run + "e2"}) {
      for (const std::size_t padding : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 32, 40}) {
        const std::string text = number + std::string(padding, ' ');
        const auto parsed = json::parse(text);
        ASSERT_TRUE(parsed) << text;
        std::uint64_t integer = 0;
        if (const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), integer);
            error == std::errc() && end == number.data() + number.size()) {
          ASSERT_TRUE(parsed->if_unsigned()) << text;
          EXPECT_EQ(*parsed->if_unsigned(), integer) << text;
          continue;
        }
        double expected = 0;
        std::from_chars(number.data(), number.data() + number.size(), expected);
        ASSERT_TRUE(parsed->if_float()) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*parsed->if_float()), std::bit_cast<std::uint64_t>(expected)) << text;
      }
    }
  }
}

// What a parse gives, spelled so that any difference shows: the error text,
// or the number's kind and bits.
std::string outcome(const std::expected<json::Value, json::Error>& parsed) {
  if (!parsed) return "error " + parsed.error().message;
  const json::Value& item = parsed->if_array()->front();
  if (const auto* u = item.if_unsigned()) return fmt::format("unsigned {}", *u);
  if (const auto* i = item.if_signed()) return fmt::format("signed {}", *i);
  if (const auto* d = item.if_float()) return fmt::format("float {:#x}", std::bit_cast<std::uint64_t>(*d));
  return "not a number";
}

// Short numbers are read by a quicker path when enough text follows them; it
// must give what the full reader gives near the end of the text, errors included.
TEST(Decimals, NumbersReadTheSameWithMuchOrLittleTextAfterThem) {
  for (const char* number :
       {"0", "-0", "7", "-7", "123", "-123", "1234567890123456789", "-9223372036854775808", "-9223372036854775809",
        "9999999999999999999", "18446744073709551615", "18446744073709551616", "0.5", "-0.0", "3.0180542",
        "-9.99999999", "0.1234567890123456789", "0.12345678901234567890", "123456789.0123456789",
        "1.23456789012345678", "12345678901.2345678", "9007199254740992.0", "9007199254740993.0", "1.5e3", "1.5E-3",
        "2e0", "01", "-01", "00.5", "-", "-a", "1.", "1.e3", "1.5e", "1.5e+", ".5", "1.5x", "1x", "-0x1",
        // exponents of one to three digits, and those just beyond
        "1e-2", "-1e-2", "1e22", "1e23", "1e-22", "1e-23", "2.5E+022", "7e-007", "0e400", "-0e5", "9e999",
        "1e0400", "1.5e+300", "123456789012345678e-5", "1234567890123456789e2", "9007199254740993e1", "1e", "1e-",
        "1e+", "1e+x", "1ex", "1.5e-2e", "1E5.5", "-1.25e-1"}) {
    const std::string text = fmt::format("[{}]", number);
    for (const std::size_t tail : {0, 8, 24, 31, 32, 40}) {
      EXPECT_EQ(outcome(json::parse(text + std::string(tail, ' '))), outcome(json::parse(text)))
          << number << " with " << tail << " bytes after";
    }
  }
}

TEST(Decimals, NegativeZeroIsAFloatWithItsSign) {
  for (const char* text : {"-0", "-0.0", "-0e5", "-0.000e-30"}) {
    const auto parsed = json::parse(text);
    ASSERT_TRUE(parsed && parsed->if_float()) << text;
    EXPECT_TRUE(std::signbit(*parsed->if_float())) << text;
  }
}

TEST(Decimals, RandomDecimalsMatchFromChars) {
  std::mt19937_64 random(20261217);
  for (int round = 0; round < 20000; ++round) {
    // Up to 21 digits with the point anywhere and exponents around the limits.
    std::string digits = std::to_string(random() % 10'000'000'000ull) + std::to_string(random());
    digits.resize(1 + random() % std::min<std::size_t>(digits.size(), 21));
    const std::size_t point = random() % (digits.size() + 1);
    std::string text = digits.substr(0, point == 0 ? 1 : point);
    if (point != 0 && point < digits.size()) text += "." + digits.substr(point);
    text += fmt::format("e{}", static_cast<int>(random() % 61) - 30);
    expect_as_from_chars(text);
    // Inside a document, with text after it to read eight bytes at a time.
    const auto listed = json::parse("[" + text + ",0,0,0,0]");
    ASSERT_TRUE(listed && listed->if_array()->front().if_float()) << text;
    EXPECT_EQ(*listed->if_array()->front().if_float(), *json::parse(text)->if_float()) << text;
  }
}

}  // namespace
