// The quiet face records on the three roads, their defaults and their writers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/face_quiet.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::face_quiet::Breath;
using core::face_quiet::FaceQuiet;
using core::face_quiet::Rest;
using core::face_quiet::RestPose;

// Refusals are compared as whole messages, so the keys stand here in the order the record lists
// them. That is also the order of the array form and of the written object.
const std::string kFaceQuietKeys =
    "one of `enabled`, `level`, `kick`, `high`, `hold_beats`, `fade_s`, `lights`, `rest`";
const std::string kRestKeys = "one of `poses`, `seed`, `hat_down_pitch_deg`, `breath`";
const std::string kBreathKeys = "one of `rate_bpm`, `pitch_deg`, `roll_deg`, `sway_deg`, `sway_rate`";

// Array forms holding every field, none at its default.
const std::string kFullBreath = "[1, 2, 3, 4, 5]";
const std::string kFullRest = R"([["hat_down"], 7, 20, [1, 2, 3, 4, 5]])";
// The six numbers differ from one another, so two members swapped in the array order would show up
// as a wrong value.
const std::string kFullFaceQuiet = R"([true, 1, 2, 3, 4, 5, 6, [["hat_down"], 7, 20, [1, 2, 3, 4, 5]]])";

// Filled by position, so it follows the member order of Rest and Breath and has to hold the same
// values as kFullRest: 7 for the seed, 20 for the pitch, 1 to 5 for the breath.
Rest every_rest_field_set() { return Rest{{RestPose::HatDown}, 7, 20, Breath{1, 2, 3, 4, 5}}; }

FaceQuiet every_quiet_field_set() { return FaceQuiet{true, 1, 2, 3, 4, 5, 6, every_rest_field_set()}; }

// Shared by the Breath check and the Rest check below, which ties a Rest's nested breath to the
// same defaults as a Breath on its own.
const Breath kTableBreath{.rate_bpm = 14.0f, .pitch_deg = 0.8f, .roll_deg = 0.3f, .sway_deg = 0.6f, .sway_rate = 0.08f};

TEST(FaceQuietDefaults, AreTheTablesValues) {
  core_test::expect_defaults(kTableBreath);
  core_test::expect_defaults(Rest{
      .poses = {RestPose::Straight, RestPose::HatDown},
      .seed = 0,
      .hat_down_pitch_deg = 18.0f,
      .breath = kTableBreath,
  });
  // With no rest by default, an absent rest differs from an empty one: `{"rest": {}}` yields a
  // Rest filled with its own defaults, while null or a missing key yields none.
  core_test::expect_defaults(FaceQuiet{
      .enabled = false,
      .level = 0.12f,
      .kick = 0.5f,
      .high = 0.5f,
      .hold_beats = 8.0f,
      .fade_s = 2.0f,
      .lights = 0.5f,
      .rest = std::nullopt,
  });
}

TEST(FaceQuietRecord, ReadsTheSameOnEveryRoad) {
  // A row pairs a text with an edit that sets just the fields the text gives. `[true]` therefore
  // also checks the seven values left off the end of the array.
  core_test::expect_values<FaceQuiet>({
      {"[true]", [](FaceQuiet& q) { q.enabled = true; }},
      {kFullFaceQuiet, [](FaceQuiet& q) { q = every_quiet_field_set(); }},
      {R"({"rest": null})", [](FaceQuiet&) {}},
      {R"({"rest": {}})", [](FaceQuiet& q) { q.rest = Rest{}; }},
      {R"({"lights": 2, "hold_beats": -1})",
       [](FaceQuiet& q) {
         // Reading neither clamps nor refuses these: 2 and -1 come back as written, so code using
         // the record cannot take a range for granted.
         q.lights = 2.0f;
         q.hold_beats = -1.0f;
       }},
  });
}

TEST(FaceQuietRecord, RefusesWhatItCannotHold) {
  const auto quiet = read_as<FaceQuiet>;
  // The first message is for the text road and ends in a position counted from 1: in `{"Level":
  // 1}` the key's closing quote is character 8. The tree and buffer roads carry no position. Where
  // a row has three results, they run text, tree, buffer; a repeated key passes on the tree road
  // and is refused on the other two.
  core_test::expect_outcomes({
      {quiet, R"({"Level": 1})", "unknown field `Level`, expected " + kFaceQuietKeys + at(8),
       "unknown field `Level`, expected " + kFaceQuietKeys},
      {quiet, R"({"enabled": 1})", "invalid type: integer `1`, expected a boolean" + at(13),
       "invalid type: integer `1`, expected a boolean"},
      {quiet, R"({"rest": 3})", "invalid type: integer `3`, expected struct Rest" + at(10),
       "invalid type: integer `3`, expected struct Rest"},
      {quiet, R"({"level": 0.1, "level": 0.2})", "duplicate field `level`" + at(22), "ok",
       "duplicate field `level`"},
      {quiet, "1", "invalid type: integer `1`, expected struct FaceQuiet" + at(1),
       "invalid type: integer `1`, expected struct FaceQuiet"},
      core_test::one_value_too_many(quiet, kFullFaceQuiet, 8),
  });
}

TEST(RestRecord, ReadsTheSameOnEveryRoad) {
  // A pose reads as a plain string or as a one-key object holding null. An empty list replaces the
  // two default poses instead of falling back to them. The seed is 2^64 - 1, which a double cannot
  // hold exactly, so the number must stay an integer all the way.
  core_test::expect_values<Rest>({
      {kFullRest, [](Rest& r) { r = every_rest_field_set(); }},
      {R"({"poses": ["hat_down", {"straight": null}]})",
       [](Rest& r) { r.poses = {RestPose::HatDown, RestPose::Straight}; }},
      {R"({"poses": []})", [](Rest& r) { r.poses.clear(); }},
      {R"({"seed": 18446744073709551615, "breath": {}})",
       [](Rest& r) { r.seed = std::numeric_limits<std::uint64_t>::max(); }},
  });
  const auto rest = read_as<Rest>;
  // A seed of 2.5 is the wrong type, while -3 is an integer out of range and so an invalid value;
  // the two refusals are worded differently.
  core_test::expect_outcomes({
      {rest, R"({"pose": []})", "unknown field `pose`, expected " + kRestKeys + at(7),
       "unknown field `pose`, expected " + kRestKeys},
      {rest, R"({"poses": "straight"})", R"(invalid type: string "straight", expected a sequence)" + at(20),
       R"(invalid type: string "straight", expected a sequence)"},
      {rest, R"({"poses": ["sideways"]})", "unknown variant `sideways`, expected `straight` or `hat_down`" + at(21),
       "unknown variant `sideways`, expected `straight` or `hat_down`"},
      {rest, R"({"poses": [{"straight": 0}]})", "invalid type: integer `0`, expected unit" + at(25),
       "invalid type: integer `0`, expected unit"},
      {rest, R"({"seed": 2.5})", "invalid type: floating point `2.5`, expected u64" + at(12),
       "invalid type: floating point `2.5`, expected u64"},
      {rest, R"({"seed": -3})", "invalid value: integer `-3`, expected u64" + at(11),
       "invalid value: integer `-3`, expected u64"},
      core_test::one_value_too_many(rest, kFullRest, 4),
  });
}

TEST(BreathRecord, ReadsTheSameOnEveryRoad) {
  core_test::expect_values<Breath>({
      {"[20]", [](Breath& b) { b.rate_bpm = 20.0f; }},
      {kFullBreath, [](Breath& b) { b = Breath{1, 2, 3, 4, 5}; }},
  });
  const auto breath = read_as<Breath>;
  core_test::expect_outcomes({
      {breath, R"({"rate": 1})", "unknown field `rate`, expected " + kBreathKeys + at(7),
       "unknown field `rate`, expected " + kBreathKeys},
      {breath, R"({"sway_rate": "slow"})", R"(invalid type: string "slow", expected f32)" + at(20),
       R"(invalid type: string "slow", expected f32)"},
      core_test::one_value_too_many(breath, kFullBreath, 5),
  });
}

TEST(FaceQuietWriters, WriteTheKeysInOrderAndReadBackEqual) {
  using Keys = std::vector<std::string>;
  // Compared as a vector, so the order of the keys counts as well as their presence.
  const Keys seven{"enabled", "level", "kick", "high", "hold_beats", "fade_s", "lights"};
  // No rest: the key is left out, never written as null.
  EXPECT_EQ(core_test::keys_of(json::to_value(FaceQuiet{})), seven);
  const json::Value full = json::to_value(every_quiet_field_set());
  Keys eight = seven;
  eight.push_back("rest");
  EXPECT_EQ(core_test::keys_of(full), eight);
  // Whole floats keep a fraction when written, 20 as `20.0`, while the seed stays the integer `7`.
  EXPECT_EQ(json::to_text(*full.if_object()->find("rest")),
            R"({"poses":["hat_down"],"seed":7,"hat_down_pitch_deg":20.0,"breath":{"rate_bpm":1.0,"pitch_deg":2.0,)"
            R"("roll_deg":3.0,"sway_deg":4.0,"sway_rate":5.0}})");

  core_test::expect_reads_back(FaceQuiet{});
  core_test::expect_reads_back(every_quiet_field_set());
  core_test::expect_reads_back(every_rest_field_set());
  // An empty pose list is not the default, so it has to be written out: a left-out key would read
  // back as the two default poses.
  core_test::expect_reads_back(Rest{{}, 0, 18, {}});
  core_test::expect_reads_back(Breath{1, 2, 3, 4, 5});
}

TEST(FaceQuietWriters, WriteANanAsNullThatDoesNotReadBack) {
  FaceQuiet quiet;
  // JSON has no NaN, so the writer puts null in its place. A float field refuses null, which makes
  // this the one value here that is lost on the way out and stops the whole record from reading.
  quiet.level = std::nanf("");
  const json::Value written = json::to_value(quiet);
  EXPECT_TRUE(written.if_object()->find("level")->is_null());
  EXPECT_EQ(json::read<FaceQuiet>(written).error().message, "invalid type: null, expected f32");
}

}  // namespace
