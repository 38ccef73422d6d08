// Reading the Stage and studio status reports and the catalogue, inside their
// messages and as records of their own (object and array forms).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reading.hpp"

namespace show_link::testing {
namespace {

using namespace msg;

// Every key of a Stage report, with the values of `stage_report()`.
const std::string kStageKeys =
    R"("track":"One","next":"Two","playing":true,"bpm":128.5,"beat":{"phase":0.25,"bar":3,"stamp_ms":1000},)"
    R"("section":"drop","blackout":false,"killed":false,"live_mode":true,"laser_armed":false,"dmx":"degraded",)"
    R"("fixtures":{"count":8,"online":7})";

// Must stay in step with kStageKeys, as the tests compare the two. The keys "blackout", "killed"
// and "laser_armed" are false there and are not set here, so equality also relies on their
// defaults.
StageStatus stage_report() {
  return StageStatus{.track = "One",
                     .next = "Two",
                     .playing = true,
                     .bpm = 128.5,
                     .beat = Beat{0.25, 3, 1000},
                     .section = "drop",
                     .live_mode = true,
                     .dmx = Dmx::Degraded,
                     .fixtures = Fixtures{8, 7}};
}

// The Stage keys with one key's value replaced, or the key left out when `value` is empty.
std::string stage_keys_with(std::string_view key, std::string_view value) {
  std::string keys = kStageKeys;
  // The quotes and colon make the search match a key and not a string value. The key must be one
  // in kStageKeys, since a failed search is not handled.
  const std::string quoted = "\"" + std::string(key) + "\":";
  const std::size_t start = keys.find(quoted);
  std::size_t end = start + quoted.size();
  // Walks from the value's first character to the comma that ends it. Commas inside brackets do
  // not count, so the value of "beat" runs to its closing brace. The last key, "fixtures", has no
  // comma after it, and the walk stops at the end of the text.
  for (int depth = 0; end < keys.size() && (depth > 0 || keys[end] != ','); ++end) {
    if (keys[end] == '{' || keys[end] == '[') ++depth;
    if (keys[end] == '}' || keys[end] == ']') --depth;
  }
  if (value.empty()) {
    const bool last = end == keys.size();
    // One comma has to go with the pair or the JSON breaks. A key in the middle takes the comma
    // after it, and the last key the one before it. Both cases remove the same number of
    // characters, end - start + 1.
    keys.erase(last ? start - 1 : start, end - start + 1);
  } else {
    // Keeps the key and its colon and swaps only the value. For "bpm" the pair is 11 characters
    // and the quoted key with its colon 6, so the 5 of 128.5 are replaced.
    keys.replace(start + quoted.size(), end - start - quoted.size(), value);
  }
  return keys;
}

std::string status_msg(std::string_view keys) { return R"({"t":"status",)" + std::string(keys) + "}"; }

Msg stage_msg(StageStatus report) { return Msg{Status{std::move(report)}}; }

TEST(ReadStatus, ReportsInTheirMessages) {
  // The expected reports are copies of stage_report() with one point changed, or, for `quiet`,
  // with the optional values cleared.
  StageStatus no_beat = stage_report();
  no_beat.beat.reset();
  StageStatus quiet = stage_report();
  quiet.track.reset();
  quiet.next.reset();
  quiet.section.reset();
  quiet.fixtures.online.reset();
  StageStatus down = stage_report();
  down.dmx = Dmx::Down;
  StageStatus slow = stage_report();
  // The row for this one gives "bpm" as the integer 120, which a floating-point field accepts.
  slow.bpm = 120;
  StageStatus beat_array = stage_report();
  beat_array.beat = Beat{0.5, 2, 7};

  // The message does not say which report it holds, so the keys decide. The Stage report wins when
  // its keys read, even with "live" present. If it fails for whatever reason, such as a bad "bpm"
  // or a second "next", a valid "live" still makes it a studio report. When neither fits, the
  // error is one general sentence that hides the real cause, which is why RecordErrors reads the
  // records directly. A second "live" spoils the studio report too.
  const std::vector<ReadCase> rows = {
      {R"({"t":"status","live":true})", Msg{Status{StudioStatus{true}}}},
      {R"({"t":"status","live":true,"room":"r1","viewers":12})", Msg{Status{StudioStatus{true, "r1", 12}}}},
      {R"({"t":"status","live":false,"room":null,"viewers":null})", Msg{Status{StudioStatus{false}}}},
      {status_msg(kStageKeys), stage_msg(stage_report())},
      // Every Stage key and "live" as well: a Stage report, "live" skipped.
      {status_msg(kStageKeys + R"(,"live":true)"), stage_msg(stage_report())},
      {R"({"t":"status"})", fails("data did not match any variant of untagged enum Status")},
      {status_msg(stage_keys_with("beat", "")), stage_msg(no_beat)},
      {status_msg(stage_keys_with("beat", "null")), stage_msg(no_beat)},
      {status_msg(stage_keys_with("track", "null") + R"(,"next":null,"section":null)"),
       fails("data did not match any variant of untagged enum Status")},  // "next" given twice
      {status_msg(stage_keys_with("fixtures", R"({"count":8})")),
       [] {
         // "online" is left out here and null in the row below, and both must read as absent.
         StageStatus r = stage_report();
         r.fixtures.online.reset();
         return stage_msg(r);
       }()},
      {R"({"t":"status","track":null,"next":null,"playing":true,"bpm":128.5,"beat":{"phase":0.25,"bar":3,"stamp_ms":1000},)"
       R"("section":null,"blackout":false,"killed":false,"live_mode":true,"laser_armed":false,"dmx":"degraded",)"
       R"("fixtures":{"count":8,"online":null}})",
       stage_msg(quiet)},
      {status_msg(stage_keys_with("bpm", "120")), stage_msg(slow)},
      {status_msg(stage_keys_with("dmx", R"({"down":null})")), stage_msg(down)},
      {status_msg(stage_keys_with("beat", "[0.5,2,7]")), stage_msg(beat_array)},
      // A Stage report that fails reads as a studio report when "live" is there.
      {status_msg(stage_keys_with("bpm", R"("fast")") + R"(,"live":false)"), Msg{Status{StudioStatus{false}}}},
      {status_msg(stage_keys_with("bpm", R"("fast")")),
       fails("data did not match any variant of untagged enum Status")},
      {status_msg(stage_keys_with("beat", R"({"phase":0.5,"bar":2.5,"stamp_ms":7})")),
       fails("data did not match any variant of untagged enum Status")},
      {status_msg(stage_keys_with("dmx", R"("Down")")),
       fails("data did not match any variant of untagged enum Status")},
      {R"({"t":"status","live":true,"live":true})", fails("data did not match any variant of untagged enum Status")},
  };
  for (const ReadCase& row : rows) expect_reads(row);
}

TEST(ReadStatus, CatalogInItsMessage) {
  // The object and array rows must both give this one value, so the array order is the order of
  // these initialisers.
  const Catalog catalog{{CatalogKey{"k1", "Strobe", true, false, true}}, {CatalogSection{"Intro", "intro", 0, 12.5}}};
  // Unlike a status, a catalogue passes on the exact error of its inner records. Arrays must have
  // the full length, and the wording depends on the side: four values for a key name the struct
  // and the 5 it needs, while five for a section say only that 4 were expected. A "start" of 0 or
  // 0.0 reads, but the string "0" does not.
  const std::vector<ReadCase> rows = {
      {R"({"t":"catalog","keys":[{"id":"k1","label":"Strobe","hold":true,"critical":false,"linkable":true}],)"
       R"("sections":[{"name":"Intro","kind":"intro","start":0,"end":12.5}]})",
       Msg{catalog}},
      {R"({"t":"catalog","keys":[["k1","Strobe",true,false,true]],"sections":[["Intro","intro",0.0,12.5]]})",
       Msg{catalog}},
      {R"({"t":"catalog","keys":[],"sections":[]})", Msg{Catalog{}}},
      {R"({"t":"catalog","keys":[]})", fails("missing field `sections`")},
      {R"({"t":"catalog","keys":[{"id":"k1","label":"Strobe","hold":true,"critical":false}],"sections":[]})",
       fails("missing field `linkable`")},
      {R"({"t":"catalog","keys":[["k1","Strobe",true,false]],"sections":[]})",
       fails("invalid length 4, expected struct CatalogKey with 5 elements")},
      {R"({"t":"catalog","keys":[],"sections":[["Intro","intro",0.0,12.5,1]]})",
       fails("invalid length 5, expected 4 elements in sequence")},
      {R"({"t":"catalog","keys":{},"sections":[]})", fails("invalid type: map, expected a sequence")},
      {R"({"t":"catalog","keys":[],"sections":[{"name":"a","kind":"b","start":"0","end":1}]})",
       fails("invalid type: string \"0\", expected f64")},
      {R"({"t":"catalog","keys":[],"keys":[],"sections":[]})", fails("duplicate field `keys`")},
  };
  for (const ReadCase& row : rows) expect_reads(row);
}

// The errors of each record, seen where a report is read on its own (inside a
// status message the reader only says that neither report matched).
TEST(ReadStatus, RecordErrors) {
  // These reads give a StageStatus and not a Msg, so the rows carry only the text and the expected
  // error.
  struct Row {
    std::string text;
    std::string error;
  };
  // "dmx" may be a name or a map with exactly one key whose value is null, so an empty map, two
  // keys and {"down":1} fail in different ways. Names are case-sensitive. In the 13-value array
  // the first 12 are valid, so only the extra one is at fault.
  const std::vector<Row> rows = {
      {"{" + stage_keys_with("beat", R"({"phase":0.5,"bar":2.5,"stamp_ms":7})") + "}",
       "invalid type: floating point `2.5`, expected u32"},
      {"{" + stage_keys_with("dmx", R"("Down")") + "}",
       "unknown variant `Down`, expected one of `ok`, `degraded`, `down`"},
      {"{" + stage_keys_with("dmx", "1") + "}", "invalid type: integer `1`, expected string or map"},
      {"{" + stage_keys_with("dmx", "{}") + "}", "invalid value: map, expected map with a single key"},
      {"{" + stage_keys_with("dmx", R"({"down":null,"ok":null})") + "}",
       "invalid value: map, expected map with a single key"},
      {"{" + stage_keys_with("dmx", R"({"down":1})") + "}", "invalid type: integer `1`, expected unit"},
      {"{" + stage_keys_with("bpm", R"("fast")") + "}", "invalid type: string \"fast\", expected f64"},
      {"{" + stage_keys_with("playing", "") + "}", "missing field `playing`"},
      {"{" + stage_keys_with("fixtures", "") + "}", "missing field `fixtures`"},
      {"{" + kStageKeys + R"(,"killed":true})", "duplicate field `killed`"},
      {"{" + stage_keys_with("fixtures", "[]") + "}", "invalid length 0, expected struct Fixtures with 2 elements"},
      {"{" + stage_keys_with("beat", "[0.5,2]") + "}", "invalid length 2, expected struct Beat with 3 elements"},
      {"{" + stage_keys_with("beat", "[0.5,2,7,8]") + "}", "invalid length 4, expected 3 elements in sequence"},
      {"{" + stage_keys_with("beat", "0.5") + "}", "invalid type: floating point `0.5`, expected struct Beat"},
      {R"([null,null,true])", "invalid length 3, expected struct StageStatus with 12 elements"},
      {R"([null,null,true,120,null,null,false,false,false,false,"ok",[8,null],1])",
       "invalid length 13, expected 12 elements in sequence"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The text has no "t" because no envelope is read. The errors carry no position, like those of
    // a record inside a message.
    const auto got = json::read<StageStatus>(row.text, json::kBufferRoad);
    // error() is meant for a failed read only, so a row that reads by mistake ends the test here,
    // with its text in the trace.
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, row.error);
  }
}

TEST(ReadStatus, ArrayForms) {
  // The values follow the key order of kStageKeys. The nested records may be arrays too, and "dmx"
  // uses its map form, so one read covers these forms together.
  const auto stage = json::read<StageStatus>(
      R"(["One","Two",true,128.5,[0.25,3,1000],"drop",false,false,true,false,{"degraded":null},[8,7]])",
      json::kBufferRoad);
  ASSERT_TRUE(stage) << stage.error().message;
  EXPECT_EQ(*stage, stage_report());

  const auto studio = json::read<StudioStatus>(R"([true,"r1",12])", json::kBufferRoad);
  ASSERT_TRUE(studio) << studio.error().message;
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(*studio, (StudioStatus{true, "r1", 12}));
  // An array needs all three places filled, although the object form may leave out "room" and
  // "viewers".
  EXPECT_EQ(json::read<StudioStatus>("[]", json::kBufferRoad).error().message,
            "invalid length 0, expected struct StudioStatus with 3 elements");
  // The outer array is the catalogue and the inner one its empty list of keys, so one value is
  // found and the sections are missing.
  EXPECT_EQ(json::read<Catalog>("[[]]", json::kBufferRoad).error().message,
            "invalid length 1, expected struct Catalog with 2 elements");
  // The three values fill name, kind and start, which leaves the end missing.
  EXPECT_EQ(json::read<CatalogSection>(R"(["a","b",1])", json::kBufferRoad).error().message,
            "invalid length 3, expected struct CatalogSection with 4 elements");
}

}  // namespace
}  // namespace show_link::testing
