// The reaction, sky and environment records on the three roads.
#include <gtest/gtest.h>

#include <string>

#include "core/sky.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::features::Signal;
using core::scene::React;
using core::scene::Target;
using core::visuals::Environment;
using core::visuals::Sky;
using core::visuals::SkyKind;

// The key lists are the tails of the "unknown field" messages. Their order is part of the expected
// text, so a new or moved key in a record has to be matched here.
const std::string kReactKeys = "one of `to`, `from`, `amount`";
const std::string kSkyKeys =
    "one of `kind`, `color`, `color2`, `intensity`, `speed`, `react`, `reflect`, `reflect_skin`, `reflect_colors`, "
    "`environment`";
const std::string kEnvironmentKeys = "one of `hdri`, `intensity`, `rotation_deg`";
const std::string kTargets = "one of `scale`, `spin`, `glow`, `lift`, `twist`, `hue`, `push`, `spread`";
const std::string kSkyKinds = "one of `gradient`, `studio`, `aurora`, `nebula`, `stars`, `horizon`";

// A record may also be written as an array, with its values in field order: here `to`, `from`,
// `amount`.
const std::string kFullReact = R"(["spread", "bar", 0.5])";
// All ten values of a sky in field order, with its reaction and environment as nested arrays. The
// count matters, because `one_value_too_many` is given 10 for this text.
const std::string kFullSky =
    R"(["horizon", 3, 4, 2, 0.5, [["glow", "kick", 1]], 0.75, 0.5, [5, 6], ["studio.hdr", 2, 90]])";
const std::string kFullEnvironment = R"(["studio.hdr", 2, 90])";

// Each field is spelled out, so a changed default fails here even if every other test sets that
// field itself.
TEST(SkyRecords, AbsentKeysTakeTheTablesDefaults) {
  core_test::expect_defaults(Sky{.kind = SkyKind::Gradient,
                                 .color = 1,
                                 .color2 = 2,
                                 .intensity = 1.0f,
                                 .speed = 1.0f,
                                 .react = {},
                                 .reflect = 0.0f,
                                 .reflect_skin = 0.35f,
                                 .reflect_colors = {1, 2},
                                 .environment = std::nullopt});
  // `hdri` is given because it has no default: an environment without it is refused in the last
  // test of this group.
  const Environment environment{.hdri = "a.hdr", .intensity = 1.0f, .rotation_deg = 0.0f};
  for (const json::Road& road : core_test::kRoads) {
    // The result of the read is compared directly with the record, so a failed read also fails the
    // expectation.
    EXPECT_EQ(json::read<Environment>(R"({"hdri": "a.hdr"})", road), environment);
    // An array may stop early when the remaining fields have defaults; here intensity 1 and
    // rotation 0 are filled in.
    EXPECT_EQ(json::read<Environment>(R"(["a.hdr"])", road), environment);
  }
}

// Each row pairs a text with a function that sets the expected record. The rows that assign only
// some fields rely on the others keeping their defaults.
TEST(SkyRecords, ReadTheSameOnEveryRoad) {
  core_test::expect_values<React>({
      {kFullReact, [](React& r) { r = React{Target::Spread, Signal::Bar, 0.5f}; }},
      {R"({"to": "glow", "from": "kick", "amount": 0.5})",
       [](React& r) { r = React{Target::Glow, Signal::Kick, 0.5f}; }},
  });
  core_test::expect_values<Environment>({
      {kFullEnvironment, [](Environment& e) { e = Environment{"studio.hdr", 2.0f, 90.0f}; }},
      // Nothing is range-checked while reading.
      {R"({"hdri": "a.png", "intensity": -1})", [](Environment& e) { e = Environment{"a.png", -1.0f, 0.0f}; }},
  });
  core_test::expect_values<Sky>({
      {kFullSky,
       [](Sky& s) {
         // The values stand in the same order as in `kFullSky`, so two swapped fields of the same
         // type, such as `intensity` and `speed` (2 and 0.5), would be noticed.
         s = Sky{SkyKind::Horizon, 3, 4, 2.0f, 0.5f, {React{Target::Glow, Signal::Kick, 1.0f}}, 0.75f, 0.5f,
                 {5, 6}, Environment{"studio.hdr", 2.0f, 90.0f}};
       }},
      {R"(["nebula", 3])",
       [](Sky& s) {
         // Two array values fill `kind` and `color`, and the other eight fields stay at their
         // defaults.
         s.kind = SkyKind::Nebula;
         s.color = 3;
       }},
      {R"({"kind": {"aurora": null}, "react": [], "environment": null, "color": 900})",
       [](Sky& s) {
         // A kind may also be written as an object with the variant as its key and null as its
         // value. The empty `react` and the null `environment` equal the defaults, so only two
         // fields are set here.
         s.kind = SkyKind::Aurora;
         s.color = 900;  // checked against the palette by the scene's validation
       }},
  });
}

// `React` has no defaults, so a short array or an absent key is an error. When several keys are
// absent the first in field order is named: {"amount": 1} reports `to`, not `from`.
TEST(SkyRecords, RefuseWhatTheyCannotHold) {
  const auto react = read_as<React>;
  const auto sky = read_as<Sky>;
  const auto environment = read_as<Environment>;
  // Each row holds a reader, a text, the message with a position and the same message without one.
  // The position is the column, counted from 1, of the last character read when the fault is
  // found. For the key `by` that is its closing quote, column 48; for the absent `amount` it is
  // the closing brace, column 30. In a nested object it is the inner brace, as in {"environment":
  // {}} at 18.
  core_test::expect_outcomes({
      {react, R"({"to": "glow", "from": "kick", "amount": 1, "by": 2})",
       "unknown field `by`, expected " + kReactKeys + at(48), "unknown field `by`, expected " + kReactKeys},
      {sky, R"({"kind": "stars", "fog": 1})", "unknown field `fog`, expected " + kSkyKeys + at(23),
       "unknown field `fog`, expected " + kSkyKeys},
      {environment, R"({"hdri": "a.hdr", "rotation": 1})",
       "unknown field `rotation`, expected " + kEnvironmentKeys + at(28),
       "unknown field `rotation`, expected " + kEnvironmentKeys},
      core_test::one_value_too_many(react, kFullReact, 3),
      core_test::one_value_too_many(sky, kFullSky, 10),
      core_test::one_value_too_many(environment, kFullEnvironment, 3),
      // Required keys.
      {react, R"(["glow", "kick"])", "invalid length 2, expected struct React with 3 elements" + at(16),
       "invalid length 2, expected struct React with 3 elements"},
      {react, R"({"to": "glow", "from": "kick"})", "missing field `amount`" + at(30), "missing field `amount`"},
      {react, R"({"amount": 1})", "missing field `to`" + at(13), "missing field `to`"},
      {environment, "[]", "invalid length 0, expected struct Environment with 3 elements" + at(2),
       "invalid length 0, expected struct Environment with 3 elements"},
      {environment, "{}", "missing field `hdri`" + at(2), "missing field `hdri`"},
      {sky, R"({"environment": {}})", "missing field `hdri`" + at(18), "missing field `hdri`"},
      // Colour indexes: whole, not negative, never written with a fraction.
      {sky, R"({"color": 1.0})", "invalid type: floating point `1.0`, expected usize" + at(13),
       "invalid type: floating point `1.0`, expected usize"},
      {sky, R"({"color2": -1})", "invalid value: integer `-1`, expected usize" + at(13),
       "invalid value: integer `-1`, expected usize"},
      {sky, R"({"color": null})", "invalid type: null, expected usize" + at(14), "invalid type: null, expected usize"},
      {sky, R"({"reflect_colors": [4]})", "invalid length 1, expected an array of length 2" + at(22),
       "invalid length 1, expected an array of length 2"},
      {sky, R"({"reflect_colors": [1, 2.5]})", "invalid type: floating point `2.5`, expected usize" + at(26),
       "invalid type: floating point `2.5`, expected usize"},
      {sky, R"({"reflect_colors": 1})", "invalid type: integer `1`, expected an array of length 2" + at(20),
       "invalid type: integer `1`, expected an array of length 2"},
      {sky, R"({"kind": "night"})", "unknown variant `night`, expected " + kSkyKinds + at(16),
       "unknown variant `night`, expected " + kSkyKinds},
      {sky, R"({"react": null})", "invalid type: null, expected a sequence" + at(14),
       "invalid type: null, expected a sequence"},
      {sky, R"({"react": [{"to": "color", "from": "kick", "amount": 1}]})",
       "unknown variant `color`, expected " + kTargets + at(25), "unknown variant `color`, expected " + kTargets},
  });
}

}  // namespace
