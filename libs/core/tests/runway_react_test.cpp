// The runway's reaction, snap, deconstruct and grid records on the three roads.
#include "core/runway_react.hpp"

#include <gtest/gtest.h>

#include <string>

#include "roads.hpp"
#include "record_values.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::runway::Deconstruct;
using RunwayReact = core::runway::React;
using core::runway::Snap;
using core::runway::WorldGrid;

// Matching is on the whole name: `kick` is refused although two of these names begin with it. The
// eight names follow the positional order of kFullRunwayReact.
const std::string kRunwayReactKeys =
    "one of `kick_chase`, `kick_line`, `bass_breathe`, `bass_fog`, `highs_sparkle`, `snare_fins`, `downbeat_push`, "
    "`transient_debris`";
const std::string kSnapKeys = "one of `slide`, `rotate`, `lift`, `beats`, `overshoot`";
const std::string kDeconstructKeys = "one of `distance`, `spin`, `sweep`";
using core_test::kRunwayGridKeys;

// Counting upwards gives each field its own number, so a value read into the wrong field cannot go
// unnoticed. The lengths 8, 5, 3 and 5 of these four arrays are repeated in the one_value_too_many
// rows and have to change with them.
const std::string kFullRunwayReact = "[1, 2, 3, 4, 5, 6, 7, 8]";
const std::string kFullSnap = "[1, 2, 3, 4, 5]";
const std::string kFullDeconstruct = "[1, 2, 3]";
// The fourth value is itself an array, because colors is a list. It counts as one value of the
// five, whatever its own length.
const std::string kFullGrid = "[2, 3, 0.5, [0, 7], 4]";

TEST(RunwayReactionRecords, DefaultsAreTheTablesValues) {
  // runway_test.cpp lists these same eight numbers, without field names, as the react default of a
  // whole Runway, and does likewise for Snap, Deconstruct and WorldGrid. A changed default has to
  // be updated in both files.
  core_test::expect_defaults(RunwayReact{.kick_chase = 0.6f,
                                   .kick_line = 0.8f,
                                   .bass_breathe = 0.2f,
                                   .bass_fog = 0.5f,
                                   .highs_sparkle = 0.7f,
                                   .snare_fins = 1.0f,
                                   .downbeat_push = 0.5f,
                                   .transient_debris = 1.0f});
  core_test::expect_defaults(Snap{.slide = 1.2f, .rotate = 14.0f, .lift = 0.6f, .beats = 1.0f, .overshoot = 1.7f});
  core_test::expect_defaults(Deconstruct{.distance = 2.5f, .spin = 0.5f, .sweep = 0.6f});
  // colors is a list whose default is not empty, so leaving the key out and giving `[]` are two
  // different inputs: the first yields {1, 4}, the second no colors.
  core_test::expect_defaults(
      WorldGrid{.cells = 1.2f, .intensity = 6.0f, .width = 0.05f, .colors = {1, 4}, .meter = 9.0f});
}

TEST(RunwayReactionRecords, ReadTheSameOnEveryRoad) {
  core_test::expect_values<RunwayReact>({
      {kFullRunwayReact, [](RunwayReact& r) { r = RunwayReact{1, 2, 3, 4, 5, 6, 7, 8}; }},
      {"[0, 0]",
       [](RunwayReact& r) {
         // Two values for an eight-field record set the first two and leave the other six alone.
         // Zero is kept as a given value: kick_chase becomes 0 and does not fall back to 0.6.
         r.kick_chase = 0;
         r.kick_line = 0;
       }},
      // Gains are not clamped.
      {R"({"kick_chase": 2, "transient_debris": -1})",
       [](RunwayReact& r) {
         r.kick_chase = 2;
         r.transient_debris = -1;
       }},
  });
  core_test::expect_values<Snap>({
      {kFullSnap,
       [](Snap& s) {
         s = Snap{1, 2, 3, 4, 5};
       }},
      // Limits apply where the values are used.
      {R"({"beats": 4, "overshoot": -1})",
       [](Snap& s) {
         // The reader stores 4 and -1 as they stand, so code that takes beats or overshoot from a
         // Snap cannot count on a range having been enforced by reading.
         s.beats = 4;
         s.overshoot = -1;
       }},
  });
  // `[3]` sets distance, the first field, so spin stays 0.5 and sweep 0.6.
  core_test::expect_values<Deconstruct>({
      {kFullDeconstruct,
       [](Deconstruct& d) {
         d = Deconstruct{1, 2, 3};
       }},
      {"[3]", [](Deconstruct& d) { d.distance = 3; }},
  });
  core_test::expect_values<WorldGrid>({
      {kFullGrid,
       [](WorldGrid& g) {
         // The inner braces build the colors list, matching the nested `[0, 7]` of the text.
         g = WorldGrid{2, 3, 0.5f, {0, 7}, 4};
       }},
      {R"({"colors": []})", [](WorldGrid& g) { g.colors.clear(); }},
      {R"({"colors": [0, 7]})",
       [](WorldGrid& g) {
         // A given list replaces the default instead of extending it: the result is {0, 7}, not
         // {1, 4, 0, 7}.
         g.colors = {0, 7};
       }},
  });
}

TEST(RunwayReactionRecords, RefuseWhatTheyCannotHold) {
  const auto react = read_as<RunwayReact>;
  const auto snap = read_as<Snap>;
  const auto deconstruct = read_as<Deconstruct>;
  const auto grid = read_as<WorldGrid>;
  // Field names are case-sensitive, hence the refusal of `Slide` beside the valid `slide`. When an
  // array is too long, the text road stops at the first surplus value: in the nine ones for React
  // the ninth stands at column 26. The two other roads report the full length, 9, instead. Colors
  // must be written as integers: `1.0` and `1e0` are both refused as floating point, and the
  // message prints either as `1.0`, so it does not echo the source spelling. `null` does not stand
  // for a default here, neither for a number nor for the list.
  core_test::expect_outcomes({
      {react, R"({"kick": 1})", "unknown field `kick`, expected " + kRunwayReactKeys + at(7),
       "unknown field `kick`, expected " + kRunwayReactKeys},
      {snap, R"({"Slide": 1})", "unknown field `Slide`, expected " + kSnapKeys + at(8),
       "unknown field `Slide`, expected " + kSnapKeys},
      {snap, R"({"share": 1})", "unknown field `share`, expected " + kSnapKeys + at(8),
       "unknown field `share`, expected " + kSnapKeys},
      {deconstruct, R"({"spread": 1})", "unknown field `spread`, expected " + kDeconstructKeys + at(9),
       "unknown field `spread`, expected " + kDeconstructKeys},
      {grid, R"({"cell": 1})", "unknown field `cell`, expected " + kRunwayGridKeys + at(7),
       "unknown field `cell`, expected " + kRunwayGridKeys},
      core_test::one_value_too_many(react, kFullRunwayReact, 8),
      core_test::one_value_too_many(snap, kFullSnap, 5),
      core_test::one_value_too_many(deconstruct, kFullDeconstruct, 3),
      core_test::one_value_too_many(grid, kFullGrid, 5),
      {react, "[1, 1, 1, 1, 1, 1, 1, 1, 1]", "trailing characters" + at(26),
       "invalid length 9, expected fewer elements in array", "invalid length 9, expected 8 elements in sequence"},
      {grid, "[2, 6, 0.05, [3], 9, 0]", "trailing characters" + at(22),
       "invalid length 6, expected fewer elements in array", "invalid length 6, expected 5 elements in sequence"},
      {snap, R"({"slide": null})", "invalid type: null, expected f32" + at(14), "invalid type: null, expected f32"},
      {snap, R"({"beats": "4"})", R"(invalid type: string "4", expected f32)" + at(13),
       R"(invalid type: string "4", expected f32)"},
      {deconstruct, "3", "invalid type: integer `3`, expected struct Deconstruct" + at(1),
       "invalid type: integer `3`, expected struct Deconstruct"},
      {react, "true", "invalid type: boolean `true`, expected struct React" + at(4),
       "invalid type: boolean `true`, expected struct React"},
      {snap, R"("snap")", R"(invalid type: string "snap", expected struct Snap)" + at(6),
       R"(invalid type: string "snap", expected struct Snap)"},
      {grid, "null", "invalid type: null, expected struct WorldGrid" + at(4),
       "invalid type: null, expected struct WorldGrid"},
      {grid, R"({"colors": [-1]})", "invalid value: integer `-1`, expected usize" + at(14),
       "invalid value: integer `-1`, expected usize"},
      {grid, R"({"colors": [1.0]})", "invalid type: floating point `1.0`, expected usize" + at(15),
       "invalid type: floating point `1.0`, expected usize"},
      {grid, R"({"colors": [1e0]})", "invalid type: floating point `1.0`, expected usize" + at(15),
       "invalid type: floating point `1.0`, expected usize"},
      {grid, R"({"colors": 1})", "invalid type: integer `1`, expected a sequence" + at(12),
       "invalid type: integer `1`, expected a sequence"},
      {grid, R"({"colors": null})", "invalid type: null, expected a sequence" + at(15),
       "invalid type: null, expected a sequence"},
  });
  // The two values differ, yet neither is chosen: the repeated name alone makes the read fail.
  EXPECT_EQ(read_as<WorldGrid>(R"({"width": 0.1, "width": 0.2})", json::kBufferRoad), "duplicate field `width`");
  EXPECT_EQ(read_as<RunwayReact>(R"({"kick_line": 1, "kick_line": 2})", json::kBufferRoad),
            "duplicate field `kick_line`");
}

}  // namespace
