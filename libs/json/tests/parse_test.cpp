// The parser: accepted language, number kinds, syntax messages with their
// positions, the nesting limit, and the key-order and repeated-key settings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "json/parse.hpp"
#include "json/text_source.hpp"
#include "json/write.hpp"

namespace {

struct SyntaxCase {
  std::string text;
  std::string message;
};

class SyntaxErrors : public testing::TestWithParam<SyntaxCase> {};

TEST_P(SyntaxErrors, GiveTheExactMessageAndPosition) {
  const auto result = json::parse(GetParam().text);
  ASSERT_FALSE(result) << GetParam().text;
  EXPECT_EQ(result.error().message, GetParam().message) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SyntaxErrors,
    testing::Values(SyntaxCase{"", "EOF while parsing a value at line 1 column 0"},
                    SyntaxCase{"   ", "EOF while parsing a value at line 1 column 3"},
                    SyntaxCase{"[", "EOF while parsing a list at line 1 column 1"},
                    SyntaxCase{"[1", "EOF while parsing a list at line 1 column 2"},
                    SyntaxCase{"[1,", "EOF while parsing a value at line 1 column 3"},
                    SyntaxCase{"{", "EOF while parsing an object at line 1 column 1"},
                    SyntaxCase{R"({"a")", "EOF while parsing an object at line 1 column 4"},
                    SyntaxCase{R"({"a":)", "EOF while parsing a value at line 1 column 5"},
                    SyntaxCase{R"("abc)", "EOF while parsing a string at line 1 column 4"},
                    SyntaxCase{R"({"a" 1})", "expected `:` at line 1 column 6"},
                    SyntaxCase{"[1 2]", "expected `,` or `]` at line 1 column 4"},
                    SyntaxCase{R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
                    SyntaxCase{"nul", "EOF while parsing a value at line 1 column 3"},
                    SyntaxCase{"nulx", "expected ident at line 1 column 4"},
                    SyntaxCase{"tRue", "expected ident at line 1 column 2"},
                    SyntaxCase{"[x]", "expected value at line 1 column 2"},
                    SyntaxCase{"[,1]", "expected value at line 1 column 2"},
                    SyntaxCase{R"("\x")", "invalid escape at line 1 column 3"},
                    // Reading stops just after the digit that is not hex.
                    SyntaxCase{R"("\uG000")", "invalid escape at line 1 column 4"},
                    SyntaxCase{R"("\u1G00")", "invalid escape at line 1 column 5"},
                    SyntaxCase{R"("\u12G4")", "invalid escape at line 1 column 6"},
                    SyntaxCase{R"("\uD800\uG000")", "invalid escape at line 1 column 10"},
                    SyntaxCase{R"("\u12")", "EOF while parsing a string at line 1 column 6"},
                    SyntaxCase{"01", "invalid number at line 1 column 2"},
                    SyntaxCase{"-x", "invalid number at line 1 column 2"},
                    SyntaxCase{"1.x", "invalid number at line 1 column 3"},
                    SyntaxCase{"1.", "EOF while parsing a value at line 1 column 2"},
                    SyntaxCase{"1e+", "EOF while parsing a value at line 1 column 3"},
                    SyntaxCase{"1ex", "invalid number at line 1 column 3"},
                    SyntaxCase{"1e400", "number out of range at line 1 column 5"},
                    SyntaxCase{"-1e400", "number out of range at line 1 column 6"},
                    // The exponent's tenth digit takes it beyond a 32-bit signed integer.
                    SyntaxCase{"1e99999999999999999999", "number out of range at line 1 column 12"},
                    SyntaxCase{"[0.5E+2147483648]", "number out of range at line 1 column 16"},
                    SyntaxCase{R"("\ud800")", "unexpected end of hex escape at line 1 column 8"},
                    SyntaxCase{R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
                    SyntaxCase{R"("\udc00")", "lone leading surrogate in hex escape at line 1 column 7"},
                    SyntaxCase{"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
                    SyntaxCase{"\"\xff\"", "invalid unicode code point at line 1 column 3"},
                    SyntaxCase{"{1:2}", "key must be a string at line 1 column 2"},
                    SyntaxCase{R"({"a":1,2:3})", "key must be a string at line 1 column 8"},
                    SyntaxCase{"[1,]", "trailing comma at line 1 column 4"},
                    SyntaxCase{R"({"a":1,})", "trailing comma at line 1 column 8"},
                    SyntaxCase{"1 2", "trailing characters at line 1 column 3"},
                    SyntaxCase{"{}\n\n x", "trailing characters at line 3 column 2"},
                    SyntaxCase{"[\n  1,\n  ?\n]", "expected value at line 3 column 3"},
                    // White space around every separator, and a separator after a nested container.
                    SyntaxCase{"[ 1 , ]", "trailing comma at line 1 column 7"},
                    SyntaxCase{R"({ "a" : 1 , })", "trailing comma at line 1 column 13"},
                    SyntaxCase{"[ , 1]", "expected value at line 1 column 3"},
                    SyntaxCase{"{ , }", "key must be a string at line 1 column 3"},
                    SyntaxCase{"[1 ,", "EOF while parsing a value at line 1 column 4"},
                    SyntaxCase{"[1 , ", "EOF while parsing a value at line 1 column 5"},
                    SyntaxCase{R"({"a":1 )", "EOF while parsing an object at line 1 column 7"},
                    SyntaxCase{R"({"a":1 , )", "EOF while parsing a value at line 1 column 9"},
                    SyntaxCase{"[ ", "EOF while parsing a list at line 1 column 2"},
                    SyntaxCase{"{ ", "EOF while parsing an object at line 1 column 2"},
                    SyntaxCase{"[[1] x]", "expected `,` or `]` at line 1 column 6"},
                    SyntaxCase{R"({"a":{} "b":1})", "expected `,` or `}` at line 1 column 9"},
                    SyntaxCase{R"([{"a":[]},{"b":{}} ,])", "trailing comma at line 1 column 21"},
                    SyntaxCase{R"({"a":[1,{}] , "b" })", "expected `:` at line 1 column 19"},
                    // What follows a comma with no white space between, and with some.
                    SyntaxCase{"[1,\n]", "trailing comma at line 2 column 1"},
                    SyntaxCase{"[1,\x01]", "expected value at line 1 column 4"},
                    SyntaxCase{"[1,x]", "expected value at line 1 column 4"},
                    SyntaxCase{"[1,}", "expected value at line 1 column 4"},
                    SyntaxCase{R"([1,"a",])", "trailing comma at line 1 column 8"},
                    SyntaxCase{"[[1],]", "trailing comma at line 1 column 6"},
                    SyntaxCase{"[1,\t", "EOF while parsing a value at line 1 column 4"},
                    SyntaxCase{"[1,\t2,]", "trailing comma at line 1 column 7"},
                    SyntaxCase{"{\"a\":1,\n}", "trailing comma at line 2 column 1"},
                    SyntaxCase{"{\"a\":1,\t\"b\"}", "expected `:` at line 1 column 12"},
                    SyntaxCase{R"({"a":1,"b"})", "expected `:` at line 1 column 11"},
                    SyntaxCase{R"({"a":1,x})", "key must be a string at line 1 column 8"},
                    SyntaxCase{"{\"a\":1,\x01}", "key must be a string at line 1 column 8"},
                    SyntaxCase{R"({"a":1,])", "key must be a string at line 1 column 8"},
                    SyntaxCase{R"({"a":1,")", "EOF while parsing a string at line 1 column 8"},
                    SyntaxCase{R"({"a":1,)", "EOF while parsing a value at line 1 column 7"},
                    SyntaxCase{R"({"a":1,"b":2,})", "trailing comma at line 1 column 14"},
                    SyntaxCase{R"({"a":{},})", "trailing comma at line 1 column 9"}));

TEST(Parse, KeepsTheThreeNumberKindsApart) {
  struct Case {
    const char* text;
    json::Kind kind;
  };
  for (const Case& c : {Case{"0", json::Kind::Unsigned}, Case{"18446744073709551615", json::Kind::Unsigned},
                        Case{"18446744073709551616", json::Kind::Float}, Case{"-1", json::Kind::Signed},
                        Case{"-9223372036854775808", json::Kind::Signed}, Case{"-9223372036854775809", json::Kind::Float},
                        Case{"-0", json::Kind::Float}, Case{"1.0", json::Kind::Float}, Case{"1e2", json::Kind::Float},
                        Case{"1E-2", json::Kind::Float}}) {
    const auto v = json::parse(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->kind(), c.kind) << c.text;
  }
  EXPECT_EQ(*json::parse("18446744073709551615")->if_unsigned(), UINT64_MAX);
  EXPECT_EQ(*json::parse("-9223372036854775808")->if_signed(), INT64_MIN);
  EXPECT_TRUE(std::signbit(*json::parse("-0")->if_float()));
  EXPECT_EQ(*json::parse("1e-400")->if_float(), 0.0);
  EXPECT_EQ(*json::parse("0.1")->if_float(), 0.1);
  EXPECT_EQ(*json::parse("0e99999")->if_float(), 0.0);
  // An exponent beyond 32 bits that cannot make the number large gives zero, keeping the sign.
  EXPECT_EQ(*json::parse("0e99999999999999999999")->if_float(), 0.0);
  EXPECT_EQ(*json::parse("1e-99999999999999999999")->if_float(), 0.0);
  EXPECT_TRUE(std::signbit(*json::parse("-1.5e-99999999999999999999")->if_float()));
}

TEST(Parse, DecodesStrings) {
  const auto v = json::parse(R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00é")");
  ASSERT_TRUE(v) << v.error().message;
  EXPECT_EQ(*v->if_string(), "a\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80\xc3\xa9");
}

// Text from outside may hold half of a surrogate pair (a name cut inside an
// emoji): on request each lone half reads as U+FFFD, in keys and values, and
// whatever follows it reads as usual.
TEST(Parse, LoneSurrogatesReadAsReplacementCharactersOnRequest) {
  const json::ParseOptions replace{json::KeyOrder::Document, json::DuplicateKeys::LastWins,
                                   json::LoneSurrogates::Replace};
  struct Case {
    const char* text;
    const char* read;
  };
  const Case cases[] = {
      {R"("Ann \ud83d")", "Ann \xEF\xBF\xBD"},
      {R"("\ude00 Ann")", "\xEF\xBF\xBD Ann"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\ud800\u0041")", "\xEF\xBF\xBD" "A"},
      {R"("\ud800\ud800\udc00")", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {R"("\ud800\n")", "\xEF\xBF\xBD\n"},
      {R"("\ud800\u00")", nullptr},  // a broken escape stays a fault
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto value = json::parse(c.text, replace);
    if (!c.read) {
      EXPECT_FALSE(value);
      continue;
    }
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ(*value->if_string(), c.read);
    if (std::string_view(c.text) != R"("\ud83d\ude00")") {
      EXPECT_FALSE(json::parse(c.text)) << "refused unless asked";
    }
  }
  auto object = json::parse(R"({"\udc00":1})", replace);
  ASSERT_TRUE(object) << object.error().message;
  EXPECT_NE(object->if_object()->find("\xEF\xBF\xBD"), nullptr);
}

TEST(Parse, NestingLimitHoldsAtLevel128) {
  const std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(json::parse(ok));
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  const auto r = json::parse(deep);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "recursion limit exceeded at line 1 column 128");
  std::string nested;
  for (int i = 0; i < 130; ++i) nested += R"({"a":)";
  EXPECT_EQ(json::parse(nested).error().message, "recursion limit exceeded at line 1 column 636");
}

TEST(Parse, KeyOrderAndRepeatedKeysAreSettings) {
  const char* text = R"({"sky":1,"camera":2,"sky":3})";
  const auto document = json::parse(text, {json::KeyOrder::Document, json::DuplicateKeys::LastWins});
  EXPECT_EQ(json::to_text(*document), R"({"sky":3,"camera":2})");
  const auto sorted = json::parse(text, json::kSortedTree);
  EXPECT_EQ(json::to_text(*sorted), R"({"camera":2,"sky":3})");
  EXPECT_EQ(sorted->if_object()->order(), json::KeyOrder::Ascending);
  const auto kept = json::parse(text, json::kBufferedTree);
  EXPECT_EQ(json::to_text(*kept), R"({"sky":1,"camera":2,"sky":3})");
  const auto refused = json::parse(text, {json::KeyOrder::Document, json::DuplicateKeys::Error});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "duplicate field `sky` at line 1 column 25");
}

TEST(Parse, RepeatedKeysInLargeObjectsKeepFirstPlaceAndLastValue) {
  std::string text = "{";
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += R"("k3":"last","k0":"zero"})";
  const auto v = json::parse(text);
  ASSERT_TRUE(v);
  const json::Object& o = *v->if_object();
  ASSERT_EQ(o.size(), 40u);
  EXPECT_EQ(o[0].key, "k0");
  EXPECT_EQ(*o[0].value.if_string(), "zero");
  EXPECT_EQ(*o[3].value.if_string(), "last");
  EXPECT_EQ(*o.find("k39")->if_unsigned(), 39u);
}

// A refused repeat names the first key, in document order, that repeats an
// earlier one, in small objects (compared in pairs) and large ones (hashed).
TEST(Parse, TheFirstRepeatedKeyIsRefused) {
  struct Case {
    std::string text;
    const char* message;
  };
  std::string large = "{";
  for (int i = 39; i >= 0; --i) large += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  for (const Case& c : {
           Case{R"({"b":1,"a":2,"b":3,"a":4})", "duplicate field `b` at line 1 column 16"},
           Case{R"({"ab":1,"ba":2,"a":3,"ab":4})", "duplicate field `ab` at line 1 column 25"},
           Case{large + R"("k5":"x","k1":"y"})", "duplicate field `k5` at line 1 column 345"},
       }) {
    const auto refused = json::parse(c.text, {json::KeyOrder::Document, json::DuplicateKeys::Error});
    ASSERT_FALSE(refused) << c.text;
    EXPECT_EQ(refused.error().message, c.message);
  }
  // Sorted, the same large object keeps each key once with its last value.
  const auto sorted = json::parse(large + R"("k5":"x","k1":"y"})", json::kSortedTree);
  ASSERT_TRUE(sorted);
  const json::Object& o = *sorted->if_object();
  ASSERT_EQ(o.size(), 40u);
  EXPECT_EQ(o[0].key, "k0");
  EXPECT_EQ(o[1].key, "k1");
  EXPECT_EQ(*o[1].value.if_string(), "y");
  EXPECT_EQ(o[2].key, "k10");
  EXPECT_EQ(*o.find("k5")->if_string(), "x");
  EXPECT_EQ(*o.find("k39")->if_unsigned(), 39u);
}

// Keys with escapes are held decoded while their object is open, beside keys
// read in place, through nested objects and strings decoded in between.
TEST(Parse, KeysWithEscapesAreComparedAndSortedDecoded) {
  const char* text = R"({"a\u0062":1,"\u0078":{"\u0079":"\u007a","w":[{"\u0076":0}]},"b\u0061":2,"ab":3})";
  const auto sorted = json::parse(text, json::kSortedTree);
  ASSERT_TRUE(sorted);
  EXPECT_EQ(json::to_text(*sorted), R"({"ab":3,"ba":2,"x":{"w":[{"v":0}],"y":"z"}})");
  const auto refused = json::parse(text, {json::KeyOrder::Document, json::DuplicateKeys::Error});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "duplicate field `ab` at line 1 column 77");
}

// Readers of integers wider than 64 bits need the digits themselves: a
// number read from text carries its spelling, white space and what follows
// left out.
TEST(Parse, NumbersReadFromTextCarryTheirSpelling) {
  for (const char* number : {"0", "340282366920938463463374607431768211455", "-12", "1.5e3"}) {
    const std::string text = std::string(" ") + number + " ,";
    json::TextSource source(text);
    ASSERT_EQ(source.peek(), json::Peek::Number) << number;
    json::Number n;
    ASSERT_TRUE(source.take_number(n)) << number;
    EXPECT_EQ(n.text, number);
  }
}

}  // namespace
