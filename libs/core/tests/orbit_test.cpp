// The orbit record on the three roads.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/orbit.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::elements::BeatScale;
using core::vfx::Orbit;
using core::vfx::OrbitKind;
using core::visuals::Band;

// Twenty names in positional order, matching the full array below and the count of 20 passed with
// it. All three change together when a key is added.
const std::string kOrbitKeys =
    "one of `count`, `kinds`, `radius`, `size`, `clear`, `color`, `color2`, `intensity`, `glitch`, `glitch_band`, "
    "`hue`, `hue_band`, `drift`, `pulse`, `refract`, `dispersion`, `neon`, `tumble`, `flow_band`, `seed`";
// The order is that of the default list of kinds, and the message for an unknown kind quotes it in
// full.
const std::string kOrbitKinds = "one of `prism`, `shard`, `ring`, `swirl`, `leak`, `cloud`, `lens`";

// The seed is the largest value a u64 can hold. A reader that passed numbers through a double
// would round it, so this entry also checks that integers are kept exactly. The nested array in
// the fourteenth position is the pulse, with all seven of its values.
const std::string kFullOrbit =
    R"([48, ["lens", "ring"], [2, 3], [0.25, 0.5], 0.75, 3, 4, 2, 0.125, "sub", 0.5, "lowmid", 3, )"
    R"([0.5, 0.25, 1, 0.5, [1, 2], 4, 0.25], 0.05, 1, 0.5, 4, "bass", 18446744073709551615])";

TEST(OrbitRecord, EmptyEntriesGiveTheTablesDefaults) {
  // No key is required, so an empty entry is a complete orbit. By default it uses all seven kinds,
  // once each. `pulse` and `seed` are none, not zero, because a seed of 0 is a value of its own.
  core_test::expect_defaults(Orbit{.count = 10,
                                   .kinds = {OrbitKind::Prism, OrbitKind::Shard, OrbitKind::Ring, OrbitKind::Swirl,
                                             OrbitKind::Leak, OrbitKind::Cloud, OrbitKind::Lens},
                                   .radius = {1.7f, 3.2f},
                                   .size = {0.05f, 0.16f},
                                   .clear = 1.15f,
                                   .color = 0,
                                   .color2 = 0,
                                   .intensity = 1.0f,
                                   .glitch = 0.6f,
                                   .glitch_band = Band::High,
                                   .hue = 0.25f,
                                   .hue_band = Band::Mid,
                                   .drift = 1.0f,
                                   .pulse = std::nullopt,
                                   .refract = 0.025f,
                                   .dispersion = 0.5f,
                                   .neon = 0.0f,
                                   .tumble = 0.5f,
                                   .flow_band = Band::Mid,
                                   .seed = std::nullopt});
}

TEST(OrbitRecord, ReadsTheSameOnEveryRoad) {
  // A list of kinds is kept as written, repeats included: "ring" and `{"ring": null}` are two
  // spellings of the same kind and give two entries. A pulse written as `{}` is present with its
  // defaults, unlike null, and `[0.5]` sets just its first value, the kick.
  core_test::expect_values<Orbit>({
      {kFullOrbit,
       [](Orbit& o) {
         // The members are listed in the array's order. The seed is spelled as an unsigned 64-bit
         // value because the literal does not fit a signed one.
         o = Orbit{48, {OrbitKind::Lens, OrbitKind::Ring}, {2, 3}, {0.25f, 0.5f}, 0.75f, 3, 4, 2, 0.125f, Band::Sub,
                   0.5f, Band::Lowmid, 3, BeatScale{0.5f, 0.25f, 1, 0.5f, {1, 2}, 4, 0.25f}, 0.05f, 1, 0.5f, 4,
                   Band::Bass, std::uint64_t{18446744073709551615u}};
       }},
      // Read as written; the scene logic refuses an empty list and more than 48 bodies.
      {R"({"kinds": [], "count": 49})",
       [](Orbit& o) {
         // Clearing is needed because the default list already holds all seven kinds, and the text
         // asks for none.
         o.kinds.clear();
         // 49 is one more than the scene logic allows, which shows that the limit is not applied
         // while reading.
         o.count = 49;
       }},
      {R"({"kinds": ["ring", {"ring": null}]})", [](Orbit& o) { o.kinds = {OrbitKind::Ring, OrbitKind::Ring}; }},
      {R"({"radius": [2, 3]})", [](Orbit& o) { o.radius = {2, 3}; }},
      // A seed of 0 is a seed; null is none.
      {R"({"seed": 0})", [](Orbit& o) { o.seed = 0u; }},
      {R"({"seed": null, "pulse": null})", [](Orbit&) {}},
      {R"({"pulse": {}})", [](Orbit& o) { o.pulse = BeatScale{}; }},
      {R"({"pulse": [0.5]})", [](Orbit& o) { o.pulse = BeatScale{.kick = 0.5f}; }},
  });
}

// Reading refuses wrong names, types, lengths and integer ranges, while limits on the meaning of a
// value are left to the scene logic.
TEST(OrbitRecord, RefusesWhatItCannotHold) {
  const auto orbit = read_as<Orbit>;
  // Columns again mark the last character read: `cube` is refused at 25, its closing quote, after
  // `ring` was accepted. A radius with one value fails at the bracket, column 14, but one with
  // three fails at the third value, column 19, and there the three outcomes differ in wording.
  // `color` takes neither null nor a fraction, since it is a plain index. An unknown key inside
  // the pulse lists the pulse's keys, not those of the orbit.
  core_test::expect_outcomes({
      {orbit, R"({"Count": 1})", "unknown field `Count`, expected " + kOrbitKeys + at(8),
       "unknown field `Count`, expected " + kOrbitKeys},
      {orbit, R"({"count": -1})", "invalid value: integer `-1`, expected u32" + at(12),
       "invalid value: integer `-1`, expected u32"},
      {orbit, R"({"count": 2.5})", "invalid type: floating point `2.5`, expected u32" + at(13),
       "invalid type: floating point `2.5`, expected u32"},
      {orbit, R"({"kinds": "ring"})", R"(invalid type: string "ring", expected a sequence)" + at(16),
       R"(invalid type: string "ring", expected a sequence)"},
      {orbit, R"({"kinds": ["ring", "cube"]})", "unknown variant `cube`, expected " + kOrbitKinds + at(25),
       "unknown variant `cube`, expected " + kOrbitKinds},
      {orbit, R"({"radius": [2]})", "invalid length 1, expected an array of length 2" + at(14),
       "invalid length 1, expected an array of length 2"},
      {orbit, R"({"radius": [2, 3, 4]})", "trailing characters" + at(19),
       "invalid length 3, expected fewer elements in array", "invalid length 3, expected 2 elements in sequence"},
      {orbit, R"({"color": null})", "invalid type: null, expected usize" + at(14),
       "invalid type: null, expected usize"},
      {orbit, R"({"color2": 1.5})", "invalid type: floating point `1.5`, expected usize" + at(14),
       "invalid type: floating point `1.5`, expected usize"},
      {orbit, R"({"hue_band": "treble"})",
       "unknown variant `treble`, expected one of `sub`, `bass`, `lowmid`, `mid`, `high`" + at(21),
       "unknown variant `treble`, expected one of `sub`, `bass`, `lowmid`, `mid`, `high`"},
      {orbit, R"({"seed": -1})", "invalid value: integer `-1`, expected u64" + at(11),
       "invalid value: integer `-1`, expected u64"},
      {orbit, R"({"pulse": 5})", "invalid type: integer `5`, expected struct BeatScale" + at(11),
       "invalid type: integer `5`, expected struct BeatScale"},
      {orbit, R"({"pulse": {"beat": 1}})",
       "unknown field `beat`, expected one of `kick`, `shrink_share`, `pop`, `pop_share`, `drift`, `phrase_bars`, "
       "`decay`" + at(17),
       "unknown field `beat`, expected one of `kick`, `shrink_share`, `pop`, `pop_share`, `drift`, `phrase_bars`, "
       "`decay`"},
      {orbit, "true", "invalid type: boolean `true`, expected struct Orbit" + at(4),
       "invalid type: boolean `true`, expected struct Orbit"},
      core_test::one_value_too_many(orbit, kFullOrbit, 20),
  });
}

}  // namespace
