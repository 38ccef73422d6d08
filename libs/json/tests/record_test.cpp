// The record engine on its three roads: straight from text (positions,
// document order, repeats refused), a parsed value tree (ascending order, last
// value wins, no positions) and buffered element content.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "records.hpp"

namespace {

using fixture::Probe;

// Folds a result into one string, so a table row can state success and failure alike. Success
// gives "ok" whatever was read, so the values themselves need checks of their own.
template <typename T>
std::string outcome(const std::expected<T, json::Error>& r) {
  return r ? std::string("ok") : r.error().message;
}
template <typename T>
std::string on_text(std::string_view text) {
  return outcome(json::read<T>(text));
}
// The text is still parsed before the record is filled, so a syntax fault such as trailing
// characters carries its position here too; only the faults found while filling the record come
// without one.
template <typename T>
std::string on_tree(std::string_view text) {
  return outcome(json::read<T>(text, json::kTreeRoad));
}
template <typename T>
std::string on_buffer(std::string_view text) {
  return outcome(json::read<T>(text, json::kBufferRoad));
}

// The unknown-field message lists the keys in this order, so a key added to Probe or moved there
// has to change here as well. The count of 20 also appears as a number in the array-form messages
// below.
const std::string kProbeKeys =
    "one of `name`, `u8`, `u16`, `u32`, `u64`, `index`, `i8`, `i16`, `i32`, `i64`, `f32`, `f64`, `flag`, `maybe`, "
    "`list`, `vec`, `map`, `inner`, `ease`, `opts`";

// Integer members sit at a limit of their type, so a road that passed them through a narrower type
// or a double would lose digits, as with 18446744073709551615.
TEST(Record, ReadsEveryKindTheSameOnEachRoad) {
  const char* text = R"({"name":"p","u8":255,"u16":65535,"u32":4294967295,"u64":18446744073709551615,"index":7,
    "i8":-128,"i16":-32768,"i32":-2147483648,"i64":-9223372036854775808,"f32":0.1,"f64":0.1,"flag":true,
    "maybe":2,"list":[1,2],"vec":[1,2.5,-3],"map":{"b":1,"a":2,"b":3},"inner":[2],"ease":"step",
    "opts":{"z":1,"a":[null]}})";
  Probe want;
  want.name = "p";
  want.u8 = 255;
  want.u16 = 65535;
  want.u32 = 4294967295u;
  want.u64 = UINT64_MAX;
  want.index = 7;
  want.i8 = -128;
  want.i16 = -32768;
  want.i32 = INT32_MIN;
  want.i64 = INT64_MIN;
  // The text has 0.1 for both f32 and f64; each must be rounded to its own width, and 0.1f differs
  // from 0.1.
  want.f32 = 0.1f;
  want.f64 = 0.1;
  want.flag = true;
  want.maybe = 2.0f;
  want.list = {1, 2};
  want.vec = {1, 2.5f, -3};
  // The text names "b" twice, first 1 and then 3. A repeat inside a map is settled by the last
  // value, even straight from text, where a repeated key of the record itself is refused.
  want.map = {{"a", 2}, {"b", 3}};
  // The text gives inner as [2], the array form cut short: the 2 goes to the first member and the
  // second one falls back to its default of 0.
  want.inner = {2, 0};
  want.ease = fixture::Ease::Step;
  want.opts = *json::parse(R"({"z":1,"a":[null]})")->if_object();

  const auto from_text = json::read<Probe>(text);
  ASSERT_TRUE(from_text) << from_text.error().message;
  EXPECT_EQ(*from_text, want);
  // These roads are compared member by member, not as a whole record: want.opts has "z" before
  // "a", while the tree road delivers "a" first.
  for (const json::Road& road : {json::kTreeRoad, json::kBufferRoad, json::kSceneTextRoad}) {
    const auto r = json::read<Probe>(text, road);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->vec, want.vec);
    EXPECT_EQ(r->map, want.map);
    EXPECT_EQ(r->u64, want.u64);
    EXPECT_EQ(r->ease, want.ease);
  }
  // The sorted tree keeps the object it holds in ascending order.
  EXPECT_EQ(json::to_text(json::Value(json::read<Probe>(text, json::kTreeRoad)->opts)), R"({"a":[null],"z":1})");
}

TEST(Record, AbsentKeysTakeTheirDefaults) {
  // Both forms name only the required key. The array form is filled by position, so ["p"] sets
  // name and leaves the 19 later members at their defaults.
  for (const char* text : {R"({"name":"p"})", R"(["p"])"}) {
    const auto r = json::read<Probe>(text);
    ASSERT_TRUE(r) << text;
    Probe want;
    want.name = "p";
    EXPECT_EQ(*r, want);
  }
  // No key of Inner is required, so an empty object and an empty array both give the default
  // record.
  EXPECT_EQ(json::read<fixture::Inner>("{}"), fixture::Inner{});
  EXPECT_EQ(json::read<fixture::Inner>("[]"), fixture::Inner{});
  // An optional member takes an explicit null as empty, the same result as leaving the key out. A
  // plain member refuses null, as the u64 row in the table below shows.
  EXPECT_EQ(json::read<Probe>(R"({"name":"p","maybe":null})")->maybe, std::nullopt);
}

// One row of the table: the document and the outcome wanted on each road. Because an empty buffer
// text stands for "same as the tree", a row where only the buffer road accepts has to spell out
// "ok".
struct ErrorCase {
  std::string json;
  std::string text;    // straight from text
  std::string tree;    // parsed tree
  std::string buffer;  // buffered content; empty: as the tree
};

class RecordErrors : public testing::TestWithParam<ErrorCase> {};

// Each row is streamed into the failure message, since the three expectations are shared by the
// whole table and would not tell which document failed.
TEST_P(RecordErrors, OnEachRoad) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(on_text<Probe>(c.json), c.text) << c.json;
  EXPECT_EQ(on_tree<Probe>(c.json), c.tree) << c.json;
  EXPECT_EQ(on_buffer<Probe>(c.json), c.buffer.empty() ? c.tree : c.buffer) << c.json;
}

// A column counts the characters consumed so far. In {"name":"a","u8":256} the digits fill columns
// 18 to 20, so the range error is at 20; a missing field is noticed only at the closing brace.
// Text and tree word a surplus differently: for "vec":[1,2,3,4] the text reader takes three
// numbers, wants a bracket and meets the 4 at column 26, while the tree already knows the length
// is 4. An "ok" beside an error marks a case where the roads differ on purpose of the table, such
// as a repeated name.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordErrors,
    testing::Values(
        ErrorCase{R"({"u8":1})", "missing field `name` at line 1 column 8", "missing field `name`", ""},
        ErrorCase{R"({"name":"a","Name":1})", "unknown field `Name`, expected " + kProbeKeys + " at line 1 column 18",
                  "unknown field `Name`, expected " + kProbeKeys, ""},
        ErrorCase{R"({"name":"a","u8":256})", "invalid value: integer `256`, expected u8 at line 1 column 20",
                  "invalid value: integer `256`, expected u8", ""},
        ErrorCase{R"({"name":"a","u16":-1})", "invalid value: integer `-1`, expected u16 at line 1 column 20",
                  "invalid value: integer `-1`, expected u16", ""},
        ErrorCase{R"({"name":"a","u32":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 21",
                  "invalid type: floating point `1.0`, expected u32", ""},
        ErrorCase{R"({"name":"a","u32":4294967296})",
                  "invalid value: integer `4294967296`, expected u32 at line 1 column 28",
                  "invalid value: integer `4294967296`, expected u32", ""},
        ErrorCase{R"({"name":"a","u64":null})", "invalid type: null, expected u64 at line 1 column 22",
                  "invalid type: null, expected u64", ""},
        ErrorCase{R"({"name":"a","index":-1})", "invalid value: integer `-1`, expected usize at line 1 column 22",
                  "invalid value: integer `-1`, expected usize", ""},
        ErrorCase{R"({"name":"a","i64":9223372036854775808})",
                  "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 37",
                  "invalid value: integer `9223372036854775808`, expected i64", ""},
        ErrorCase{R"({"name":"a","flag":1})", "invalid type: integer `1`, expected a boolean at line 1 column 20",
                  "invalid type: integer `1`, expected a boolean", ""},
        ErrorCase{R"({"name":5})", "invalid type: integer `5`, expected a string at line 1 column 9",
                  "invalid type: integer `5`, expected a string", ""},
        ErrorCase{R"({"name":"a","list":"x\ty"})",
                  R"(invalid type: string "x\ty", expected a sequence at line 1 column 25)",
                  R"(invalid type: string "x\ty", expected a sequence)", ""},
        ErrorCase{R"({"name":"a","vec":[1,2]})", "invalid length 2, expected an array of length 3 at line 1 column 23",
                  "invalid length 2, expected an array of length 3", ""},
        ErrorCase{R"({"name":"a","vec":[1,2,"3"]})", R"(invalid type: string "3", expected f32 at line 1 column 26)",
                  R"(invalid type: string "3", expected f32)", ""},
        ErrorCase{R"({"name":"a","vec":[1,2,3,4]})", "trailing characters at line 1 column 26",
                  "invalid length 4, expected fewer elements in array", "invalid length 4, expected 3 elements in sequence"},
        ErrorCase{R"({"name":"a","inner":5})", "invalid type: integer `5`, expected struct Inner at line 1 column 21",
                  "invalid type: integer `5`, expected struct Inner", ""},
        ErrorCase{R"({"name":"a","inner":null})", "invalid type: null, expected struct Inner at line 1 column 24",
                  "invalid type: null, expected struct Inner", ""},
        ErrorCase{R"({"name":"a","inner":[1,2,3]})", "trailing characters at line 1 column 26",
                  "invalid length 3, expected fewer elements in array", "invalid length 3, expected 2 elements in sequence"},
        ErrorCase{R"({"name":"a","ease":"Smooth"})",
                  "unknown variant `Smooth`, expected one of `linear`, `smooth`, `step` at line 1 column 27",
                  "unknown variant `Smooth`, expected one of `linear`, `smooth`, `step`", ""},
        ErrorCase{R"({"name":"a","ease":{"smooth":1}})", "invalid type: integer `1`, expected unit at line 1 column 30",
                  "invalid type: integer `1`, expected unit", ""},
        ErrorCase{R"({"name":"a","ease":{"smooth":{}}})", "invalid type: map, expected unit at line 1 column 29",
                  "invalid type: map, expected unit", "ok"},
        ErrorCase{R"({"name":"a","ease":{}})", "expected value at line 1 column 21",
                  "invalid value: map, expected map with a single key", ""},
        ErrorCase{R"({"name":"a","ease":{"linear":null,"step":null}})", "expected value at line 1 column 33",
                  "invalid value: map, expected map with a single key", ""},
        ErrorCase{R"({"name":"a","ease":3})", "expected value at line 1 column 20",
                  "invalid type: integer `3`, expected string or map", ""},
        ErrorCase{R"({"name":"a","ease":null})", "expected value at line 1 column 20",
                  "invalid type: null, expected string or map", ""},
        ErrorCase{R"({"name":"a","opts":[]})", "invalid type: sequence, expected a map at line 1 column 19",
                  "invalid type: sequence, expected a map", ""},
        ErrorCase{R"({"name":"a","name":"b"})", "duplicate field `name` at line 1 column 18", "ok",
                  "duplicate field `name`"},
        // Several faults: the first in the road's key order is reported.
        ErrorCase{R"({"u8":"x","flag":"y","name":"a"})",
                  R"(invalid type: string "x", expected u8 at line 1 column 9)",
                  R"(invalid type: string "y", expected a boolean)", R"(invalid type: string "x", expected u8)"},
        ErrorCase{R"("x")", R"(invalid type: string "x", expected struct Probe at line 1 column 3)",
                  R"(invalid type: string "x", expected struct Probe)", ""},
        ErrorCase{"[]", "invalid length 0, expected struct Probe with 20 elements at line 1 column 2",
                  "invalid length 0, expected struct Probe with 20 elements", ""},
        ErrorCase{R"(["a",0,0,0,0,0,0,0,0,0,0,0,false,null,[],[0,0,0],{},{},"linear",{},1])",
                  "trailing characters at line 1 column 68", "invalid length 21, expected fewer elements in array",
                  "invalid length 21, expected 20 elements in sequence"},
        ErrorCase{R"({"name":"a"} x)", "trailing characters at line 1 column 14",
                  "trailing characters at line 1 column 14", ""}));

// Backdrop's id is required only when reading straight from text. The tree and buffer roads accept
// its absence and leave it empty, so the same document can pass on one road and fail on another.
TEST(Record, AKeyRequiredInTextMayBeLeftOutOfATree) {
  using fixture::Backdrop;
  EXPECT_EQ(on_text<Backdrop>(R"({"kind": "none"})"), "missing field `id` at line 1 column 16");
  // The array form follows the same rule: ["none"] supplies kind, and the missing second element
  // is reported at the closing bracket, column 8.
  EXPECT_EQ(on_text<Backdrop>(R"(["none"])"), "invalid length 1, expected struct Backdrop with 2 elements at line 1 column 8");
  EXPECT_EQ(on_text<Backdrop>(R"({"kind": "loop", "id": "sea"})"), "ok");
  for (const auto& read : {json::read<Backdrop>(R"({"kind": "none"})", json::kTreeRoad),
                           json::read<Backdrop>(R"({"kind": "none"})", json::kBufferRoad)}) {
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, (Backdrop{"none", ""}));
  }
  // The leniency belongs to the one key, not to the road: kind stays required in a tree.
  EXPECT_EQ(on_tree<Backdrop>(R"({"id": "sea"})"), "missing field `kind`");
}

// Both documents also lack the required name, yet a type error is reported: values are converted
// as their keys come up, and missing keys are looked for after the last one.
TEST(Record, KeyOrderDecidesWhichFaultIsReported) {
  // A sorted tree holds "flag" before "u8", whatever the text's order.
  EXPECT_EQ(on_text<Probe>(R"({"u8": "5", "flag": 5})"), R"(invalid type: string "5", expected u8 at line 1 column 10)");
  EXPECT_EQ(on_tree<Probe>(R"({"u8": "5", "flag": 5})"), "invalid type: integer `5`, expected a boolean");
}

TEST(Record, ArrayFormReportsThePositionOfTheFirstMissingRequiredKey) {
  using fixture::Needy;
  EXPECT_EQ(on_tree<Needy>("[]"), "invalid length 0, expected struct Needy with 3 elements");
  // The number is the position of the missing key, not the count of elements given. With ["a"],
  // position 0 is filled and position 1 may be left out, so the first required gap is src at
  // position 2.
  EXPECT_EQ(on_tree<Needy>(R"(["a"])"), "invalid length 2, expected struct Needy with 3 elements");
  EXPECT_EQ(on_tree<Needy>(R"(["a", 1])"), "invalid length 2, expected struct Needy with 3 elements");
  EXPECT_EQ(on_text<Needy>(R"(["a", 1])"), "invalid length 2, expected struct Needy with 3 elements at line 1 column 8");
  // A member that may be left out still refuses null: the default is for an absent value, not for
  // a null one.
  EXPECT_EQ(json::read<Needy>(R"(["a", null, "b"])").error().message, "invalid type: null, expected f32 at line 1 column 10");
  const auto r = json::read<Needy>(R"(["a", 2, "b"])");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (Needy{"a", 2, "b"}));
  // In the object form the missing key is named instead of numbered. Here id and src are both
  // absent, and the one declared first is reported.
  EXPECT_EQ(on_text<Needy>(R"({"x": 1})"), "missing field `id` at line 1 column 8");
  EXPECT_EQ(on_text<Needy>(R"({"id": "a"})"), "missing field `src` at line 1 column 11");
}

// With no names to list, the messages drop the "expected one of" part. A record without keys still
// reads from an empty array, but a keyword type without alternatives refuses the string.
TEST(Record, EmptyKeyListsHaveTheirOwnTexts) {
  EXPECT_EQ(on_tree<fixture::Nothing>(R"({"a":1})"), "unknown field `a`, there are no fields");
  EXPECT_EQ(on_tree<fixture::Nothing>("[1]"), "invalid length 1, expected fewer elements in array");
  EXPECT_TRUE(json::read<fixture::Nothing>("[]"));
  EXPECT_EQ(on_tree<fixture::Never>(R"("x")"), "unknown variant `x`, there are no variants");
}

// Fixed arrays name their length in errors, whatever its number of digits.
TEST(Record, FixedArraysNameTheirLength) {
  // Generic because each array length makes a different result type. It goes straight to error(),
  // so it may be used only on reads that fail.
  const auto texts = [](const auto& read) { return read.error().message; };
  EXPECT_EQ(texts(json::read<std::array<int, 1>>("5")),
            "invalid type: integer `5`, expected an array of length 1 at line 1 column 1");
  EXPECT_EQ(texts(json::read<std::array<int, 10>>("[1]")), "invalid length 1, expected an array of length 10 at line 1 column 3");
  EXPECT_EQ(texts(json::read<std::array<int, 120>>("true")),
            "invalid type: boolean `true`, expected an array of length 120 at line 1 column 4");
}

// Integers are accepted for a float member, signed or not, and so are numbers too large for it.
// This differs from the integer types, which refuse what they cannot hold.
TEST(Record, FloatsTakeAnyNumberNarrowedTo32Bits) {
  using fixture::Inner;
  EXPECT_EQ(json::read<Inner>(R"({"w": 2})")->w, 2.0f);
  EXPECT_EQ(json::read<Inner>(R"({"w": -2})")->w, -2.0f);
  EXPECT_EQ(json::read<Inner>(R"({"w": 0.1})")->w, 0.1f);
  // 1e39 is a finite double but lies above the largest float, about 3.4e38, so narrowing gives
  // infinity and not an error.
  EXPECT_EQ(json::read<Inner>(R"({"w": 1e39})")->w, std::numeric_limits<float>::infinity());
  EXPECT_EQ(json::read<Inner>(R"({"w": -1e39})")->w, -std::numeric_limits<float>::infinity());
  // The largest unsigned 64-bit integer has no exact float; the literal on the right is rounded to
  // the nearest one in the same way, so the two compare equal.
  EXPECT_EQ(json::read<Inner>(R"({"w": 18446744073709551615})")->w, 18446744073709551615.0f);
}

// Checks one integer type at both ends of its range: low and high must be accepted and equal the
// numeric limits, below and above must be refused under the given name. The numbers are passed as
// text so that values outside the type can be written at all.
template <typename I>
void expect_width(const char* name, const std::string& low, const std::string& high, const std::string& below,
                  const std::string& above) {
  const auto parse_one = [](const std::string& number) {
    return json::read<std::vector<I>>("[" + number + "]");
  };
  EXPECT_TRUE(parse_one(low)) << name << " " << low;
  EXPECT_TRUE(parse_one(high)) << name << " " << high;
  const auto expect_refused = [&](const std::string& number) {
    // The number follows a single bracket, so its last character is at its length plus one: "256"
    // is reported at column 4 and "-129" at column 5.
    EXPECT_EQ(outcome(parse_one(number)), "invalid value: integer `" + number + "`, expected " + name +
                                              " at line 1 column " + std::to_string(number.size() + 1));
  };
  // An empty string skips the check. It is used where the neighbouring number fits neither 64-bit
  // range and therefore fails as a float with another message.
  if (!below.empty()) expect_refused(below);
  if (!above.empty()) expect_refused(above);
  EXPECT_EQ(*parse_one(high), std::vector<I>{std::numeric_limits<I>::max()});
  EXPECT_EQ(*parse_one(low), std::vector<I>{std::numeric_limits<I>::min()});
}

// Only u64 has no number above and only i64 none below. 9223372036854775808 is still an integer,
// because it fits the unsigned range, so i64 refuses it by value and not by type.
TEST(Record, IntegerWidthBoundaries) {
  expect_width<std::uint8_t>("u8", "0", "255", "-1", "256");
  expect_width<std::uint16_t>("u16", "0", "65535", "-1", "65536");
  expect_width<std::uint32_t>("u32", "0", "4294967295", "-1", "4294967296");
  expect_width<std::uint64_t>("u64", "0", "18446744073709551615", "-1", "");
  expect_width<std::int8_t>("i8", "-128", "127", "-129", "128");
  expect_width<std::int16_t>("i16", "-32768", "32767", "-32769", "32768");
  expect_width<std::int32_t>("i32", "-2147483648", "2147483647", "-2147483649", "2147483648");
  expect_width<std::int64_t>("i64", "-9223372036854775808", "9223372036854775807", "", "9223372036854775808");
  // Beyond both integer ranges a number is a float, refused by every integer type.
  EXPECT_EQ(on_text<std::vector<std::uint64_t>>("[18446744073709551616]"),
            "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 21");
}

// Below the signed minimum there is no wider range to catch the number, unlike just above the
// signed maximum. The message prints the rounded double, not the digits of the text.
TEST(Record, IntegerWidthsBelowMinimumForSigned64) {
  // -9223372036854775809 is outside the negative range, so it is a float.
  EXPECT_EQ(on_text<std::vector<std::int64_t>>("[-9223372036854775809]"),
            "invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 column 21");
}

TEST(Keyword, ReadsTheStringAndTheSingleKeyObjectAlike) {
  using fixture::Ease;
  // A keyword without data may be written as a bare string or as an object with that one key and
  // null; blanks inside the object make no difference.
  for (const char* text : {R"("step")", R"({"step": null})", R"({ "step" : null })"}) {
    EXPECT_EQ(json::read<Ease>(text), Ease::Step) << text;
    EXPECT_EQ(json::read<Ease>(text, json::kTreeRoad), Ease::Step) << text;
  }
  // Only the buffer road takes an empty object in place of null; the table above has text and tree
  // refusing it with "expected unit".
  EXPECT_EQ(json::read<Ease>(R"({"step": {}})", json::kBufferRoad), Ease::Step);
  // The unknown name is reported before its content is looked at.
  EXPECT_EQ(on_tree<Ease>(R"({"Step": 1})"), "unknown variant `Step`, expected one of `linear`, `smooth`, `step`");
  // After the null, which ends at column 13, only a closing brace will do. The comma is refused
  // without being consumed, so the position stays at 13.
  EXPECT_EQ(on_text<Ease>(R"({"step": null, })"), "expected value at line 1 column 13");
}

// Effect mixes an alternative without data and one that holds a record. The first reads from a
// bare string, the second needs an object whose single key names it and whose value is the record,
// in object or array form.
TEST(Keyword, DataCarryingAlternatives) {
  using fixture::Effect;
  using fixture::Tint;
  EXPECT_EQ(json::read<Effect>(R"("none")"), Effect{json::Unit{}});
  EXPECT_EQ(json::read<Effect>(R"({"tint": {"amount": 2}})"), Effect{Tint{2}});
  EXPECT_EQ(json::read<Effect>(R"({"tint": [3]})", json::kTreeRoad), Effect{Tint{3}});
  // The name is known, but a bare string has no room for the data the alternative needs. The line
  // below is the reverse: data given to an alternative that takes none.
  EXPECT_EQ(on_tree<Effect>(R"("tint")"), "invalid type: unit variant, expected newtype variant");
  EXPECT_EQ(on_tree<Effect>(R"({"none": 1})"), "invalid type: integer `1`, expected unit");
  // The object must close after its first entry. The value of "tint" ends at column 22, and the
  // comma that follows is refused there.
  EXPECT_EQ(on_text<Effect>(R"({"tint": {"amount": 2}, "none": null})"), "expected value at line 1 column 22");
  // A whole float is written with its fraction, 2.0, so it reads as a floating point number again.
  // The alternative without data is written as a bare string.
  EXPECT_EQ(json::write(Effect{Tint{2}}), R"({"tint":{"amount":2.0}})");
  EXPECT_EQ(json::write(Effect{}), R"("none")");
}

TEST(TaggedElement, ReadsTheTagAnywhereAndTheArrayForm) {
  using fixture::Element;
  using fixture::Fog;
  // The tag may follow the members it decides on, so in the second form density is met before its
  // type is known. In the array form the tag comes first and the members follow by position.
  for (const char* text : {R"({"type":"fog","density":2})", R"({"density":2,"type":"fog"})", R"(["fog",2])"}) {
    for (const json::Road& road : {json::kTextRoad, json::kTreeRoad}) {
      const auto r = json::read<Element>(text, road);
      ASSERT_TRUE(r) << text << ": " << r.error().message;
      EXPECT_EQ(*r, Element{Fog{2}}) << text;
    }
  }
  // An object kept whole inside an element is held as a value tree holds it.
  for (const json::Road& road : {json::kTextRoad, json::kTreeRoad}) {
    // "type" comes last, so face is met before the alternative is known. Sorting and the
    // last-value rule reach into it at depth: "d","c" becomes "c","d", and "b" ends as 3.
    const auto model = json::read<Element>(R"({"face":{"b":1,"a":{"d":1,"c":2},"b":3},"type":"model"})", road);
    ASSERT_TRUE(model) << model.error().message;
    EXPECT_EQ(json::to_text(json::Value(*std::get<fixture::Model>(*model).face)), R"({"a":{"c":2,"d":1},"b":3})");
  }
  // Keywords inside the buffered record accept an empty object as unit.
  EXPECT_TRUE(json::read<std::vector<Element>>(R"([{"type":"model","inner":{"w":1}}, ["model", 2, [3, 4]]])"));
}

// The tag itself is read straight from the text, so its errors point at the spot, while the
// members are read from buffered content once the alternative is known. The rows show which of the
// two positions an error gets.
TEST(TaggedElement, Errors) {
  using fixture::Element;
  struct Case {
    const char* json;
    const char* text;
    const char* tree;
  };
  // Lengths in the array form leave the tag out: ["fog", 1, 2] has three elements but is reported
  // as length 2 where 1 is expected.
  for (const Case& c : {
           Case{R"({"density":2})", "missing field `type` at line 1 column 13", "missing field `type`"},
           Case{"[]", "missing field `type` at line 1 column 2", "missing field `type`"},
           Case{R"({"type":"Fog"})", "unknown variant `Fog`, expected `model` or `fog` at line 1 column 13",
                "unknown variant `Fog`, expected `model` or `fog`"},
           Case{"null", "invalid type: null, expected internally tagged enum Element at line 1 column 4",
                "invalid type: null, expected internally tagged enum Element"},
           Case{R"({"type":5})", "invalid type: integer `5`, expected variant identifier at line 1 column 9",
                "invalid type: integer `5`, expected variant identifier"},
           Case{R"({"type":"fog","type":"fog"})", "duplicate field `type` at line 1 column 20", "ok"},
           // Errors of the buffered record carry the position after the whole entry.
           Case{R"({"type":"fog", "density":"x"} )", R"(invalid type: string "x", expected f32 at line 1 column 29)",
                R"(invalid type: string "x", expected f32)"},
           // Buffered content keeps repeats, also in nested records, for the record to refuse.
           Case{R"({"type":"model","inner":{"w":1,"w":2}})", "duplicate field `w` at line 1 column 38", "ok"},
           Case{R"({"type":"fog","x":1})", "unknown field `x`, expected `density` at line 1 column 20",
                "unknown field `x`, expected `density`"},
           Case{R"(["fog", 1, 2])", "invalid length 2, expected 1 element in sequence at line 1 column 13",
                "invalid length 2, expected 1 element in sequence"},
           Case{R"(["model", 1, [1, 2, 3]])", "invalid length 3, expected 2 elements in sequence at line 1 column 23",
                "invalid length 3, expected 2 elements in sequence"},
       }) {
    EXPECT_EQ(on_text<Element>(c.json), c.text) << c.json;
    EXPECT_EQ(on_tree<Element>(c.json), c.tree) << c.json;
  }
  // Inside a record or an array, an error of the entry's buffered content
  // takes its position once the enclosing reader has tried to close.
  struct Enclosed {
    const char* json;
    const char* position;
    // Rows with another fault give their own message as a third value; the others keep this one.
    const char* message = "invalid value: integer `-3`, expected u32";
  };
  for (const Enclosed& c : {
           Enclosed{R"({"name":"a","shape":{"kind":"square","side":-3}})", "line 1 column 48"},
           Enclosed{R"({"name":"a","shape":{"kind":"square","side":-3} })", "line 1 column 49"},
           Enclosed{"{\"name\":\"a\",\"shape\":{\"kind\":\"square\",\"side\":-3}\n}", "line 2 column 1"},
           Enclosed{R"({"name":"a","shape":{"kind":"square","side":-3},"on":true})", "line 1 column 47"},
           Enclosed{R"(["a",{"kind":"square","side":-3}])", "line 1 column 33"},
           Enclosed{R"({"name":"a","more":[["square",-3] ]})", "line 1 column 35"},
           Enclosed{R"({"name":"a","shape":{"kind":"square"}})", "line 1 column 38", "missing field `side`"},
           Enclosed{R"({"name":"a","shape":{"kind":"square","side":1,"x":2} })", "line 1 column 54",
                    "unknown field `x`, expected `side`"},
           Enclosed{R"({"name":"a","more":[{"kind":"square","side":1,"side":2}, {"kind":"fog"}]})", "line 1 column 57",
                    "duplicate field `side`"},
       }) {
    EXPECT_EQ(on_text<fixture::Drawing>(c.json), std::string(c.message) + " at " + c.position) << c.json;
  }
  // The tag is written first and the members follow in the same object. The empty optional face is
  // left out.
  EXPECT_EQ(json::write(Element{fixture::Model{2, {}, std::nullopt}}), R"({"type":"model","size":2.0,"inner":{"w":1.0,"look":0}})");
}

TEST(UnknownKeys, CollectedIntoExtraInDocumentOrder) {
  using fixture::Widget;
  // zz comes twice: it keeps the place of its first appearance and takes the last value, 3. z
  // belongs to the record itself, so it goes to its member and not into extra.
  const auto r = json::read<Widget>(R"({"zz":1,"id":"w","aa":[1],"zz":3,"z":-4})");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->z, -4);
  EXPECT_EQ(json::to_text(json::Value(r->extra)), R"({"zz":3,"aa":[1]})");
  // Collected keys are written behind the declared ones, so the text differs in order from the one
  // that was read.
  EXPECT_EQ(json::write(*r), R"({"id":"w","z":-4,"zz":3,"aa":[1]})");
  // Repeats are tolerated only among collected keys; a declared key is still refused the second
  // time.
  EXPECT_EQ(on_text<Widget>(R"({"id":"w","z":1,"z":2})"), "duplicate field `z` at line 1 column 19");
  // A record that collects unknown keys has no array form, since elements without names could not
  // be collected. The refusal comes before the bracket is consumed, hence column 0.
  EXPECT_EQ(on_text<Widget>(R"(["w"])"), "invalid type: sequence, expected struct Widget at line 1 column 0");
  EXPECT_EQ(on_tree<Widget>(R"(["w"])"), "invalid type: sequence, expected struct Widget");
  EXPECT_EQ(on_text<Widget>(R"({"id":"w","z":1.0})"), "invalid type: floating point `1.0`, expected i32 at line 1 column 17");
}

// The filler behind collected keys gives what `Object::set` gives, also on an
// object that already has members (the first of a repeat takes the value).
TEST(UnknownKeys, TheFillerSetsAsTheObjectDoes) {
  // The list mixes keys the object already has with new ones, and sets "a" and "b" twice, so a
  // filler must also find the keys it added itself.
  const std::pair<const char*, int> sets[] = {{"b", 1}, {"a", 2}, {"c", 3}, {"b", 4}, {"a", 5}, {"d", 6}};
  for (const auto order : {json::KeyOrder::Document, json::KeyOrder::Ascending}) {
    json::Object expected(order), filled(order);
    for (json::Object* o : {&expected, &filled}) {
      // "a" is appended before and after "z", so that setting it meets a repeat already in the
      // object.
      o->append("a", 0);
      o->append("z", 0);
      o->append("a", 0);
    }
    // The filler is made after the members are appended and writes into filled, so it has to take
    // account of what is there.
    json::ObjectFiller filler(filled);
    for (const auto& [key, value] : sets) {
      expected.set(key, value);
      filler.set(key, value);
    }
    // Comparing the texts covers the order of the keys and any repeats as well as the values.
    EXPECT_EQ(json::to_text(json::Value(filled)), json::to_text(json::Value(expected)));
  }
}

TEST(UnknownKeys, IgnoredWhereTheRecordSaysSo) {
  using fixture::Settings;
  const auto r = json::read<Settings>(R"({"output":false,"new":{"deep":[1,{"x":null}]},"camera":"c"})");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_FALSE(r->output);
  EXPECT_EQ(r->camera, "c");
  // Ignoring unknown keys does not loosen the rules for known ones: a repeat is refused at the end
  // of the second key.
  EXPECT_EQ(on_text<Settings>(R"({"output":true,"output":false})"), "duplicate field `output` at line 1 column 23");
  // An ignored value must still be well-formed. The brace at column 11 stands where the array
  // needs another element, and reading stops there although nothing would have kept the array.
  EXPECT_EQ(on_text<Settings>(R"({"new":[1,}"output":true})"), "expected value at line 1 column 11");
}

// prev and previous fill one member, so giving both counts as a repeat, and the message names the
// spelling met second. A tree holds them as two separate keys, so its last-value rule does not
// merge them and the tree road refuses them too.
TEST(Record, ASecondKeyReadsTheSameMemberAndIsWrittenUnderTheFirst) {
  using fixture::Settings;
  const auto r = json::read<Settings>(R"({"previous":"p"})");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->prev, "p");
  EXPECT_EQ(json::write(*r), R"({"camera":null,"output":true,"prev":"p","effect":"none"})");
  EXPECT_EQ(on_text<Settings>(R"({"prev":"a","previous":"b"})"), "duplicate field `previous` at line 1 column 22");
  // The tree road sorts its keys, so the second name met is the later one in byte order.
  EXPECT_EQ(on_tree<Settings>(R"({"previous":"b","prev":"a"})"), "duplicate field `previous`");
}

TEST(Write, RecordsInDeclarationOrderWithTheirOmissions) {
  using fixture::Settings;
  Settings s;
  // What is left out depends on the member: camera is written as null when empty, while prev and
  // sources disappear.
  EXPECT_EQ(json::write(s), R"({"camera":null,"output":true,"effect":"none"})");
  // An empty string in camera is written as null, just like no value. Reading keeps the two apart:
  // "" in the text stays an empty string, so this one value does not survive a write and a read.
  s.camera = "";
  EXPECT_EQ(json::write(s), R"({"camera":null,"output":true,"effect":"none"})");
  EXPECT_EQ(json::read<Settings>(R"({"camera":""})")->camera, "");
  EXPECT_EQ(json::read<Settings>(R"({"camera":1})").error().message,
            "invalid type: integer `1`, expected a string at line 1 column 11");
  s.camera.reset();
  s.prev = "p";
  // The float 0.1f must come out as 0.1, not as the longer digits of its double value.
  s.sources.push_back({"a", 0.1f, "b"});
  EXPECT_EQ(json::write(s, json::Style::Pretty),
            "{\n"
            "  \"camera\": null,\n"
            "  \"output\": true,\n"
            "  \"prev\": \"p\",\n"
            "  \"sources\": [\n"
            "    {\n"
            "      \"id\": \"a\",\n"
            "      \"x\": 0.1,\n"
            "      \"src\": \"b\"\n"
            "    }\n"
            "  ],\n"
            "  \"effect\": \"none\"\n"
            "}");
  // The renderer's trees keep ascending byte order.
  const json::Value sorted = json::to_value(fixture::Needy{"i", 1, "s"}, json::KeyOrder::Ascending);
  // Needy is declared as id, x, src; the ascending tree puts src before x.
  EXPECT_EQ(json::to_text(sorted), R"({"id":"i","src":"s","x":1.0})");
  EXPECT_EQ(sorted.if_object()->order(), json::KeyOrder::Ascending);
  Probe p;
  // JSON has no form for NaN, so the member becomes null.
  p.f32 = std::nanf("");
  EXPECT_EQ(json::to_value(p).if_object()->find("f32")->kind(), json::Kind::Null);
}

// The values are chosen for what writing could damage: a quote that needs escaping, integers at
// both 64-bit limits, and floats that need their shortest exact digits.
TEST(Write, WriteThenReadGivesTheSameRecordOnEveryRoad) {
  Probe p;
  p.name = "x\"y";
  p.u64 = UINT64_MAX;
  p.i64 = INT64_MIN;
  p.f32 = 0.3f;
  // Far below the smallest float, so passing through 32 bits on the way would turn it into 0.
  p.f64 = 1e-300;
  p.maybe = -0.0f;
  p.list = {0, 4294967295u};
  p.vec = {0.1f, 1e30f, -2};
  p.map = {{"k", 1.5f}};
  p.inner = {0.7f, 9};
  p.ease = fixture::Ease::Linear;
  // Each object here has a single key, so differences in key order between the roads cannot affect
  // the comparison. The array holds one value of each simple kind.
  p.opts = *json::parse(R"({"a":{"b":[1,-1,1.5,"s",null,true]}})")->if_object();
  for (json::Style style : {json::Style::Compact, json::Style::Pretty}) {
    const std::string text = json::write(p, style);
    for (const json::Road& road : {json::kTextRoad, json::kBufferRoad}) {
      const auto back = json::read<Probe>(text, road);
      ASSERT_TRUE(back) << back.error().message;
      EXPECT_EQ(*back, p) << text;
    }
    // This reading starts from a value tree built from the record, with no text in between, so it
    // tests to_value apart from the writer and the parser.
    const auto from_tree = json::read<Probe>(json::to_value(p));
    ASSERT_TRUE(from_tree);
    EXPECT_EQ(*from_tree, p);
  }
}

}  // namespace
