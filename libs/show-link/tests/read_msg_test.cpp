// Reading messages: the envelope, the control records, their errors and the
// bounds of their numbers and nesting.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reading.hpp"

namespace show_link::testing {
namespace {

using namespace msg;

// The required keys of a hello, without braces or "caps", so a row can close the object at once or
// add "caps" first.
const std::string kHello = R"("v":1,"app":"stage","ver":"2.1","name":"Stage")";

// Two sorts of error meet here. Syntax errors and errors about "t" end with a position, while
// errors in a record's own keys, such as a missing `seq`, have none. The expected texts are exact,
// so a change of wording or column in the reader fails a row.
TEST(ReadMsg, EnvelopeAndControlRecords) {
  // Columns count the characters taken so far, from 1. In {"t":5} the 5 is character 6, but an
  // array after "t" is refused before its bracket is taken, hence column 5. A missing "t" is known
  // only at the closing brace, and a repeated one right after the second key, before its value.
  // The bad byte in "name" is reported at the closing quote, column 23. Repeated keys are refused
  // only where the record has them: "x" may come twice, and so may "seq" in a message of unknown
  // kind.
  const std::vector<ReadCase> rows = {
      // "t" anywhere; keys a record does not have are skipped.
      {R"({"x":1,"t":"cue","seq":3,"id":"a"})", Msg{Cue{.id = "a", .seq = 3}}},
      {R"({"seq":3,"t":"release"})", Msg{Msg::Release{3}}},
      {R"({"t":"release","x":1,"x":[2],"seq":1})", Msg{Msg::Release{1}}},
      // Null is absent for optional keys only.
      {R"({"t":"cue","id":"a","seq":3,"at":null,"hold_ms":null})", Msg{Cue{.id = "a", .seq = 3}}},
      {R"({"t":"cue","id":null,"seq":3})", fails("invalid type: null, expected a string")},
      {R"({"t":"hello",)" + kHello + R"(,"caps":null})", fails("invalid type: null, expected a sequence")},
      {R"({"t":"cue","id":"a","hold_ms":250,"at":"beat","section":"drop","seq":4,"src":"deck"})",
       Msg{Cue{"a", 250, At::Beat, "drop", 4, "deck"}}},
      {R"({"t":"cue","id":"a"})", fails("missing field `seq`")},
      {R"({"t":"cue","id":"a","seq":3,"seq":4})", fails("duplicate field `seq`")},
      // Kinds this system does not know, whatever they hold.
      {R"({"t":"party","x":[1,2]})", Msg{Msg::Unknown{}}},
      {R"({"t":"unknown"})", Msg{Msg::Unknown{}}},
      {R"({"seq":"x","seq":1,"t":"Cue"})", Msg{Msg::Unknown{}}},
      {R"({"t":"keyframe","x":1})", Msg{Msg::Keyframe{}}},
      // Errors about "t" carry their position.
      {R"({"t":5})", fails("invalid type: integer `5`, expected variant identifier at line 1 column 6")},
      {R"({"t":["cue"]})", fails("invalid type: sequence, expected variant identifier at line 1 column 5")},
      {R"({"id":"a"})", fails("missing field `t` at line 1 column 10")},
      {"{\"id\":\"a\",\n \"seq\":3}", fails("missing field `t` at line 2 column 9")},
      {R"({"t":"cue","t":"cue","id":"a","seq":1})", fails("duplicate field `t` at line 1 column 14")},
      {R"({"t":"party","t":"party"})", fails("duplicate field `t` at line 1 column 16")},
      // Fires.
      {R"({"t":"fire","what":"key","id":"k1"})", Msg{Fire{Fire::Key{"k1"}}}},
      {R"({"t":"fire","n":3,"what":"beat","bar":12,"at_ms":5000})", Msg{Fire{Fire::Beat{3, 12, 5000}}}},
      {R"({"t":"fire","what":"section","kind":"drop","tag":7,"at_ms":9})", Msg{Fire{Fire::Section{"drop", 7, 9}}}},
      {R"({"t":"fire","what":"drum"})", fails("unknown variant `drum`, expected one of `section`, `beat`, `key`")},
      {R"({"t":"fire","id":"k1"})", fails("missing field `what`")},
      {R"({"t":"fire","what":"key","what":"key","id":"k1"})", fails("duplicate field `what`")},
      {R"({"t":"fire","what":"beat","n":3,"bar":12})", fails("missing field `at_ms`")},
      // Acks and the other enumerations.
      {R"({"t":"ack","seq":7,"ok":false,"why":"not_now"})", Msg{Ack{.seq = 7, .ok = false, .why = Why::NotNow}}},
      {R"({"t":"ack","seq":7,"ok":false,"why":"later"})",
       fails("unknown variant `later`, expected one of `refused`, `unknown`, `capped`, `not_now`")},
      {R"({"t":"ack","seq":7,"ok":true,"why":null,"gk_us":900})", Msg{Ack{.seq = 7, .ok = true, .gk_us = 900}}},
      {R"({"t":"cue","id":"a","seq":1,"at":"Bar"})",
       fails("unknown variant `Bar`, expected one of `now`, `beat`, `bar`")},
      {R"({"t":"signal","kind":"join","amount":1,"big":false,"t_ms":0})", Msg{Signal{SignalKind::Join, 1, false, 0}}},
      {R"({"t":"signal","kind":"wave","amount":1,"big":false,"t_ms":0})",
       fails("unknown variant `wave`, expected one of `gift`, `chat`, `like`, `follow`, `share`, `join`")},
      // Hellos: "caps" defaults to the empty list; a newer version still reads.
      {R"({"t":"hello",)" + kHello + "}", Msg{Hello{1, "stage", "2.1", "Stage", {}}}},
      {R"({"t":"hello","v":2,"app":"stage","ver":"2.1","name":"Stage","caps":["fx","dmx"]})",
       Msg{Hello{2, "stage", "2.1", "Stage", {"fx", "dmx"}}}},
      {R"({"t":"hello","v":1,"app":"stage","ver":"2.1"})", fails("missing field `name`")},
      // The other kinds with keys of their own.
      {R"({"t":"want","beats":true})", Msg{Msg::Want{true}}},
      {R"({"t":"clock","bar":12,"beat":3,"bpm":120,"at_ms":5000})", Msg{Msg::Clock{12, 3, 120.0f, 5000}}},
      {R"({"t":"clock","bar":12,"beat":3,"bpm":127.5,"at_ms":5000})", Msg{Msg::Clock{12, 3, 127.5f, 5000}}},
      {R"({"t":"scene","name":"Main"})", Msg{Msg::Scene{"Main"}}},
      {R"({"t":"live","what":"battle_win"})", Msg{Msg::Live{"battle_win"}}},
      {R"({"t":"live"})", fails("missing field `what`")},
      // The text is one value, with blanks after it.
      {"{\"t\":\"keyframe\"} \n\t\r", Msg{Msg::Keyframe{}}},
      {R"({"t":"keyframe"} x)", fails("trailing characters at line 1 column 18")},
      {R"({"t":"keyframe"}{})", fails("trailing characters at line 1 column 17")},
      {"", fails("EOF while parsing a value at line 1 column 0")},
      {R"({"t":"cue","id":"a")", fails("EOF while parsing an object at line 1 column 19")},
      {"{\"t\":\"scene\",\"name\":\"\xff\"}", fails("invalid unicode code point at line 1 column 23")},
      {R"({"t":"scene","name":"a"} )", Msg{Msg::Scene{"a"}}},
  };
  for (const ReadCase& row : rows) expect_reads(row);
}

// The lenient forms a reader may take are refused: the studio never writes them.
TEST(ReadMsg, LenientFormsAreRefused) {
  // An enumeration is taken only as its name in a string, not as a number or a map with one key.
  // The Stage report's "dmx" is different: read_status_test.cpp expects {"down":null} to read
  // there. The bare array fails at column 0 because nothing has been taken yet, while the 5 is
  // taken first and gives column 1.
  const std::vector<ReadCase> rows = {
      {R"(["release",3])", fails("invalid type: sequence, expected internally tagged enum Msg at line 1 column 0")},
      {R"(5)", fails("invalid type: integer `5`, expected internally tagged enum Msg at line 1 column 1")},
      {R"({"t":"fire","what":2,"id":"k1"})", fails("invalid type: integer `2`, expected variant identifier")},
      {R"({"t":"cue","id":"a","seq":1,"at":{"bar":null}})", fails("invalid type: map, expected variant identifier")},
      {R"({"t":"signal","kind":{"gift":null},"amount":1,"big":false,"t_ms":0})",
       fails("invalid type: map, expected variant identifier")},
      {R"({"t":"ack","seq":1,"ok":false,"why":1})", fails("invalid type: integer `1`, expected variant identifier")},
  };
  for (const ReadCase& row : rows) expect_reads(row);
}

// A signal with the given values of "amount", "big" and "t_ms".
std::string signal_with(std::string_view amount, std::string_view big = "false", std::string_view t_ms = "0") {
  // The arguments are spliced in as raw JSON, so a caller can pass 1.0 or a quoted "5". The
  // defaults are valid, which leaves the value under test as the only one that can fail.
  return R"({"t":"signal","kind":"like","amount":)" + std::string(amount) + R"(,"big":)" + std::string(big) +
         R"(,"t_ms":)" + std::string(t_ms) + "}";
}

TEST(ReadMsg, NumbersAreRangeChecked) {
  // The wording shows how the number was parsed. 4294967296 is a good integer that u32 cannot
  // hold, so it is an invalid value, and so is -1. 18446744073709551616 is one past the u64
  // maximum, so the parser turns it into a float and the error is one of type. 3.0 and 1e2 are
  // floats too, although they are whole. "bpm" has no sign check, so -3 reads.
  const std::vector<ReadCase> rows = {
      {R"({"t":"release","seq":18446744073709551615})", Msg{Msg::Release{UINT64_MAX}}},
      {R"({"t":"release","seq":18446744073709551616})",
       fails("invalid type: floating point `1.8446744073709552e19`, expected u64")},
      {R"({"t":"release","seq":-1})", fails("invalid value: integer `-1`, expected u64")},
      {R"({"t":"release","seq":3.0})", fails("invalid type: floating point `3.0`, expected u64")},
      {R"({"t":"release","seq":1e2})", fails("invalid type: floating point `100.0`, expected u64")},
      {signal_with("4294967295"), Msg{Signal{SignalKind::Like, UINT32_MAX, false, 0}}},
      {signal_with("-1"), fails("invalid value: integer `-1`, expected u32")},
      {signal_with("4294967296"), fails("invalid value: integer `4294967296`, expected u32")},
      {signal_with("1.0"), fails("invalid type: floating point `1.0`, expected u32")},
      {signal_with("1", "1"), fails("invalid type: integer `1`, expected a boolean")},
      {signal_with("1", "false", R"("5")"), fails("invalid type: string \"5\", expected u64")},
      // A float takes integers and fractions alike.
      {R"({"t":"clock","bar":1,"beat":1,"bpm":-3,"at_ms":0})", Msg{Msg::Clock{1, 1, -3.0f, 0}}},
      {R"({"t":"clock","bar":1,"beat":1,"bpm":1.25e2,"at_ms":0})", Msg{Msg::Clock{1, 1, 125.0f, 0}}},
      {R"({"t":"clock","bar":1,"beat":1,"bpm":null,"at_ms":0})", fails("invalid type: null, expected f32")},
  };
  for (const ReadCase& row : rows) expect_reads(row);
}

// Levels counted from the envelope object, which is the first.
std::string nested(std::size_t levels) {
  // The envelope takes one level, so nested(3) holds [[]]. `levels` must be at least 1, because 0
  // would wrap round to a huge count.
  const std::size_t arrays = levels - 1;
  // "deep" is not a key of the keyframe record, so its value is skipped. The limit therefore has
  // to hold for skipped values as well.
  return R"({"t":"keyframe","deep":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
}

TEST(ReadMsg, NestingStopsAtTheParsersLimit) {
  // The levels and columns below are worked out for a limit of 128, so a change to it stops the
  // test here first.
  ASSERT_EQ(json::kNestingLimit, 128u);
  // The limit is itself out of bounds: 127 levels are the most that read.
  expect_reads({nested(127), Msg{Msg::Keyframe{}}});
  // The text before the arrays is 23 characters long and the envelope is level 1, so the 127th
  // bracket, at column 23 + 127 = 150, opens level 128 and is refused.
  expect_reads({nested(128), fails("recursion limit exceeded at line 1 column 150")});
  // One level more gives the same column, since reading stops at the bracket that opens level 128
  // and never sees the rest.
  expect_reads({nested(129), fails("recursion limit exceeded at line 1 column 150")});
}

TEST(ReadMsg, TakesThePlaintextBytes) {
  const std::string text = R"({"t":"want","beats":false})";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  // Passing a span of bytes picks the overload for a decrypted message, so no caller has to make a
  // string of it first.
  const auto got = Msg::from_json(std::span<const std::uint8_t>(bytes));
  ASSERT_TRUE(got);
  EXPECT_TRUE(*got == Msg{Msg::Want{false}});
}

}  // namespace
}  // namespace show_link::testing
