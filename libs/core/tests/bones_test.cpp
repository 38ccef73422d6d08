// The animation records (clip mix, bone drivers) on the three roads. The
// buffered road is how a model element's "anim" arrives.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/bones.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::bones::Anim;
using core::bones::BoneDriver;
using core::bones::ClipMix;
using BoneDrive = core::bones::Drive;
using core::features::Signal;

// Array order again: `kFullAnim` below gives its five values in this sequence.
const std::string kAnimKeys = "one of `fade`, `speed_band`, `speed_gain`, `mix`, `bones`";
const std::string kClipMixKeys = "one of `clip`, `weight`, `band`";
// Eleven keys, of which `bone` and `drive` are required. The refusal of `Axis` quotes the whole
// list, so the order counts as much as the names.
const std::string kBoneDriverKeys =
    "one of `bone`, `drive`, `target`, `aim`, `amount`, `band`, `max_deg`, `axis`, `amp_deg`, `rate_beats`, `smooth`";
// Shared by every key that takes a signal. A name outside these eight, such as `lowmid`, is
// refused and not read as no band.
const std::string kSignals = "one of `energy`, `bass`, `mid`, `high`, `onset`, `kick`, `beat`, `bar`";

// The full texts serve twice: as a row that must read, and as the base for the row with one value
// too many. The count passed along there, 3 for this one, has to match the number of values here.
const std::string kFullClipMix = R"(["wave", 0.25, "bass"])";
// Each value differs from the default that the first test pins, so a position that was skipped
// while reading would show.
const std::string kFullBoneDriver =
    R"(["arm", "reach", "hand", [1, 0, 0], 2, "kick", 45, [0, 1, 0], 10, 2, 0.5])";
// The nested records are arrays cut short: the mix gives only its clip and the single driver only
// its bone and drive, so defaults are filled in inside an array too.
const std::string kFullAnim = R"([0.5, "beat", 2, ["wave"], [["head", "sway"]]])";

// Only `Anim` can be read from an empty object. `ClipMix` needs `clip`, and `BoneDriver` needs
// `bone` and `drive`, so those two are checked below with just their required keys given.
TEST(BoneRecords, AbsentKeysTakeTheTablesDefaults) {
  // The name a driver's `target` falls back to; the expected driver below spells it out again as a
  // literal, which pins both.
  EXPECT_EQ(core::bones::camera(), "camera");

  core_test::expect_defaults(
      Anim{.fade = std::nullopt, .speed_band = std::nullopt, .speed_gain = 1.0f, .mix = std::nullopt, .bones = {}});

  const ClipMix mix{.clip = "wave", .weight = 0.5f, .band = std::nullopt};
  // The optional `aim` and `band` default to nothing, while `axis` has a real default along z.
  const BoneDriver driver{.bone = "head",
                          .drive = BoneDrive::LookAt,
                          .target = "camera",
                          .aim = std::nullopt,
                          .amount = 1.0f,
                          .band = std::nullopt,
                          .max_deg = 30.0f,
                          .axis = {0.0f, 0.0f, 1.0f},
                          .amp_deg = 8.0f,
                          .rate_beats = 4.0f,
                          .smooth = 0.25f};
  // The object form and the shortest array form must agree on each road, since both leave the same
  // keys to the defaults.
  for (const json::Road& road : core_test::kRoads) {
    EXPECT_EQ(json::read<ClipMix>(R"({"clip": "wave"})", road), mix);
    EXPECT_EQ(json::read<ClipMix>(R"(["wave"])", road), mix);
    EXPECT_EQ(json::read<BoneDriver>(R"({"bone": "head", "drive": "look_at"})", road), driver);
    EXPECT_EQ(json::read<BoneDriver>(R"(["head", "look_at"])", road), driver);
  }
}

TEST(BoneRecords, ReadTheSameOnEveryRoad) {
  // For an optional key null means the same as leaving it out: the second row names `band` and
  // still expects only `clip` to change, with the weight staying at 0.5.
  core_test::expect_values<ClipMix>({
      {kFullClipMix, [](ClipMix& m) { m = ClipMix{"wave", 0.25f, Signal::Bass}; }},
      {R"({"band": null, "clip": "a"})", [](ClipMix& m) { m.clip = "a"; }},
  });
  core_test::expect_values<BoneDriver>({
      {kFullBoneDriver,
       [](BoneDriver& d) {
         // `aim` is optional, so it takes one pair of braces for the optional and one for the
         // array inside; `axis` is a plain array and takes a single pair.
         d = BoneDriver{"arm", BoneDrive::Reach, "hand", {{1, 0, 0}}, 2, Signal::Kick, 45, {0, 1, 0}, 10, 2, 0.5f};
       }},
      // Nothing is clamped while reading.
      {R"({"bone": "b", "drive": {"sway": null}, "aim": null, "band": {"bass": null}, "max_deg": 90, "amount": -1})",
       [](BoneDriver& d) {
         // The null `aim` has no line here because it equals the default. `drive` and the optional
         // `band` both accept the one-key object form of a keyword.
         d.bone = "b";
         d.drive = BoneDrive::Sway;
         d.band = Signal::Bass;
         d.max_deg = 90.0f;
         d.amount = -1.0f;
       }},
      // The comparison with the default target is exact.
      {R"({"bone": "b", "drive": "reach", "target": "Camera"})",
       [](BoneDriver& d) {
         d.bone = "b";
         d.drive = BoneDrive::Reach;
         // The name is kept letter for letter, so `Camera` does not turn into the default
         // `camera`.
         d.target = "Camera";
       }},
  });
  // A number too large for a float is not refused: 1e39 lies above the float maximum of about
  // 3.4e38, so the weight in the last row reads as infinity. Code that uses a weight has to reckon
  // with that.
  core_test::expect_values<Anim>({
      {kFullAnim,
       [](Anim& a) {
         // Only the two required members are set; the rest rely on the struct's own defaults being
         // the ones the reader fills in.
         BoneDriver sway;
         sway.bone = "head";
         sway.drive = BoneDrive::Sway;
         a = Anim{0.5f, Signal::Beat, 2.0f, ClipMix{"wave", 0.5f, std::nullopt}, {sway}};
       }},
      {R"({"fade": null, "speed_band": null, "mix": null, "bones": []})", [](Anim&) {}},
      {R"({"mix": {"clip": "wave", "weight": 1e39}})",
       [](Anim& a) { a.mix = ClipMix{"wave", std::numeric_limits<float>::infinity(), std::nullopt}; }},
  });
}

// A missing required key is reported in two ways. An object names the key, at the closing brace,
// as `{"weight": 1}` does at column 13. An array can only report its length against the full
// count, as `["head"]` does with 1 of 11.
TEST(BoneRecords, RefuseWhatTheyCannotHold) {
  const auto anim = read_as<Anim>;
  const auto mix = read_as<ClipMix>;
  const auto driver = read_as<BoneDriver>;
  // Null is accepted only where a key is optional. In the row with three nulls, `aim` and `band`
  // let theirs pass and the eighth value, `axis`, is refused at column 50. The error of a nested
  // record comes out unchanged, with the column of the inner value: `{"bones": [["head"]]}` stops
  // at 19, the bracket that closes the inner array.
  core_test::expect_outcomes({
      {anim, R"({"clip": "a"})", "unknown field `clip`, expected " + kAnimKeys + at(7),
       "unknown field `clip`, expected " + kAnimKeys},
      {mix, R"({"clip": "wave", "speed": 2})", "unknown field `speed`, expected " + kClipMixKeys + at(24),
       "unknown field `speed`, expected " + kClipMixKeys},
      {driver, R"({"bone": "a", "drive": "sway", "Axis": [0, 0, 1]})",
       "unknown field `Axis`, expected " + kBoneDriverKeys + at(37), "unknown field `Axis`, expected " + kBoneDriverKeys},
      core_test::one_value_too_many(anim, kFullAnim, 5),
      core_test::one_value_too_many(mix, kFullClipMix, 3),
      core_test::one_value_too_many(driver, kFullBoneDriver, 11),
      // Required keys: by name in object form, by position in array form.
      {mix, "[]", "invalid length 0, expected struct ClipMix with 3 elements" + at(2),
       "invalid length 0, expected struct ClipMix with 3 elements"},
      {mix, R"({"weight": 1})", "missing field `clip`" + at(13), "missing field `clip`"},
      {driver, R"(["head"])", "invalid length 1, expected struct BoneDriver with 11 elements" + at(8),
       "invalid length 1, expected struct BoneDriver with 11 elements"},
      {driver, R"({"drive": "sway"})", "missing field `bone`" + at(17), "missing field `bone`"},
      {driver, R"({"bone": "head"})", "missing field `drive`" + at(16), "missing field `drive`"},
      // Values.
      {mix, R"({"clip": "a", "weight": null})", "invalid type: null, expected f32" + at(28),
       "invalid type: null, expected f32"},
      {driver, R"(["head", "sway", "camera", [1, 0]])", "invalid length 2, expected an array of length 3" + at(33),
       "invalid length 2, expected an array of length 3"},
      {driver, R"(["head", "sway", "camera", null, 1, null, 30, null])",
       "invalid type: null, expected an array of length 3" + at(50),
       "invalid type: null, expected an array of length 3"},
      {driver, R"(["head", "sway", "camera", null, 1, "lowmid"])",
       "unknown variant `lowmid`, expected " + kSignals + at(44), "unknown variant `lowmid`, expected " + kSignals},
      {driver, R"(["head", "Sway"])", "unknown variant `Sway`, expected one of `look_at`, `reach`, `sway`" + at(15),
       "unknown variant `Sway`, expected one of `look_at`, `reach`, `sway`"},
      {anim, R"({"bones": null})", "invalid type: null, expected a sequence" + at(14),
       "invalid type: null, expected a sequence"},
      {anim, R"({"bones": [["head"]]})", "invalid length 1, expected struct BoneDriver with 11 elements" + at(19),
       "invalid length 1, expected struct BoneDriver with 11 elements"},
      // The road travels into the nested mix: a subject's anim from the value
      // tree, a model element's from its buffered content.
      {anim, R"({"mix": ["a", 1, null, 2]})", "trailing characters" + at(24),
       "invalid length 4, expected fewer elements in array", "invalid length 4, expected 3 elements in sequence"},
  });
}

}  // namespace
