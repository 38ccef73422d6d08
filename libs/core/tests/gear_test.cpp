// The gear record on the three roads, its writer and the default gear settings.
#include "core/gear.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::gear::Gear;

// Checks reading, writing and default construction of the gear record against two hand-written
// records, one with the default values and one with every field changed. Reads go through the JSON
// roads and must give equal records or exact error texts. Writer tests turn a record into a value
// tree and read it back, and the last tests check that default_gear agrees with a minimal read and
// shares nothing between calls. The key list below feeds the unknown-field messages, so it must
// keep the reader's order.
const std::string kGearKeys =
    "one of `manifest`, `pieces`, `active`, `bars`, `none_share`, "
    "`assemble_beats`, `snap`, `flight`, "
    "`overshoot`, `spin`, `hover`, `hover_rate`, `emissive`, `disco`, "
    "`disco_tiles`, `seed`, `max_tris`, "
    "`max_tex`, `lasers`, `normal`, `behaviours`";

// The array form: 21 values in field order, matching every_gear_field_set. The single numbers run
// from 1 to 16, so two fields read in swapped order would give an unequal record.
const std::string kFullGear =
    R"(["m", ["p", "q"], "on", [9, 2], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, {"b": null}])";

using core_test::tree;

// Every field set away from its default.
Gear every_gear_field_set() {
  // Starts from a default record and assigns by name, which keeps this side independent of the
  // field order that the array text tests.
  Gear g;
  g.manifest = "m";
  g.pieces = {"p", "q"};
  g.active = "on";
  g.bars = {9, 2};
  g.none_share = 1;
  g.assemble_beats = 2;
  g.snap = 3;
  g.flight = 4;
  g.overshoot = 5;
  g.spin = 6;
  g.hover = 7;
  g.hover_rate = 8;
  g.emissive = 9;
  g.disco = 10;
  g.disco_tiles = 11;
  g.seed = 12;
  g.max_tris = 13;
  g.max_tex = 14;
  g.lasers = 15;
  g.normal = 16;
  // A default-built value stands for the JSON null in the text form.
  g.behaviours = {{"b", json::Value()}};
  return g;
}

// The record the table gives when only "manifest" is there.
Gear table_defaults() {
  // The values are written out again here, even where Gear{} already holds them, so that a changed
  // default in the record makes the comparison fail.
  Gear want;
  want.manifest = "";
  want.pieces = {};
  want.active = "auto";
  want.bars = {4, 8, 16, 32};
  want.none_share = 0.9f;
  want.assemble_beats = 2.0f;
  want.snap = 0.5f;
  want.flight = 0.5f;
  want.overshoot = 0.12f;
  want.spin = 90.0f;
  want.hover = 0.025f;
  want.hover_rate = 0.125f;
  want.emissive = 1.0f;
  want.disco = 1.0f;
  want.disco_tiles = 0.0f;
  want.seed = 0;
  want.max_tris = 200000;
  want.max_tex = 1024;
  want.lasers = 1.0f;
  want.normal = -1.0f;
  want.behaviours = {};
  return want;
}

TEST(GearRecord, AbsentKeysTakeTheTablesDefaults) {
  EXPECT_EQ(core::gear::automatic(), "auto");
  EXPECT_EQ(core::gear::gear_bars(), (std::vector<std::uint32_t>{4, 8, 16, 32}));
  const Gear want = table_defaults();
  EXPECT_EQ(Gear{}, want);
  // The object with one key and the array with one value both leave the other 20 fields to their
  // defaults.
  for (const json::Road &road : core_test::kRoads) {
    EXPECT_EQ(json::read<Gear>(R"({"manifest": ""})", road), want) << core_test::road_name(road);
    EXPECT_EQ(json::read<Gear>(R"([""])", road), want) << core_test::road_name(road);
  }
}

TEST(GearRecord, ReadsTheSameOnEveryRoad) {
  // Each function edits a default record. The integer 90 given for spin equals the default 90.0,
  // so the second row has no edit for it.
  core_test::expect_values<Gear>({
      {kFullGear, [](Gear &g) { g = every_gear_field_set(); }},
      // An empty list is a list, not the default.
      {R"({"manifest": "m", "bars": [], "active": "", "spin": 90})",
       [](Gear &g) {
         g.manifest = "m";
         g.bars.clear();
         g.active.clear();
       }},
      {R"({"manifest": "", "seed": 18446744073709551615, "max_tex": 4294967295})",
       [](Gear &g) {
         // The largest 64-bit and 32-bit values must arrive exactly; passing through a double
         // would round the seed.
         g.seed = std::numeric_limits<std::uint64_t>::max();
         g.max_tex = std::numeric_limits<std::uint32_t>::max();
       }},
      // Behaviours hold any value, unread; a repeated name keeps its last one.
      {R"({"manifest": "", "behaviours": {"x": null, "y": [1, "two"], "z": {"k": {"l": []}}, "x": 3}})",
       [](Gear &g) {
         // The two `x` entries leave 3, the later one. This differs from a repeated record field,
         // which is refused when read from text.
         g.behaviours = {{"x", tree("3")}, {"y", tree(R"([1, "two"])")}, {"z", tree(R"({"k": {"l": []}})")}};
       }},
  });
}

TEST(GearRecord, RefusesWhatItCannotHold) {
  const auto gear = read_as<Gear>;
  // Whole-number fields separate two failures: a number of the right sort but out of range is an
  // invalid value, as with -8 or 4294967296, one above the 32-bit limit, while 4.5 is an invalid
  // type. A null does not count as an absent key, so it brings no default.
  core_test::expect_outcomes({
      {gear, R"({"manifest": "", "Manifest": ""})", "unknown field `Manifest`, expected " + kGearKeys + at(27),
       "unknown field `Manifest`, expected " + kGearKeys},
      {gear, R"({"manifests": []})", "unknown field `manifests`, expected " + kGearKeys + at(12),
       "unknown field `manifests`, expected " + kGearKeys},
      core_test::one_value_too_many(gear, kFullGear, 21),
      // The one required key.
      {gear, "{}", "missing field `manifest`" + at(2), "missing field `manifest`"},
      {gear, "[]", "invalid length 0, expected struct Gear with 21 elements" + at(2),
       "invalid length 0, expected struct Gear with 21 elements"},
      {gear, "5", "invalid type: integer `5`, expected struct Gear" + at(1),
       "invalid type: integer `5`, expected struct Gear"},
      // Values.
      {gear, R"({"manifest": "", "bars": [-8]})", "invalid value: integer `-8`, expected u32" + at(28),
       "invalid value: integer `-8`, expected u32"},
      {gear, R"({"manifest": "", "bars": [4.5]})", "invalid type: floating point `4.5`, expected u32" + at(29),
       "invalid type: floating point `4.5`, expected u32"},
      {gear, R"({"manifest": "", "seed": -1})", "invalid value: integer `-1`, expected u64" + at(27),
       "invalid value: integer `-1`, expected u64"},
      {gear, R"({"manifest": "", "seed": 1.5})", "invalid type: floating point `1.5`, expected u64" + at(28),
       "invalid type: floating point `1.5`, expected u64"},
      {gear, R"({"manifest": "", "max_tex": 4294967296})", "invalid value: integer `4294967296`, expected u32" + at(38),
       "invalid value: integer `4294967296`, expected u32"},
      {gear, R"({"manifest": "", "hover": null})", "invalid type: null, expected f32" + at(30),
       "invalid type: null, expected f32"},
      {gear, R"({"manifest": null})", "invalid type: null, expected a string" + at(17),
       "invalid type: null, expected a string"},
      {gear, R"({"manifest": "", "behaviours": []})", "invalid type: sequence, expected a map" + at(31),
       "invalid type: sequence, expected a map"},
  });
}

TEST(GearRecord, AManifestGivenTwiceInTextIsRefused) {
  const std::string twice = R"({"manifest": "a", "manifest": "b"})";
  // Column 28 is the closing quote of the second key, so the repeat is refused before its value is
  // read. The buffered road reports the same fault without a position.
  EXPECT_EQ(read_as<Gear>(twice, json::kTextRoad), "duplicate field `manifest`" + at(28));
  EXPECT_EQ(read_as<Gear>(twice, json::kBufferRoad), "duplicate field `manifest`");
}

TEST(GearWriter, LeavesOutEmptyPiecesAndBehavioursAndReadsBackEqual) {
  const json::Value plain = core::gear::write_gear(Gear{});
  // A fatal check, because the lines below follow this pointer.
  ASSERT_NE(plain.if_object(), nullptr);
  // 21 fields less the two empty ones that are left out. The empty manifest is still written,
  // since reading requires that key.
  EXPECT_EQ(plain.if_object()->size(), 19u);
  for (const char *key : {"pieces", "behaviours"}) EXPECT_EQ(plain.if_object()->find(key), nullptr) << key;
  const json::Value full = core::gear::write_gear(every_gear_field_set());
  EXPECT_EQ(full.if_object()->size(), 21u);
  // Keys are written in field order and without spaces; the first 35 characters end at the comma
  // after the pieces list.
  EXPECT_EQ(json::to_text(full).substr(0, 35), R"({"manifest":"m","pieces":["p","q"],)");
  // The default record tests that the left-out keys come back as empty, the full one that no field
  // is lost on the way.
  for (const Gear &record : {Gear{}, every_gear_field_set()}) {
    const json::Value written = core::gear::write_gear(record);
    const auto back = core::gear::gear_from_value(written);
    ASSERT_TRUE(back) << back.error().message << " from " << json::to_text(written);
    // The first star opens the result, which is known to hold a value by the check above, and the
    // second reaches the record inside it.
    EXPECT_EQ(**back, record) << json::to_text(written);
    core_test::expect_reads_back(record);
  }
  EXPECT_EQ(core::gear::gear_from_value(tree("{}")).error().message, "missing field `manifest`");
}

TEST(DefaultGear, IsTheRecordReadFromTheManifestAlone) {
  const Gear defaults = core::gear::default_gear();
  EXPECT_EQ(defaults, table_defaults());
  EXPECT_EQ(json::read<Gear>(R"({"manifest": ""})"), defaults);
  // Here the text is first parsed to a tree and the record read from that, where the line above
  // reads the text directly.
  EXPECT_EQ(json::read<Gear>(tree(R"({"manifest": ""})")), defaults);
  EXPECT_EQ(json::read<Gear>(R"([""])"), defaults);
}

TEST(DefaultGear, EachCallGivesAnIndependentRecord) {
  // The edits touch a string, two lists and a map, the members whose contents could be shared if
  // calls handed out common storage.
  Gear first = core::gear::default_gear();
  first.manifest = "changed";
  first.pieces.push_back("visor");
  first.bars.clear();
  first.behaviours["spin"] = json::Value();
  const Gear second = core::gear::default_gear();
  EXPECT_EQ(second, table_defaults());
  // Confirms that the edits really took effect, so that the equality above means something.
  EXPECT_NE(first, second);
}

}  // namespace
