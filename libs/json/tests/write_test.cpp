// The writer: float forms, escapes, compact and pretty layout, and round trips.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "json/parse.hpp"
#include "json/write.hpp"

namespace {

// Each case is checked both ways: the value must give exactly this text, and the text must parse
// back to a float, not an integer. That is why whole numbers keep a ".0" unless an exponent
// already marks them, as in "1e21".
TEST(Write, FloatsAreShortestAndAlwaysReadBackAsFloats) {
  struct Case {
    double value;
    const char* text;
  };
  // The cases pin where the notation changes: 1e15 is written out in full but 1e16 takes an
  // exponent, and 0.0001 stays positional.
  for (const Case& c : {Case{1.0, "1.0"}, Case{0.1, "0.1"}, Case{1e21, "1e21"}, Case{-0.0, "-0.0"},
                        Case{1.5e-7, "1.5e-7"}, Case{0.0001, "0.0001"}, Case{123456.789, "123456.789"},
                        Case{1e15, "1000000000000000.0"}, Case{1e16, "1e16"}, Case{-2.5, "-2.5"},
                        Case{5e-324, "5e-324"}, Case{1.7976931348623157e308, "1.7976931348623157e308"}}) {
    const std::string text = json::to_text(json::Value(c.value));
    EXPECT_EQ(text, c.text);
    const auto back = json::parse(text);
    ASSERT_TRUE(back && back->if_float()) << text;
    // Comparing bits catches a lost sign, since -0.0 == 0.0 holds for doubles.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back->if_float()), std::bit_cast<std::uint64_t>(c.value)) << text;
  }
}

TEST(Write, SingleFloatsUseTheShortest32BitForm) {
  EXPECT_EQ(json::to_text(json::Value::single(0.1f)), "0.1");
  // Widening 0.1f to double first exposes its rounding error, so the short form depends on
  // building the value with `single`.
  EXPECT_EQ(json::to_text(json::Value(static_cast<double>(0.1f))), "0.10000000149011612");
  EXPECT_EQ(json::to_text(json::Value::single(16777216.0f)), "16777216.0");
  EXPECT_EQ(json::to_text(json::Value::single(3.4028235e38f)), "3.4028235e38");
  for (float f : {0.1f, 0.15f, 0.22f, 1.0f / 3.0f, 1e-10f, 7.0e-45f}) {
    const auto back = json::parse(json::to_text(json::Value::single(f)));
    // The text is read as a double, and narrowing it must land on the same float, even for the
    // subnormal 7.0e-45f.
    EXPECT_EQ(static_cast<float>(*back->if_float()), f);
  }
}

TEST(Write, NonFiniteFloatsAreRefused) {
  EXPECT_FALSE(json::format_double(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(json::format_double(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(json::format_float(-std::numeric_limits<float>::infinity()));
  // A value tree cannot hold them: they become null.
  EXPECT_EQ(json::to_text(json::Value(std::nan(""))), "null");
  EXPECT_EQ(json::to_text(json::Value::single(std::numeric_limits<float>::infinity())), "null");
}

TEST(Write, EscapesStrings) {
  EXPECT_EQ(json::to_text(json::Value("a\"b\\c\n\t\x01\x1f\x7f/é")), "\"a\\\"b\\\\c\\n\\t\\u0001\\u001f\x7f/é\"");
}

TEST(Write, CompactAndPrettyLayouts) {
  const auto v = json::parse(R"({"a":[1,-2,{"b":null}],"c":{},"d":[],"e":"x"})");
  ASSERT_TRUE(v);
  EXPECT_EQ(json::to_text(*v), R"({"a":[1,-2,{"b":null}],"c":{},"d":[],"e":"x"})");
  // Empty containers stay on one line, and no newline follows the last brace.
  EXPECT_EQ(json::to_text(*v, json::Style::Pretty),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    -2,\n"
            "    {\n"
            "      \"b\": null\n"
            "    }\n"
            "  ],\n"
            "  \"c\": {},\n"
            "  \"d\": [],\n"
            "  \"e\": \"x\"\n"
            "}");
}

TEST(Write, WriteThenParseGivesTheSameTree) {
  const char* text = R"({"z":[true,false,null,0,18446744073709551615,-9223372036854775808,0.5,"\u0000é"],"a":{"k":[[]]}})";
  const auto first = json::parse(text);
  ASSERT_TRUE(first);
  for (json::Style style : {json::Style::Compact, json::Style::Pretty}) {
    const auto again = json::parse(json::to_text(*first, style));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
  }
}

}  // namespace
