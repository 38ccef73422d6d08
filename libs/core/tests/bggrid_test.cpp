// The background grid record on the three roads.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/bggrid.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core::bggrid::BgForm;
using core::bggrid::BgGrid;
using core::bggrid::BgMode;

// Listed in the order the array form takes its values, and spelled out in the expected message. A
// key added to the record has to be added here at the same place.
const std::string kGridKeys =
    "one of `form`, `mode`, `visible`, `distance`, `cells`, `gain`, `width`, `flow`, `warp`, `floor`, `swap_bars`, "
    "`swap_share`";
// Variant names are matched by case: `Sphere` is refused with this same list although `sphere` is
// in it.
const std::string kForms = "one of `wall`, `sphere`, `tunnel`, `plane`";

// All twelve fields are named, so a changed default shows up here. `floor` defaults to nothing at
// all, which is distinct from a floor of 0.
TEST(BgGridRecord, DefaultsAreTheTablesValues) {
  core_test::expect_defaults(BgGrid{
      .form = BgForm::Wall,
      .mode = BgMode::Manual,
      .visible = 1.0f,
      .distance = 3.0f,
      .cells = {28.0f, 16.0f},
      .gain = 0.6f,
      .width = 1.0f,
      .flow = 0.125f,
      .warp = 0.25f,
      .floor = std::nullopt,
      .swap_bars = {8, 32},
      .swap_share = 0.4f,
  });
}

// Each row pairs a text with the changes it makes to a default grid, so whatever the lambda leaves
// alone must come out at its default. An empty lambda, as for `{"floor": null}`, says that the
// text changes nothing.
TEST(BgGridRecord, ReadsTheSameOnEveryRoad) {
  core_test::expect_values<BgGrid>({
      {R"({"form": "sphere", "mode": {"swap": null}})",
       [](BgGrid& g) {
         // A keyword may be written as a plain name or as a one-key object holding null, so
         // `"swap"` and `{"swap": null}` both give `Swap`.
         g.form = BgForm::Sphere;
         g.mode = BgMode::Swap;
       }},
      {R"({"floor": null})", [](BgGrid&) {}},
      {R"({"floor": 0})", [](BgGrid& g) { g.floor = 0.0f; }},
      {R"({"cells": [40, 20.5]})", [](BgGrid& g) { g.cells = {40.0f, 20.5f}; }},
      // Ranges are the scene validation's to check, not the reader's.
      {R"({"swap_bars": [4, 2], "visible": 1.5})",
       [](BgGrid& g) {
         // The pair keeps its written order, with the larger number first.
         g.swap_bars = {4, 2};
         g.visible = 1.5f;
       }},
      {R"(["sphere", "swap"])",
       [](BgGrid& g) {
         // An array is read by position and may stop early: two values fill `form` and `mode`, the
         // other ten fields keep their defaults.
         g.form = BgForm::Sphere;
         g.mode = BgMode::Swap;
       }},
      {R"(["plane", "swap", 0.5, 2, [4, 4], 1, 2, 0.25, 0.5, 0.1, [1, 2], 1])",
       [](BgGrid& g) {
         // Positional on both sides: the twelve values in the text and the members of `BgGrid`
         // follow one order. Moving a member in the struct changes what existing array texts mean,
         // and this row catches it.
         g = BgGrid{BgForm::Plane, BgMode::Swap, 0.5f, 2.0f, {4, 4}, 1.0f, 2.0f, 0.25f, 0.5f, 0.1f, {1, 2}, 1.0f};
       }},
  });
}

// Reading from text reports a column as well as a message. The column is that of the last
// character consumed: in `{"colour": 1}` the closing quote of the key is the ninth character,
// hence `at(9)`. An opening bracket of the wrong kind is not consumed, so `{"swap": []}` stops at
// 18, one short of the `1` refused at 19 in the same place.
TEST(BgGridRecord, RefusesWhatItCannotHold) {
  const auto grid = core_test::read_as<BgGrid>;
  // The messages in a row are for text, for the value tree and, where it differs, for buffered
  // content; "ok" there means that road accepts the input. The last row shows all three for a
  // thirteenth value: text has filled its twelve fields and trips over the leftover character at
  // column 77, while the other two know the length and report 13.
  core_test::expect_outcomes({
      {grid, R"({"colour": 1})", "unknown field `colour`, expected " + kGridKeys + at(9),
       "unknown field `colour`, expected " + kGridKeys},
      {grid, R"({"form": "cube"})", "unknown variant `cube`, expected " + kForms + at(15),
       "unknown variant `cube`, expected " + kForms},
      {grid, R"({"form": "Sphere"})", "unknown variant `Sphere`, expected " + kForms + at(17),
       "unknown variant `Sphere`, expected " + kForms},
      // An empty object as the keyword's value is buffered content's alone.
      {grid, R"({"mode": {"swap": {}}})", "invalid type: map, expected unit" + at(18),
       "invalid type: map, expected unit", "ok"},
      {grid, R"({"mode": {"swap": 1}})", "invalid type: integer `1`, expected unit" + at(19),
       "invalid type: integer `1`, expected unit"},
      {grid, R"({"mode": {"swap": []}})", "invalid type: sequence, expected unit" + at(18),
       "invalid type: sequence, expected unit"},
      // Straight from text, a keyword that is neither a name nor a one-key object stops the parser.
      {grid, R"({"mode": {}})", "expected value" + at(11),
       "invalid value: map, expected map with a single key"},
      {grid, R"({"mode": {"swap": null, "manual": null}})",
       "expected value" + at(22),
       "invalid value: map, expected map with a single key"},
      {grid, R"({"mode": 1})", "expected value" + at(10),
       "invalid type: integer `1`, expected string or map"},
      {grid, R"({"cells": [30]})", "invalid length 1, expected an array of length 2" + at(14),
       "invalid length 1, expected an array of length 2"},
      {grid, R"({"cells": 28})", "invalid type: integer `28`, expected an array of length 2" + at(12),
       "invalid type: integer `28`, expected an array of length 2"},
      {grid, R"({"visible": null})", "invalid type: null, expected f32" + at(16), "invalid type: null, expected f32"},
      {grid, R"({"swap_bars": [4, 8.5]})", "invalid type: floating point `8.5`, expected u32" + at(21),
       "invalid type: floating point `8.5`, expected u32"},
      {grid, R"({"swap_bars": [-1, 2]})", "invalid value: integer `-1`, expected u32" + at(17),
       "invalid value: integer `-1`, expected u32"},
      {grid, R"(["wall", "manual", 1, 3, [28, 16], 0.6, 1, 0.125, 0.25, null, [8, 32], 0.4, 0])",
       "trailing characters" + at(77), "invalid length 13, expected fewer elements in array",
       "invalid length 13, expected 12 elements in sequence"},
  });
}

}  // namespace
