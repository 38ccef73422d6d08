// The fog and light element records, with their cylinder and audio drive, on
// the three roads.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/fog.hpp"
#include "core/light.hpp"
#include "record_values.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::features::Signal;
using core::scene::React;
using core::scene::Target;
using core::visuals::Band;
using core::visuals::FogCylinder;
using core::visuals::FogVolume;
using core::visuals::Light;
using core::visuals::LightAudio;
using core::visuals::LightKind;

// The key lists end the refusal messages, so both the spelling and the order of the keys count.
// Adding, renaming or moving a key in a record means changing its list here as well.
const std::string kFogKeys =
    "one of `density`, `height`, `color`, `anisotropy`, `noise`, `drift`, `react`, `volume`";
const std::string kCylinderKeys = "one of `base`, `radius`, `height`, `outside`, `soft`";
const std::string kLightKeys =
    "one of `kind`, `position`, `target`, `color`, `intensity`, `angle`, `shadow`, `sweep`, `react`, `audio`, "
    "`follow`, `priority`, `name`, `looks`";
const std::string kAudioKeys = "one of `band`, `gain`, `floor`, `attack`, `release`";
const std::string kBands = "one of `sub`, `bass`, `lowmid`, `mid`, `high`";

// Each full array gives its values by position, in the order of the key list above: base, radius,
// height, outside, soft.
const std::string kFullCylinder = "[[1, 2, 3], 2, 3, 0.5, 0.25]";
// The last element repeats the cylinder text above, which lets the expected fog record reuse
// kFullCylinderRecord.
const std::string kFullFog = R"([0.5, 2, 3, 0.25, 1, 2, [["glow", "kick", 1]], [[1, 2, 3], 2, 3, 0.5, 0.25]])";
const std::string kFullAudio = R"(["high", 2, 0.5, 0.25, 0.125])";
// The two raw strings join into one array of fourteen values, one for each key of a light. Its
// tenth value is the same text as kFullAudio.
const std::string kFullLight =
    R"(["sun", [1, 2, 3], [4, 5, 6], 7, 2, 45, true, 0.5, [["glow", "kick", 1]], ["high", 2, 0.5, 0.25, 0.125], )"
    R"(true, -5, "key", [1, 0.5]])";

// Halves, quarters and eighths have exact binary forms, so these records can be compared for
// equality after being read from decimal text.
constexpr FogCylinder kFullCylinderRecord{{1, 2, 3}, 2, 3, 0.5f, 0.25f};
constexpr LightAudio kFullAudioRecord{Band::High, 2, 0.5f, 0.25f, 0.125f};
using core_test::kGlowOnKick;

TEST(FogAndLightRecords, EmptyEntriesGiveTheTablesDefaults) {
  // Designated initialisers must follow the order in which the struct declares its fields, so
  // moving a field stops this from compiling. A field left out would take the struct's own
  // initialiser, and its default would then go unchecked.
  core_test::expect_defaults(FogCylinder{
      .base = {0.0f, 0.0f, 0.0f}, .radius = 1.0f, .height = 2.0f, .outside = 0.0f, .soft = 0.15f});
  // `volume` is optional and starts as none, so a fog without the key has no cylinder rather than
  // a default one.
  core_test::expect_defaults(FogVolume{.density = 0.04f,
                                       .height = 4.0f,
                                       .color = 0,
                                       .anisotropy = 0.6f,
                                       .noise = 0.5f,
                                       .drift = 0.3f,
                                       .react = {},
                                       .volume = std::nullopt});
  core_test::expect_defaults(
      LightAudio{.band = Band::Bass, .gain = 1.0f, .floor = 0.3f, .attack = 0.06f, .release = 0.3f});
  // The default colour is 1 here but 0 for fog, so the two must not be merged into a shared
  // constant.
  core_test::expect_defaults(Light{.kind = LightKind::Spot,
                                   .position = {0.0f, 0.0f, 0.0f},
                                   .target = {0.0f, 0.0f, 0.0f},
                                   .color = 1,
                                   .intensity = 10.0f,
                                   .angle = 30.0f,
                                   .shadow = false,
                                   .sweep = 0.0f,
                                   .react = {},
                                   .audio = std::nullopt,
                                   .follow = false,
                                   .priority = 0,
                                   .name = "",
                                   .looks = {}});
}

TEST(FogAndLightRecords, ReadTheSameOnEveryRoad) {
  // A setter turns a default record into the expected one. It names only the fields its text
  // changes, and an empty setter expects plain defaults.
  core_test::expect_values<FogCylinder>({{kFullCylinder, [](FogCylinder& c) { c = kFullCylinderRecord; }}});
  // In the last row only `soft` is given, so the cylinder is present with base 0, radius 1, height
  // 2 and outside 0 from its own defaults.
  core_test::expect_values<FogVolume>({
      {kFullFog, [](FogVolume& f) { f = FogVolume{0.5f, 2, 3, 0.25f, 1, 2, {kGlowOnKick}, kFullCylinderRecord}; }},
      // An empty cylinder is a cylinder of defaults; null is none.
      {R"({"volume": {}})", [](FogVolume& f) { f.volume = FogCylinder{}; }},
      {R"({"volume": null})", [](FogVolume&) {}},
      {R"({"volume": {"soft": 0.5}})", [](FogVolume& f) { f.volume = FogCylinder{.soft = 0.5f}; }},
  });
  core_test::expect_values<LightAudio>({
      {kFullAudio, [](LightAudio& a) { a = kFullAudioRecord; }},
      {R"({"band": "lowmid"})", [](LightAudio& a) { a.band = Band::Lowmid; }},
  });
  // The two priority rows sit on the limits of a signed 32-bit integer. The refusal test below
  // goes one past each of them.
  core_test::expect_values<Light>({
      {kFullLight,
       [](Light& l) {
         // The values stand in field order, so two neighbours of the same type, such as position
         // and target, could be swapped unnoticed by the compiler. Each has its own numbers here
         // so that a swap shows.
         l = Light{LightKind::Sun, {1, 2, 3}, {4, 5, 6}, 7, 2, 45, true, 0.5f, {kGlowOnKick}, kFullAudioRecord,
                   true, -5, "key", {1, 0.5f}};
       }},
      {R"(["point", [0, 3, 0]])",
       [](Light& l) {
         // An array may stop early: the two values given fill kind and position, and the remaining
         // fields keep their defaults.
         l.kind = LightKind::Point;
         l.position = {0, 3, 0};
       }},
      {R"({"audio": {}})", [](Light& l) { l.audio = LightAudio{}; }},
      {R"({"audio": null, "looks": []})", [](Light&) {}},
      {R"({"priority": -2147483648, "name": ""})",
       [](Light& l) { l.priority = std::numeric_limits<std::int32_t>::min(); }},
      {R"({"priority": 2147483647})", [](Light& l) { l.priority = std::numeric_limits<std::int32_t>::max(); }},
  });
}

TEST(FogAndLightRecords, RefuseWhatTheyCannotHold) {
  // Naming one reader per record lets a single table mix rows for all four types.
  const auto fog = read_as<FogVolume>;
  const auto cylinder = read_as<FogCylinder>;
  const auto light = read_as<Light>;
  const auto audio = read_as<LightAudio>;
  // The first message is for reading straight from text and ends in a column; the next has no
  // position to report. For an unknown key the column is that of its closing quote: in `{"colour":
  // 1}` this is the 9th character. A refused number is reported at its last digit. Integer fields
  // take no fraction, not even `1.0`, and null is refused for `density` although the optional
  // `volume` takes it.
  core_test::expect_outcomes({
      {fog, R"({"colour": 1})", "unknown field `colour`, expected " + kFogKeys + at(9),
       "unknown field `colour`, expected " + kFogKeys},
      {fog, R"({"volume": {"centre": [0, 0, 0]}})", "unknown field `centre`, expected " + kCylinderKeys + at(20),
       "unknown field `centre`, expected " + kCylinderKeys},
      {cylinder, R"({"Radius": 1})", "unknown field `Radius`, expected " + kCylinderKeys + at(9),
       "unknown field `Radius`, expected " + kCylinderKeys},
      {light, R"({"kind": "spot", "colour": 1})", "unknown field `colour`, expected " + kLightKeys + at(25),
       "unknown field `colour`, expected " + kLightKeys},
      {light, R"({"audio": {"level": 1}})", "unknown field `level`, expected " + kAudioKeys + at(18),
       "unknown field `level`, expected " + kAudioKeys},
      {audio, R"({"band": "low"})", "unknown variant `low`, expected " + kBands + at(14),
       "unknown variant `low`, expected " + kBands},
      // Values.
      {light, R"({"priority": 2147483648})", "invalid value: integer `2147483648`, expected i32" + at(23),
       "invalid value: integer `2147483648`, expected i32"},
      {light, R"({"priority": -2147483649})", "invalid value: integer `-2147483649`, expected i32" + at(24),
       "invalid value: integer `-2147483649`, expected i32"},
      {light, R"({"priority": 1.5})", "invalid type: floating point `1.5`, expected i32" + at(16),
       "invalid type: floating point `1.5`, expected i32"},
      {light, R"({"shadow": 1})", "invalid type: integer `1`, expected a boolean" + at(12),
       "invalid type: integer `1`, expected a boolean"},
      {light, R"({"follow": "yes"})", R"(invalid type: string "yes", expected a boolean)" + at(16),
       R"(invalid type: string "yes", expected a boolean)"},
      {light, R"({"name": 5})", "invalid type: integer `5`, expected a string" + at(10),
       "invalid type: integer `5`, expected a string"},
      {light, R"({"looks": 1})", "invalid type: integer `1`, expected a sequence" + at(11),
       "invalid type: integer `1`, expected a sequence"},
      {light, R"({"looks": [1, "2"]})", R"(invalid type: string "2", expected f32)" + at(17),
       R"(invalid type: string "2", expected f32)"},
      {light, R"({"color": 1.0})", "invalid type: floating point `1.0`, expected usize" + at(13),
       "invalid type: floating point `1.0`, expected usize"},
      {light, R"({"target": 1})", "invalid type: integer `1`, expected an array of length 3" + at(12),
       "invalid type: integer `1`, expected an array of length 3"},
      {fog, R"({"volume": {"base": [1]}})", "invalid length 1, expected an array of length 3" + at(23),
       "invalid length 1, expected an array of length 3"},
      {fog, R"({"color": -1})", "invalid value: integer `-1`, expected usize" + at(12),
       "invalid value: integer `-1`, expected usize"},
      {fog, R"({"density": null})", "invalid type: null, expected f32" + at(16), "invalid type: null, expected f32"},
      {fog, R"({"volume": 1})", "invalid type: integer `1`, expected struct FogCylinder" + at(12),
       "invalid type: integer `1`, expected struct FogCylinder"},
  });
}

}  // namespace
