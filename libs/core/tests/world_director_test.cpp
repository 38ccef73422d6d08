// The world director and the face-world records it holds, on the three roads.
#include <gtest/gtest.h>

#include <string>

#include "core/world_director.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::face_worlds::BackdropSet;
using core::face_worlds::HeadKeep;
using core::face_worlds::PaletteSource;
using core::face_worlds::WorldBreak;
using core::face_worlds::WorldPalette;
using core::world_director::WorldDirector;

// The 22 keys stand in the order of the array form, `break` last. Since `break` is a reserved word
// in C++, the member it fills is called world_break.
const std::string kDirectorKeys =
    "one of `enabled`, `seed`, `change_bars`, `face`, `face_every`, `face_hold`, `transition_bars`, `worlds`, "
    "`cooldown`, `variation`, `transform`, `travel`, `travel_bars`, `travel_distance`, `travel_rush`, "
    "`travel_sparks`, `travel_points`, `backdrop`, `sets`, `world_palette`, `head`, `break`";
const std::string kPaletteKeys = "one of `source`, `bars`, `fade_beats`, `sets`";
const std::string kBreakKeys = "one of `enabled`, `every`, `hold`, `ease_beats`, `aperture`, `focus`";
const std::string kHeadKeys = "one of `centre`, `radius`, `margin`";

// This table and the two after it are checked alone and again as members of the director's
// defaults, so a nested record left out must equal an empty one read by itself.
const WorldPalette kTablePalette{
    .source = PaletteSource::Sets, .bars = {8, 16}, .fade_beats = 2.0f, .sets = {}};
const WorldBreak kTableBreak{
    .enabled = false, .every = {16, 32}, .hold = {4, 8}, .ease_beats = 2.0f, .aperture = 0.0f, .focus = 6.0f};
const HeadKeep kTableHead{.centre = {0.0f, 0.6f, 0.08f}, .radius = 0.24f, .margin = 0.1f};

// BackdropSet has no check here because it has no defaults: name and members are both required,
// and an empty entry is refused.
TEST(WorldDirectorDefaults, AreTheTablesValues) {
  core_test::expect_defaults(kTablePalette);
  core_test::expect_defaults(kTableBreak);
  core_test::expect_defaults(kTableHead);
  core_test::expect_defaults(WorldDirector{
      .enabled = true,
      .seed = 0,
      .change_bars = {4, 8},
      .face = true,
      .face_every = {32, 64},
      .face_hold = {8, 16},
      .transition_bars = 1.5f,
      .worlds = {},
      .cooldown = 8,
      .variation = 0.35f,
      .transform = 0.25f,
      .travel = true,
      .travel_bars = 2.0f,
      .travel_distance = 90.0f,
      .travel_rush = 1.0f,
      .travel_sparks = 12288,
      .travel_points = "",
      .backdrop = false,
      .sets = {},
      .world_palette = kTablePalette,
      .head = kTableHead,
      .world_break = kTableBreak,
  });
}

TEST(WorldDirectorRecord, ReadsTheSameOnEveryRoad) {
  // An empty `break` object leaves the whole record at its defaults, while null in its place is
  // refused below. The set written with `members` before `name` shows that key order is free in
  // the object form; in the array form `["b", ["x", "y"]]` the name has to come first.
  core_test::expect_values<WorldDirector>({
      {R"({"break": {}})", [](WorldDirector&) {}},
      {R"({"break": [true]})", [](WorldDirector& d) { d.world_break.enabled = true; }},
      {R"({"head": [[0, 1, 0]]})", [](WorldDirector& d) { d.head.centre = {0, 1, 0}; }},
      {R"({"head": {"radius": 0.3}})", [](WorldDirector& d) { d.head.radius = 0.3f; }},
      {R"({"world_palette": {"source": "program"}})",
       [](WorldDirector& d) { d.world_palette.source = PaletteSource::Program; }},
      {R"({"world_palette": {"source": {"dmx": null}, "sets": [["#ff2bd6"]]}})",
       [](WorldDirector& d) {
         // The variant arrives as `{"dmx": null}`, the long form of `"dmx"`. On the next line the
         // outer braces are the list of sets and the inner ones a single set with one colour
         // string.
         d.world_palette.source = PaletteSource::Dmx;
         d.world_palette.sets = {{"#ff2bd6"}};
       }},
      // Ranges are the scene logic's to check, not the reader's.
      {R"({"change_bars": [0, 8], "travel_sparks": 4294967295})",
       [](WorldDirector& d) {
         // A lower bound of 0 bars is kept as written, and 4294967295 is the largest u32; one more
         // is refused in the next test.
         d.change_bars = {0, 8};
         d.travel_sparks = 4294967295u;
       }},
      {R"({"sets": [{"members": [], "name": "a"}, ["b", ["x", "y"]]]})",
       [](WorldDirector& d) { d.sets = {{"a", {}}, {"b", {"x", "y"}}}; }},
      // The array form reaches the last key, "break".
      {R"([false, 3, [1, 2], false, [3, 4], [5, 6], 0, ["w"], 2, 0.5, 0.5, false, 1, 10, 2, 7, "p", true,
           [["s", []]], ["dmx"], [[1, 2, 3]], [true, [1, 2]]])",
       [](WorldDirector& d) {
         // The nested arrays in this text are cut short, so the expected records start out with
         // their defaults and take over just the values given. `["dmx"]` sets the source and
         // leaves bars at 8 to 16 and fade_beats at 2.
         WorldPalette palette;
         palette.source = PaletteSource::Dmx;
         HeadKeep head;
         head.centre = {1, 2, 3};
         WorldBreak pause;
         pause.enabled = true;
         pause.every = {1, 2};
         // All 22 values are positional and none equals its default, so a reader that stopped
         // early would give a different record. The struct's members must stay in the order of the
         // keys.
         d = WorldDirector{false, 3,    {1, 2},      false, {3, 4}, {5, 6},          0.0f, {"w"}, 2,    0.5f,   0.5f,
                           false, 1.0f, 10.0f,       2.0f,  7,      "p",             true, {{"s", {}}}, palette, head,
                           pause};
       }},
  });
}

// A nested refusal is placed within the whole text: the inner array of `{"head": {"centre": [0,
// 1]}}` closes in column 26. A missing key is known once its object ends, so `{"sets": [{"name":
// "a"}]}` points at the inner closing brace, column 23.
TEST(WorldDirectorRecord, RefusesWhatItCannotHold) {
  const auto director = read_as<WorldDirector>;
  // Whether an array may be short depends on the type. `[true]` is enough for a break, whose keys
  // have defaults, but `["a"]` is refused for a set, and so is `[4]` for the fixed pair in
  // change_bars. In the last row the text runs over two lines, and the indentation inside the raw
  // string counts towards column 35, so reindenting its second line changes the expected message.
  core_test::expect_outcomes({
      {director, R"({"speed": 1})", "unknown field `speed`, expected " + kDirectorKeys + at(8),
       "unknown field `speed`, expected " + kDirectorKeys},
      {director, R"({"travel_sparks": 4294967296})",
       "invalid value: integer `4294967296`, expected u32" + at(28),
       "invalid value: integer `4294967296`, expected u32"},
      {director, R"({"seed": 1.5})", "invalid type: floating point `1.5`, expected u64" + at(12),
       "invalid type: floating point `1.5`, expected u64"},
      {director, R"({"change_bars": [4]})", "invalid length 1, expected an array of length 2" + at(19),
       "invalid length 1, expected an array of length 2"},
      {director, R"({"change_bars": [4, 8, 16]})", "trailing characters" + at(24),
       "invalid length 3, expected fewer elements in array", "invalid length 3, expected 2 elements in sequence"},
      {director, R"({"worlds": null})", "invalid type: null, expected a sequence" + at(15),
       "invalid type: null, expected a sequence"},
      {director, R"({"sets": [{"name": "a"}]})", "missing field `members`" + at(23), "missing field `members`"},
      {director, R"({"sets": [["a"]]})", "invalid length 1, expected struct BackdropSet with 2 elements" + at(15),
       "invalid length 1, expected struct BackdropSet with 2 elements"},
      {director, R"({"world_palette": {"source": "rgb"}})",
       "unknown variant `rgb`, expected one of `sets`, `program`, `dmx`" + at(34),
       "unknown variant `rgb`, expected one of `sets`, `program`, `dmx`"},
      {director, R"({"head": {"centre": [0, 1]}})", "invalid length 2, expected an array of length 3" + at(26),
       "invalid length 2, expected an array of length 3"},
      {director, R"({"head": [[0, 1, 0], 0.3, 0.2, 9]})", "trailing characters" + at(32),
       "invalid length 4, expected fewer elements in array", "invalid length 4, expected 3 elements in sequence"},
      {director, R"({"break": null})", "invalid type: null, expected struct WorldBreak" + at(14),
       "invalid type: null, expected struct WorldBreak"},
      // "band" is not a key of the break.
      {director, R"({"break": {"band": "bass"}})", "unknown field `band`, expected " + kBreakKeys + at(17),
       "unknown field `band`, expected " + kBreakKeys},
      // One value more than the record's 22 keys.
      {director, R"([true, 0, [4, 8], true, [32, 64], [8, 16], 1.5, [], 8, 0.35, 0.25, true, 2, 90, 1, 12288, "",
           false, [], {}, {}, {}, 1])",
       "trailing characters at line 2 column 35", "invalid length 23, expected fewer elements in array",
       "invalid length 23, expected 22 elements in sequence"},
  });
}

// Read alone, the records word their refusals as they do inside a director, but positions count
// from the record's own first character. Spelling is exact: `center` is not `centre`, and `Sets`
// is not `sets`.
TEST(FaceWorldRecords, RefuseWhatTheyCannotHold) {
  const auto head = read_as<HeadKeep>;
  const auto palette = read_as<WorldPalette>;
  const auto pause = read_as<WorldBreak>;
  const auto set = read_as<BackdropSet>;
  // The roads part on `{"sets": {}}`: a variant in object form takes null as its value, and two
  // roads refuse the empty object there, while the third reads it, hence its `ok`.
  core_test::expect_outcomes({
      {head, R"({"center": [0, 1, 0]})", "unknown field `center`, expected " + kHeadKeys + at(9),
       "unknown field `center`, expected " + kHeadKeys},
      {palette, R"({"colours": []})", "unknown field `colours`, expected " + kPaletteKeys + at(10),
       "unknown field `colours`, expected " + kPaletteKeys},
      {palette, R"({"source": "Sets"})", "unknown variant `Sets`, expected one of `sets`, `program`, `dmx`" + at(17),
       "unknown variant `Sets`, expected one of `sets`, `program`, `dmx`"},
      {palette, R"({"source": {"sets": {}}})", "invalid type: map, expected unit" + at(20),
       "invalid type: map, expected unit", "ok"},
      {palette, R"(["sets", [8, 16], 2, [], 1])", "trailing characters" + at(26),
       "invalid length 5, expected fewer elements in array", "invalid length 5, expected 4 elements in sequence"},
      {pause, R"({"every": [-1, 2]})", "invalid value: integer `-1`, expected u32" + at(13),
       "invalid value: integer `-1`, expected u32"},
      {pause, "[true, [1, 2], [3, 4], 1, 0, 6, 0]", "trailing characters" + at(33),
       "invalid length 7, expected fewer elements in array", "invalid length 7, expected 6 elements in sequence"},
      {set, R"({"name": "a", "member": []})", "unknown field `member`, expected `name` or `members`" + at(22),
       "unknown field `member`, expected `name` or `members`"},
      {set, R"({"members": []})", "missing field `name`" + at(15), "missing field `name`"},
      {set, "[]", "invalid length 0, expected struct BackdropSet with 2 elements" + at(2),
       "invalid length 0, expected struct BackdropSet with 2 elements"},
      {set, R"(["a", [], 1])", "trailing characters" + at(11), "invalid length 3, expected fewer elements in array",
       "invalid length 3, expected 2 elements in sequence"},
  });
}

TEST(FaceWorldRecords, ReadTheSameOnEveryRoad) {
  core_test::expect_values<WorldPalette>({
      {R"(["dmx", [4, 4], 1, [["#000000"]]])",
       [](WorldPalette& p) { p = WorldPalette{PaletteSource::Dmx, {4, 4}, 1.0f, {{"#000000"}}}; }},
  });
  // The double brackets matter: the outer pair is the record and the inner one its first value,
  // the centre. With nothing after it, radius and margin stay at 0.24 and 0.1.
  core_test::expect_values<HeadKeep>({
      {"[[0, 1, 0]]", [](HeadKeep& h) { h.centre = {0, 1, 0}; }},
      {"[[0, 1, 0], 0.3, 0.2]", [](HeadKeep& h) { h = HeadKeep{{0, 1, 0}, 0.3f, 0.2f}; }},
  });
  // `[true]` fills enabled and leaves the other five values at their defaults; the second text
  // gives all six, and a seventh is refused in the test above.
  core_test::expect_values<WorldBreak>({
      {"[true]", [](WorldBreak& b) { b.enabled = true; }},
      {"[true, [1, 2], [3, 4], 1, 0.5, 7]", [](WorldBreak& b) { b = WorldBreak{true, {1, 2}, {3, 4}, 1, 0.5f, 7}; }},
  });
  core_test::expect_values<BackdropSet>({
      {R"(["a", ["x", "y"]])", [](BackdropSet& s) { s = BackdropSet{"a", {"x", "y"}}; }},
  });
}

}  // namespace
