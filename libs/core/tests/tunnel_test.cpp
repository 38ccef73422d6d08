// The fractal tunnel with its reaction and held records on the three roads.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/tunnel.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::fx_channels::Palettes;
using core::tunnel::FractalTunnel;
using core::tunnel::Held;
using core::tunnel::TunnelReact;
using core::worlds::FxSchedule;

// The 26 names in field order, which is also the order of the values in `kFullRingTunnel`. A new
// field has to be added to both, and to the length given to `one_value_too_many`.
const std::string kRingTunnelKeys =
    "one of `rings`, `around`, `spacing`, `radius`, `depth`, `lip`, `speed`, `center`, `look`, `presence`, `folds`, "
    "`spin`, `counter`, `line`, `glow`, `accent`, `panel`, `fade`, `colors`, `palettes`, `react`, `fx`, "
    "`intro_bars`, `quality`, `seed`, `held`";

// Lists and objects may be mixed: the record is a list, its palettes an object. The schedule
// `[false]` is shorter than its record, so the expected value takes the remaining fields from that
// record's defaults.
const std::string kFullRingTunnel =
    R"([96, 24, 3, 8, 0.5, 0.25, 1, [1, 2], 3, 0.5, 6, 0.125, 0.5, 0.01, 3, 2, 0.5, 0.25, [64, 65, 66], )"
    R"({"enabled": true}, [1, 0.5, 0.25], [false], 4, 0.5, 7, [5, 0.5]])";

TEST(TunnelRecords, EmptyEntriesGiveTheTablesDefaults) {
  // Used twice, as a record of its own and inside the tunnel below, so the nested default cannot
  // drift from the standalone one.
  const TunnelReact react{.kick = 0.8f, .bass = 0.6f, .high = 0.8f};
  core_test::expect_defaults(react);
  // These are the defaults of a held record that is present. A tunnel without the key has no held
  // record at all, as the `std::nullopt` below shows.
  core_test::expect_defaults(Held{.start = 3.0f, .quiet = 0.35f});
  // The nested palettes and schedule are those records read from "{}".
  core_test::expect_defaults(FractalTunnel{.rings = 72,
                                           .around = 48,
                                           .spacing = 2.4f,
                                           .radius = 6.0f,
                                           .depth = 0.55f,
                                           .lip = 0.1f,
                                           .speed = 0.6f,
                                           .center = {0.0f, 0.0f},
                                           .look = 0,
                                           .presence = 1.0f,
                                           .folds = 4,
                                           .spin = 0.05f,
                                           .counter = 0.6f,
                                           .line = 0.035f,
                                           .glow = 2.5f,
                                           .accent = 1.5f,
                                           .panel = 0.06f,
                                           .fade = 0.55f,
                                           .colors = {1, 6, 2},
                                           .palettes = *json::read<Palettes>("{}"),
                                           .react = react,
                                           .fx = *json::read<FxSchedule>("{}"),
                                           .intro_bars = 2.0f,
                                           .quality = 1.0f,
                                           .seed = 0,
                                           .held = std::nullopt});
}

TEST(TunnelRecords, ReadTheSameOnEveryRoad) {
  // `held` is optional and has three cases: null leaves it absent, an empty object creates it with
  // its defaults, and `[5]` sets the start while `quiet` stays 0.35. `react` is not optional, so
  // null is refused for it further down.
  core_test::expect_values<FractalTunnel>({
      {kFullRingTunnel,
       [](FractalTunnel& t) {
         // Filled by position in the order of the list, so a reordered field in the struct breaks
         // this row.
         t = FractalTunnel{96, 24, 3, 8, 0.5f, 0.25f, 1, {1, 2}, 3, 0.5f, 6, 0.125f, 0.5f, 0.01f, 3, 2, 0.5f, 0.25f,
                           {64, 65, 66}, Palettes{.enabled = true}, TunnelReact{1, 0.5f, 0.25f},
                           *json::read<FxSchedule>("[false]"), 4, 0.5f, 7, Held{5, 0.5f}};
       }},
      {R"({"held": null})", [](FractalTunnel&) {}},
      {R"({"held": {}})", [](FractalTunnel& t) { t.held = Held{}; }},
      {R"({"held": [5]})", [](FractalTunnel& t) { t.held = Held{.start = 5.0f, .quiet = 0.35f}; }},
      {R"({"react": {"bass": 1}})", [](FractalTunnel& t) { t.react.bass = 1.0f; }},
      // Read as written; the scene logic refuses a look above 3.
      {R"({"look": 7, "spacing": 3})",
       [](FractalTunnel& t) {
         t.look = 7;
         // Written as the integer 3 and read into a float. The reverse does not hold: 72.0 is
         // refused for `rings`.
         t.spacing = 3.0f;
       }},
      {R"({"rings": 4294967295})", [](FractalTunnel& t) { t.rings = 4294967295u; }},
      // A short schedule keeps the rest of its own defaults.
      {R"({"fx": [false, 8]})",
       [](FractalTunnel& t) {
         t.fx.enabled = false;
         // The list `[false, 8]` fills the first two fields, `enabled` and `first`, by position.
         t.fx.first = 8.0f;
       }},
  });
}

TEST(TunnelRecords, RefuseWhatTheyCannotHold) {
  const auto tunnel = read_as<FractalTunnel>;
  // Unknown keys are reported by the record they occur in: `begin` inside `held` lists the two
  // keys of that record, not those of the tunnel. Arrays of fixed length differ from records in
  // list form: `colors` with two entries is an error reported at its closing bracket, column 17,
  // whereas a short schedule is filled up with defaults. A bare 5 is no held record either,
  // although `[5]` is one.
  core_test::expect_outcomes({
      {tunnel, R"({"centre": [0, 0]})", "unknown field `centre`, expected " + kRingTunnelKeys + at(9),
       "unknown field `centre`, expected " + kRingTunnelKeys},
      {tunnel, R"({"Rings": 72})", "unknown field `Rings`, expected " + kRingTunnelKeys + at(8),
       "unknown field `Rings`, expected " + kRingTunnelKeys},
      {tunnel, R"({"held": {"begin": 1}})", "unknown field `begin`, expected `start` or `quiet`" + at(17),
       "unknown field `begin`, expected `start` or `quiet`"},
      {tunnel, R"({"react": {"mid": 1}})", "unknown field `mid`, expected one of `kick`, `bass`, `high`" + at(16),
       "unknown field `mid`, expected one of `kick`, `bass`, `high`"},
      {tunnel, R"({"center": 1.5})", "invalid type: floating point `1.5`, expected an array of length 2" + at(14),
       "invalid type: floating point `1.5`, expected an array of length 2"},
      {tunnel, R"({"colors": [1, 2]})", "invalid length 2, expected an array of length 3" + at(17),
       "invalid length 2, expected an array of length 3"},
      {tunnel, R"({"rings": 72.0})", "invalid type: floating point `72.0`, expected u32" + at(14),
       "invalid type: floating point `72.0`, expected u32"},
      {tunnel, R"({"rings": 2.5})", "invalid type: floating point `2.5`, expected u32" + at(13),
       "invalid type: floating point `2.5`, expected u32"},
      {tunnel, R"({"rings": 4294967296})", "invalid value: integer `4294967296`, expected u32" + at(20),
       "invalid value: integer `4294967296`, expected u32"},
      {tunnel, R"({"look": -1})", "invalid value: integer `-1`, expected usize" + at(11),
       "invalid value: integer `-1`, expected usize"},
      {tunnel, R"({"react": null})", "invalid type: null, expected struct TunnelReact" + at(14),
       "invalid type: null, expected struct TunnelReact"},
      {tunnel, R"({"held": 5})", "invalid type: integer `5`, expected struct Held" + at(10),
       "invalid type: integer `5`, expected struct Held"},
      {tunnel, R"({"held": {"start": null}})", "invalid type: null, expected f32" + at(23),
       "invalid type: null, expected f32"},
      core_test::one_value_too_many(tunnel, kFullRingTunnel, 26),
  });
}

}  // namespace
