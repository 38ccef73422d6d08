// The world effect schedule on the three roads.
#include <gtest/gtest.h>

#include <string>

#include "core/fx_schedule.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core::worlds::FxSchedule;

// Checks how the schedule record is read from JSON: its defaults, accepted input and exact error
// messages. Accepted rows pair a JSON text with a function that turns a default record into the
// expected one, so keys left out are checked as well. Refused rows pair a text with the messages
// it must give. This key list is shared by the unknown-field messages and has to follow the
// wording and order of the reader.
const std::string kScheduleKeys =
    "one of `enabled`, `first`, `long`, `rest`, `pair`, `cooldown`, `ease_beats`, `off`, `seed`";

TEST(FxScheduleRecord, DefaultsAreTheTablesValues) {
  core_test::expect_defaults(FxSchedule{
      .enabled = true,
      .first = 4.0f,
      .long_chance = 0.4f,
      .rest = 0.25f,
      .pair = 0.35f,
      .cooldown = {8.0f, 16.0f},
      .ease_beats = 1.5f,
      .off = {},
      .seed = 0,
  });
}

TEST(FxScheduleRecord, ReadsTheSameOnEveryRoad) {
  // In the array form the place of a value decides its field, so the last row uses non-default
  // values throughout. The key `long` fills long_chance.
  core_test::expect_values<FxSchedule>({
      {R"({"off": ["grid", "skin"]})", [](FxSchedule& s) { s.off = {"grid", "skin"}; }},
      {R"({"off": []})", [](FxSchedule&) {}},
      {R"({"long": 0.9})", [](FxSchedule& s) { s.long_chance = 0.9f; }},
      {R"([false, 8, 0.5, 0, 1, [4, 32], 2, ["fold"], 9])",
       [](FxSchedule& s) { s = FxSchedule{false, 8, 0.5f, 0, 1, {4, 32}, 2, {"fold"}, 9}; }},
  });
}

TEST(FxScheduleRecord, RefusesWhatItCannotHold) {
  const auto schedule = core_test::read_as<FxSchedule>;
  // The first message is for reading straight from text and ends in a column; the second is for
  // the value tree, and a third is given where the buffered road words it differently. Columns
  // count from 1: in the first row the closing quote of `Long` is character 7. In the last row the
  // tenth value sits at 49.
  core_test::expect_outcomes({
      {schedule, R"({"Long": 1})", "unknown field `Long`, expected " + kScheduleKeys + at(7),
       "unknown field `Long`, expected " + kScheduleKeys},
      {schedule, R"({"cooldown": [16]})", "invalid length 1, expected an array of length 2" + at(17),
       "invalid length 1, expected an array of length 2"},
      {schedule, R"({"enabled": 1})", "invalid type: integer `1`, expected a boolean" + at(13),
       "invalid type: integer `1`, expected a boolean"},
      {schedule, R"({"off": "grid"})", R"(invalid type: string "grid", expected a sequence)" + at(14),
       R"(invalid type: string "grid", expected a sequence)"},
      {schedule, "[true, 4, 0.4, 0.25, 0.35, [8, 16], 1.5, [], 0, 1]", "trailing characters" + at(49),
       "invalid length 10, expected fewer elements in array", "invalid length 10, expected 9 elements in sequence"},
  });
}

}  // namespace
