// The prism field with its reaction and glitch records on the three roads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/prism.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::fx_channels::Palettes;
using core::prism::PrismField;
using core::prism::PrismGlitch;
using core::prism::PrismReact;
using core::worlds::FxSchedule;

// The prism record and the records nested in it are read from JSON, either by key or by position,
// and compared with defaults, with values set by hand, or with exact refusal messages. The key
// lists and the full positional text are shared between the tests and follow the order of the
// fields. Refusals inside a nested record are also reached through the outer one, so they show
// that its messages come out unaltered.
const std::string kPrismKeys =
    "one of `slices`, `per`, `spacing`, `inner`, `outer`, `size`, `speed`, `center`, `look`, `presence`, `spin`, "
    "`repeat`, `lens_radius`, `edge`, `glow`, `film`, `accent`, `body`, `dispersion`, `fade`, `colors`, `palettes`, "
    "`react`, `glitch`, `fx`, `near`, `intro_bars`, `quiet_size`, `quality`, `seed`";
// A nested record names only its own keys when it refuses one: speed is a key of the outer prism
// field but unknown inside glitch.
const std::string kGlitchKeys = "one of `amount`, `bands`, `slices`, `offset`, `split`, `blocks`, `quiet`, `rate`";

// Thirty values in field order, with the nested records written in different forms: palettes and
// glitch as objects, react and fx as lists. The seed is the largest 64-bit unsigned value, 2^64 -
// 1, which a double cannot hold exactly, so reading it through floating point would show.
const std::string kFullPrism =
    R"([32, 6, 1.5, 1, 8, 0.5, 0.25, [1, 2], 3, 0.5, 0.125, 8, 2, 0.1, 3, 0.25, 2, 0.0625, 1, 0.75, [64, 65, 66], )"
    R"({"enabled": true}, [1, 0.5, 0.25], {"amount": 0.5}, [false], 0.5, 4, 0.5, 0.5, 18446744073709551615])";

TEST(PrismRecords, EmptyEntriesGiveTheTablesDefaults) {
  // These two serve twice, checked alone and then as the nested members of the outer defaults, so
  // a nested record left out must come out the same as one read from an empty object.
  const PrismReact react{.kick = 0.7f, .bass = 0.6f, .high = 0.8f};
  const PrismGlitch glitch{.amount = 0.0f,
                           .bands = {0.5f, 1.0f, 0.6f, 0.8f},
                           .slices = 12,
                           .offset = 1.5f,
                           .split = 0.6f,
                           .blocks = 0.25f,
                           .quiet = {0.35f, 0.25f},
                           .rate = 1.0f};
  core_test::expect_defaults(react);
  core_test::expect_defaults(glitch);
  // The nested palettes and schedule are those records read from "{}".
  core_test::expect_defaults(PrismField{.slices = 64,
                                        .per = 10,
                                        .spacing = 2.0f,
                                        .inner = 2.2f,
                                        .outer = 9.0f,
                                        .size = 0.22f,
                                        .speed = 0.5f,
                                        .center = {0.0f, 0.0f},
                                        .look = 0,
                                        .presence = 1.0f,
                                        .spin = 0.04f,
                                        .repeat = 16,
                                        .lens_radius = 3.2f,
                                        .edge = 0.05f,
                                        .glow = 2.2f,
                                        .film = 0.5f,
                                        .accent = 1.2f,
                                        .body = 0.03f,
                                        .dispersion = 0.6f,
                                        .fade = 0.5f,
                                        .colors = {1, 4, 6},
                                        .palettes = *json::read<Palettes>("{}"),
                                        .react = react,
                                        .glitch = glitch,
                                        .fx = *json::read<FxSchedule>("{}"),
                                        .near = 0.0f,
                                        .intro_bars = 2.0f,
                                        .quiet_size = 1.0f,
                                        .quality = 1.0f,
                                        .seed = 0});
}

// Each function edits a record that starts from the defaults, so a row also checks that the fields
// it leaves alone keep their default values.
TEST(PrismRecords, ReadTheSameOnEveryRoad) {
  core_test::expect_values<PrismField>({
      {kFullPrism,
       [](PrismField& p) {
         // Filled by position, so this initialiser must keep the order of the fields and of the
         // text above. Palettes and glitch name a single member and take their own defaults for
         // the others.
         p = PrismField{32, 6, 1.5f, 1, 8, 0.5f, 0.25f, {1, 2}, 3, 0.5f, 0.125f, 8, 2, 0.1f, 3, 0.25f, 2, 0.0625f, 1,
                        0.75f, {64, 65, 66}, Palettes{.enabled = true}, PrismReact{1, 0.5f, 0.25f},
                        PrismGlitch{.amount = 0.5f}, *json::read<FxSchedule>("[false]"), 0.5f, 4, 0.5f, 0.5f,
                        std::uint64_t{18446744073709551615u}};
       }},
      {"[32, 6]",
       [](PrismField& p) {
         // A positional list may stop early: two values set the first two fields and the other 28
         // stay at their defaults.
         p.slices = 32;
         p.per = 6;
       }},
      // Read as written; the scene logic refuses a look above 3.
      {R"({"look": 7, "spacing": 2})", [](PrismField& p) { p.look = 7; }},
      // A nested record given replaces the member whole, its absent keys at their own defaults.
      {R"({"glitch": {"rate": 0.5}, "react": {}})", [](PrismField& p) { p.glitch.rate = 0.5f; }},
      {R"({"react": [1], "glitch": {"bands": [0, 2, 0, 2], "quiet": [0, 1]}})",
       [](PrismField& p) {
         // The short form works one level down as well: one value in the react list sets kick,
         // while bass and high keep 0.6 and 0.8.
         p.react.kick = 1;
         p.glitch.bands = {0, 2, 0, 2};
         p.glitch.quiet = {0, 1};
       }},
      {R"({"glitch": [1, [0, 0.5, 1, 2], 32, 4, 1, 0, [0.5, 2], 0.25]})",
       [](PrismField& p) { p.glitch = PrismGlitch{1, {0, 0.5f, 1, 2}, 32, 4, 1, 0, {0.5f, 2}, 0.25f}; }},
      {R"({"fx": {"off": ["wave"]}, "palettes": {"prism": []}})",
       [](PrismField& p) {
         p.fx.off = {"wave"};
         // An empty list in the text is a value like any other and leaves the member empty, where
         // a missing key would keep the default.
         p.palettes.prism.clear();
       }},
  });
}

TEST(PrismRecords, RefuseWhatTheyCannotHold) {
  // One reader serves the whole table, since the refusals of glitch, react and the arrays are
  // provoked through the outer record.
  const auto field = read_as<PrismField>;
  // Columns count from 1 and mark where reading stopped. Three bands are noticed only at the
  // closing bracket, character 30, whereas five are refused at the fifth value, character 35. That
  // row carries three messages because the wording for a surplus element differs between the
  // roads; the other rows written out here need two, with and without the position.
  core_test::expect_outcomes({
      {field, R"({"centre": [0, 0]})", "unknown field `centre`, expected " + kPrismKeys + at(9),
       "unknown field `centre`, expected " + kPrismKeys},
      {field, R"({"glitch": {"speed": 1}})", "unknown field `speed`, expected " + kGlitchKeys + at(19),
       "unknown field `speed`, expected " + kGlitchKeys},
      {field, R"({"react": {"mid": 1}})", "unknown field `mid`, expected one of `kick`, `bass`, `high`" + at(16),
       "unknown field `mid`, expected one of `kick`, `bass`, `high`"},
      // A nested record is never optional.
      {field, R"({"react": null})", "invalid type: null, expected struct PrismReact" + at(14),
       "invalid type: null, expected struct PrismReact"},
      {field, R"({"glitch": null})", "invalid type: null, expected struct PrismGlitch" + at(15),
       "invalid type: null, expected struct PrismGlitch"},
      {field, R"({"palettes": null})", "invalid type: null, expected struct Palettes" + at(17),
       "invalid type: null, expected struct Palettes"},
      {field, R"({"fx": null})", "invalid type: null, expected struct FxSchedule" + at(11),
       "invalid type: null, expected struct FxSchedule"},
      {field, R"("needles")", R"(invalid type: string "needles", expected struct PrismField)" + at(9),
       R"(invalid type: string "needles", expected struct PrismField)"},
      {field, R"({"colors": [1, 4]})", "invalid length 2, expected an array of length 3" + at(17),
       "invalid length 2, expected an array of length 3"},
      {field, R"({"colors": [1, 4, -6]})", "invalid value: integer `-6`, expected usize" + at(20),
       "invalid value: integer `-6`, expected usize"},
      {field, R"({"glitch": {"bands": [1, 1, 1]}})", "invalid length 3, expected an array of length 4" + at(30),
       "invalid length 3, expected an array of length 4"},
      {field, R"({"glitch": {"bands": [1, 1, 1, 1, 1]}})", "trailing characters" + at(35),
       "invalid length 5, expected fewer elements in array", "invalid length 5, expected 4 elements in sequence"},
      {field, R"({"glitch": {"quiet": 0.5}})", "invalid type: floating point `0.5`, expected an array of length 2" + at(24),
       "invalid type: floating point `0.5`, expected an array of length 2"},
      {field, R"({"slices": 64.5})", "invalid type: floating point `64.5`, expected u32" + at(15),
       "invalid type: floating point `64.5`, expected u32"},
      {field, R"({"seed": -1})", "invalid value: integer `-1`, expected u64" + at(11),
       "invalid value: integer `-1`, expected u64"},
      {field, R"({"look": -1})", "invalid value: integer `-1`, expected usize" + at(11),
       "invalid value: integer `-1`, expected usize"},
      core_test::one_value_too_many(field, kFullPrism, 30),
  });
}

}  // namespace
