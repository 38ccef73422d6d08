// The facial elements records on the three roads, and the writer that the
// face look reads back.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/elements.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::elements::BeatScale;
using core::elements::Chains;
using core::elements::Elements;
using core::elements::Glass;

// These 36 names stand in declaration order, which is also the order of values in an array and of
// keys in written output. The same 36 returns in the length checks below, so a new field touches
// all of these places.
const std::string kElementsKeys =
    "one of `manifests`, `pieces`, `active`, `runs`, `cooldown`, `max_live`, `assemble_beats`, `snap`, `flight`, "
    "`overshoot`, `spin`, `hover`, `hover_rate`, `morph`, `emissive`, `disco`, `prism`, `normal`, `radius`, "
    "`depth`, `clear`, `size`, `scale`, `pulse`, `anchored`, `eyes`, `look_lag`, `saccade`, `blink`, "
    "`group_stare`, `seed`, `max_tris`, `max_tex`, `behaviours`, `chains`, `glass`";
// Unlike the elements record, this one has no required key: `"pulse": {}` reads as the default.
const std::string kBeatScaleKeys =
    "one of `kick`, `shrink_share`, `pop`, `pop_share`, `drift`, `phrase_bars`, `decay`";
const std::string kChainsKeys =
    "one of `links`, `radius`, `drop`, `tilt`, `speed`, `wrap_bars`, `spiral`, `size`";

// One value per field, in the order of the key list. Neighbouring numbers differ, so two fields
// read in swapped order would show. The first value of `runs` is larger than the second, which
// shows that a pair is kept as given and not sorted.
const std::string kFullElements =
    R"([["m.json"], ["p"], "on", [9, 2], [3, 4], 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, [13, 14], 15, 16, 17, )"
    R"({"a": 2}, [1, 2, 3, 4, [5, 6], 7, 8], ["x"], ["y"], 18, 19, 20, 21, 22, 23, 24, {"b": null}, )"
    R"([1, 2, 3, 4, 5, 6, 7, 8], [["g"], 0.5]])";
// The repeated name must survive: `pieces` is a list and not a set.
const std::string kFullGlass = R"([["a", "a"], 2.5])";
const std::string kFullChains = "[12, 1, 2, 3, 4, 5, 6, 7]";
// The fifth value is itself an array because `drift` is a pair. Its larger number comes first and
// stays first.
const std::string kFullBeatScale = "[1, 2, 3, 4, [1.2, 0.8], 5, 6]";

using core_test::tree;

// Every field set away from its default.
Elements every_field_set() {
  // Starts from the defaults and overwrites them field by field, with the same values as the
  // positional text above. Both must change together, or the first row of the reading test fails.
  // The writer tests use this record as well, as the case in which no key may be left out.
  Elements e;
  e.manifests = {"m.json"};
  e.pieces = {"p"};
  e.active = "on";
  e.runs = {9, 2};
  e.cooldown = {3, 4};
  e.max_live = 5;
  e.assemble_beats = 1;
  e.snap = 2;
  e.flight = 3;
  e.overshoot = 4;
  e.spin = 5;
  e.hover = 6;
  e.hover_rate = 7;
  e.morph = 8;
  e.emissive = 9;
  e.disco = 10;
  e.prism = 11;
  e.normal = 12;
  e.radius = {13, 14};
  e.depth = 15;
  e.clear = 16;
  e.size = 17;
  // Assigning the map drops the two default entries, just as a given `scale` does when it is read.
  e.scale = {{"a", 2.0f}};
  e.pulse = BeatScale{1, 2, 3, 4, {5, 6}, 7, 8};
  e.anchored = {"x"};
  e.eyes = {"y"};
  e.look_lag = 18;
  e.saccade = 19;
  e.blink = 20;
  e.group_stare = 21;
  e.seed = 22;
  e.max_tris = 23;
  e.max_tex = 24;
  // A null is a real setting here: the name `b` is kept with a null value, which differs from
  // having no entry.
  e.behaviours = {{"b", json::Value()}};
  e.chains = Chains{1, 2, 3, 4, 5, 6, 7, 8};
  e.glass = Glass{{"g"}, 0.5f};
  return e;
}

// The defaults are written out again instead of being taken from a fresh record, so changing one
// in the code fails here and has to be done on purpose.
TEST(ElementsRecords, AbsentKeysTakeTheTablesDefaults) {
  EXPECT_EQ(core::elements::automatic(), "auto");
  Elements want;
  want.manifests = {};
  want.pieces = {};
  want.active = "auto";
  want.runs = {4, 8};
  want.cooldown = {2, 8};
  want.max_live = 3;
  want.assemble_beats = 2.0f;
  want.snap = 0.5f;
  want.flight = 0.5f;
  want.overshoot = 0.15f;
  want.spin = 120.0f;
  want.hover = 0.02f;
  want.hover_rate = 0.125f;
  want.morph = 0.5f;
  want.emissive = 1.0f;
  want.disco = 1.0f;
  want.prism = 0.6f;
  want.normal = 1.0f;
  want.radius = {1.8f, 2.8f};
  want.depth = 1.5f;
  want.clear = 1.25f;
  want.size = 1.0f;
  // The default map is not empty. These entries hold as long as the key is absent and vanish as
  // soon as a scene gives its own `scale`, even one naming other pieces.
  want.scale = {{"crystal_tree", 1.75f}, {"lotus_bloom", 1.75f}};
  want.pulse = BeatScale{.kick = 0.3f,
                         .shrink_share = 0.35f,
                         .pop = 0.45f,
                         .pop_share = 0.3f,
                         .drift = {0.7f, 1.35f},
                         .phrase_bars = 8.0f,
                         .decay = 0.45f};
  want.anchored = {"shield_hex", "shield_riot", "shield_petal", "shield_grid"};
  want.eyes = {"drone_orbs"};
  want.look_lag = 0.35f;
  want.saccade = 3.0f;
  want.blink = 0.25f;
  want.group_stare = 0.35f;
  want.seed = 0;
  want.max_tris = 200000;
  want.max_tex = 1024;
  want.behaviours = {};
  want.chains = Chains{.links = 26,
                       .radius = 1.6f,
                       .drop = -0.25f,
                       .tilt = 35.0f,
                       .speed = 0.5f,
                       .wrap_bars = 8.0f,
                       .spiral = 1.2f,
                       .size = 1.0f};
  want.glass = Glass{.pieces = {}, .amount = 0.0f};
  // The object and the array both give just `manifests`, the one required field. Comparing the
  // read result directly with a record also fails when the read itself failed, so no separate
  // check is needed.
  for (const json::Road& road : core_test::kRoads) {
    EXPECT_EQ(json::read<Elements>(R"({"manifests": []})", road), want);
    EXPECT_EQ(json::read<Elements>("[[]]", road), want);
  }
  core_test::expect_defaults(want.pulse);
  core_test::expect_defaults(want.chains);
  core_test::expect_defaults(want.glass);
}

// Each row pairs a text with the edits that turn a default record into the expected one, so a row
// states only what differs. The second and third rows show that a given value replaces a default
// whole: an empty `anchored` stays empty, while an empty `pulse` object takes that record's own
// defaults.
TEST(ElementsRecords, ReadTheSameOnEveryRoad) {
  core_test::expect_values<Elements>({
      {kFullElements, [](Elements& e) { e = every_field_set(); }},
      // Defaults come back only for an absent key.
      {R"({"manifests": ["a"], "anchored": [], "eyes": [], "scale": {"lotus_bloom": 2}, "active": ""})",
       [](Elements& e) {
         e.manifests = {"a"};
         e.anchored.clear();
         e.eyes.clear();
         // The default entry for `crystal_tree` is gone and not merged in, and `lotus_bloom` is 2
         // in place of 1.75.
         e.scale = {{"lotus_bloom", 2.0f}};
         e.active.clear();
       }},
      {R"({"manifests": [], "behaviours": {"x": null, "y": [1, "two"]}, "pulse": {}, "glass": []})",
       [](Elements& e) { e.behaviours = {{"x", json::Value()}, {"y", tree(R"([1, "two"])")}}; }},
      {R"({"manifests": [], "hover": 1, "radius": [2, 3], "seed": 18446744073709551615, "max_tris": 4294967295})",
       [](Elements& e) {
         e.hover = 1.0f;
         e.radius = {2.0f, 3.0f};
         // The largest 64-bit value has to arrive exact. A detour through a double would round
         // 18446744073709551615 up to 2^64, which no longer fits.
         e.seed = std::numeric_limits<std::uint64_t>::max();
         // The upper edge of the 32-bit range still reads; 4294967296, one more, is refused in the
         // test further down.
         e.max_tris = std::numeric_limits<std::uint32_t>::max();
       }},
  });
  core_test::expect_values<Glass>({{kFullGlass, [](Glass& g) { g = Glass{{"a", "a"}, 2.5f}; }}});
  // The second row is a short array: `[12]` sets `links`, and the seven fields after it keep their
  // defaults.
  core_test::expect_values<Chains>({
      {kFullChains, [](Chains& c) { c = Chains{12, 1, 2, 3, 4, 5, 6, 7}; }},
      {"[12]", [](Chains& c) { c.links = 12; }},
  });
  core_test::expect_values<BeatScale>({
      {kFullBeatScale, [](BeatScale& b) { b = BeatScale{1, 2, 3, 4, {1.2f, 0.8f}, 5, 6}; }},
  });
}

// The names in `scale` are data and not fields, so a repeat is no error and the later value wins
// on all roads. A record's own key given twice is treated more strictly on some of them.
TEST(ElementsRecords, ANameGivenTwiceKeepsItsLastValue) {
  for (const json::Road& road : core_test::kRoads) {
    const auto e = json::read<Elements>(R"({"manifests": [], "scale": {"a": 1, "a": 2}})", road);
    ASSERT_TRUE(e) << e.error().message;
    EXPECT_EQ(e->scale, (std::map<std::string, float>{{"a", 2.0f}}));
  }
}

// Settings kept whole hold their keys as the renderer's value tree does,
// whether the scene arrives as text or as a tree.
TEST(ElementsRecords, BehavioursFromSceneTextEqualThoseFromTheTree) {
  // Keys are deliberately out of order at two depths, `z` before `a` and `y` before `b`, with an
  // array between them, so sorting just the outer level would not pass.
  const std::string text = R"({"manifests": [], "behaviours": {"spin": {"z": 1, "a": [2, {"y": 3, "b": 4}]}}})";
  const auto from_text = json::read<Elements>(text, json::kSceneTextRoad);
  const auto from_tree = json::read<Elements>(text, json::kTreeRoad);
  ASSERT_TRUE(from_text) << from_text.error().message;
  ASSERT_TRUE(from_tree) << from_tree.error().message;
  EXPECT_EQ(*from_text, *from_tree);
  // Pins the order itself and not merely that both roads agree: keys come out sorted at both
  // depths, while the array keeps 2 before the object.
  EXPECT_EQ(json::to_text(from_text->behaviours.at("spin")), R"({"a":[2,{"b":4,"y":3}],"z":1})");
}

// Whole-looking floats are refused by type, so `200000.0` is no u32, while integers outside the
// range are refused by value. A null does not stand for an absent key: `hover` given as null is an
// error and not the default.
TEST(ElementsRecords, RefuseWhatTheyCannotHold) {
  const auto elements = read_as<Elements>;
  const auto glass = read_as<Glass>;
  const auto chains = read_as<Chains>;
  const auto pulse = read_as<BeatScale>;
  // The counts 36, 2, 8 and 7 are the field counts of the four records and must follow them. In
  // `[1, 2, 3, 4, 5]` the fifth place belongs to `drift`, so the bare 5 fails as a non-array at
  // column 14.
  core_test::expect_outcomes({
      {elements, R"({"manifests": [], "Hover": 1})", "unknown field `Hover`, expected " + kElementsKeys + at(25),
       "unknown field `Hover`, expected " + kElementsKeys},
      {glass, R"({"piece": []})", "unknown field `piece`, expected `pieces` or `amount`" + at(8),
       "unknown field `piece`, expected `pieces` or `amount`"},
      {chains, R"({"Links": 1})", "unknown field `Links`, expected " + kChainsKeys + at(8),
       "unknown field `Links`, expected " + kChainsKeys},
      {pulse, R"({"Kick": 1})", "unknown field `Kick`, expected " + kBeatScaleKeys + at(7),
       "unknown field `Kick`, expected " + kBeatScaleKeys},
      core_test::one_value_too_many(elements, kFullElements, 36),
      core_test::one_value_too_many(glass, kFullGlass, 2),
      core_test::one_value_too_many(chains, kFullChains, 8),
      core_test::one_value_too_many(pulse, kFullBeatScale, 7),
      // The one required key.
      {elements, "{}", "missing field `manifests`" + at(2), "missing field `manifests`"},
      {elements, "[]", "invalid length 0, expected struct Elements with 36 elements" + at(2),
       "invalid length 0, expected struct Elements with 36 elements"},
      {elements, R"("flyers")", "invalid type: string \"flyers\", expected struct Elements" + at(8),
       "invalid type: string \"flyers\", expected struct Elements"},
      // Values.
      {elements, R"({"manifests": [], "max_tris": 200000.0})",
       "invalid type: floating point `200000.0`, expected u32" + at(38),
       "invalid type: floating point `200000.0`, expected u32"},
      {elements, R"({"manifests": [], "max_tris": 4294967296})",
       "invalid value: integer `4294967296`, expected u32" + at(40),
       "invalid value: integer `4294967296`, expected u32"},
      {elements, R"({"manifests": [], "seed": -1})", "invalid value: integer `-1`, expected u64" + at(28),
       "invalid value: integer `-1`, expected u64"},
      {elements, R"({"manifests": [], "hover": null})", "invalid type: null, expected f32" + at(31),
       "invalid type: null, expected f32"},
      {elements, R"({"manifests": [], "runs": [4]})", "invalid length 1, expected an array of length 2" + at(29),
       "invalid length 1, expected an array of length 2"},
      {elements, R"({"manifests": [], "active": 1})", "invalid type: integer `1`, expected a string" + at(29),
       "invalid type: integer `1`, expected a string"},
      {elements, R"({"manifests": "m.json"})", "invalid type: string \"m.json\", expected a sequence" + at(22),
       "invalid type: string \"m.json\", expected a sequence"},
      {chains, R"({"links": 26.0})", "invalid type: floating point `26.0`, expected u32" + at(14),
       "invalid type: floating point `26.0`, expected u32"},
      {chains, R"({"links": -1})", "invalid value: integer `-1`, expected u32" + at(12),
       "invalid value: integer `-1`, expected u32"},
      {pulse, R"({"drift": [1]})", "invalid length 1, expected an array of length 2" + at(13),
       "invalid length 1, expected an array of length 2"},
      {pulse, "[1, 2, 3, 4, 5]", "invalid type: integer `5`, expected an array of length 2" + at(14),
       "invalid type: integer `5`, expected an array of length 2"},
      {pulse, R"({"kick": null})", "invalid type: null, expected f32" + at(13), "invalid type: null, expected f32"},
      {glass, R"({"pieces": "a"})", "invalid type: string \"a\", expected a sequence" + at(14),
       "invalid type: string \"a\", expected a sequence"},
  });
}

TEST(ElementsWriter, ReadsBackEqual) {
  // The three keys the writer may leave out are back at their defaults while the rest stay
  // changed, so leaving them out is tried next to fields that must still be written.
  Elements unglazed = every_field_set();
  unglazed.pieces.clear();
  unglazed.behaviours.clear();
  unglazed.glass = Glass{};
  std::vector<Elements> records{Elements{}, every_field_set(), unglazed};
  // Glass that is not the default is written whole, even where it glazes nothing.
  for (const Glass& glass : {Glass{{"a"}, -1.0f}, Glass{{"a"}, 0.0f}, Glass{{}, 0.5f}}) {
    // Starts from a default record, so glass is the sole difference. If the writer dropped the key
    // because the amount is 0 or the pieces are empty, reading back would give the default glass
    // and the comparison below would fail.
    records.push_back(Elements{});
    records.back().glass = glass;
  }
  for (const Elements& record : records) {
    const json::Value written = core::elements::write_elements(record);
    const auto back = core::elements::elements_from_value(written);
    ASSERT_TRUE(back) << back.error().message << " from " << json::to_text(written);
    // The first star opens the result and the second the holder inside it, so the records
    // themselves are compared.
    EXPECT_EQ(**back, record) << json::to_text(written);
  }
}

TEST(ElementsWriter, LeavesOutWhatReadsBackAsItsDefault) {
  const json::Value plain = core::elements::write_elements(Elements{});
  ASSERT_NE(plain.if_object(), nullptr);
  // 36 fields less the three left out. Other fields are written even at their defaults, so
  // `max_live` appears as 3.
  EXPECT_EQ(plain.if_object()->size(), 33u);
  // Left out means that the key is absent, not that it is present with an empty value.
  for (const char* key : {"pieces", "behaviours", "glass"}) EXPECT_EQ(plain.if_object()->find(key), nullptr) << key;
  const json::Value full = core::elements::write_elements(every_field_set());
  // With nothing at its default the three optional keys return, which gives the full 36.
  EXPECT_EQ(full.if_object()->size(), 36u);
  // Keys in declaration order.
  EXPECT_EQ(json::to_text(full).substr(0, 39), R"({"manifests":["m.json"],"pieces":["p"],)");
}

// Reading from a value follows the tree's rules: a missing `manifests` is refused with no column,
// and a repeated `spin` has already come down to its last value, 2.
TEST(ElementsWriter, FromValueRefusesWhatTheReaderRefuses) {
  EXPECT_EQ(core::elements::elements_from_value(tree("{}")).error().message, "missing field `manifests`");
  EXPECT_EQ(core::elements::elements_from_value(tree(R"({"manifests": [], "spin": 1, "spin": 2})")).value()->spin,
            2.0f);
}

}  // namespace
