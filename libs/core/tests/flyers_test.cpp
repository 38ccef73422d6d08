// The flyers records on the three roads, the density cap and the director's
// flyers verbs.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/flyers.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::elements::Elements;
using core::flyers::Density;
using core::flyers::Flyers;
using FlyerLight = core::flyers::Light;
using FlyerOverride = core::flyers::Override;
using core::flyers::Snaps;

// Sixteen keys in the order of the array form, which is also the order the refusal message lists
// them in.
const std::string kFlyersKeys =
    "one of `elements`, `lanes`, `depths`, `clear`, `above`, `aspect`, `size`, `motions`, `approach`, `near`, "
    "`drive`, `swoop_near`, `snaps`, `light`, `density`, `slots`";
const std::string kFlyerLightKeys = "one of `base`, `kick`, `decay`, `sparkle_share`, `sparkle`";

// The leading `[["m.json"]]` is the element set in its own array form, whose first value is the
// list of manifests. The nested snaps, light and density are arrays as well, so one text covers
// the array form of each record.
const std::string kFullFlyers =
    R"([[["m.json"]], [2, 2, 0.5], [[1, 2]], 1, 2, 3, 4, [1, 0, 0], 5, 6, 7, 8, [0.1, 0.2, 0.3], [1, 2, 3, 4, 5], )"
    R"([0, 0.5, 4], [0, 7]])";
// These fractions are exact in binary, so they compare equal without a tolerance.
const std::string kFullSnaps = "[0.5, 0.25, 0.125]";
const std::string kFullFlyerLight = "[1, 2, 3, 4, 5]";
const std::string kFullDensity = "[0.5, 0.75, 8]";

TEST(FlyersRecords, AbsentKeysTakeTheTablesDefaults) {
  // Checked apart from the records, as the slots and depths come from functions; the same values
  // are expected again in the record below when the keys are absent.
  EXPECT_EQ(core::flyers::slots(), (std::vector<std::size_t>{1, 2, 3, 4}));
  EXPECT_EQ(core::flyers::depths(), (std::vector<std::array<float, 2>>{{5, 9}, {11, 18}, {22, 36}}));

  Flyers want;
  // The element set has no default and must be in the text. An empty manifest list is enough, so
  // the two texts below are the shortest ones that read.
  want.elements = Elements{};
  want.lanes = {1.0f, 1.0f, 0.7f};
  want.depths = {{5.0f, 9.0f}, {11.0f, 18.0f}, {22.0f, 36.0f}};
  want.clear = 0.32f;
  want.above = 0.38f;
  // This is 16/9 to the precision of a float. The records are compared exactly, so a shorter 1.78
  // would not match.
  want.aspect = 1.7777778f;
  want.size = 1.8f;
  want.motions = {0.45f, 0.3f, 0.25f};
  want.approach = 0.08f;
  want.near = 0.0f;
  want.drive = 0.0f;
  want.swoop_near = 3.0f;
  want.snaps = Snaps{.share = 0.18f, .split = 0.35f, .overshoot = 0.2f};
  want.light = FlyerLight{.base = 0.6f, .kick = 1.6f, .decay = 0.35f, .sparkle_share = 0.12f, .sparkle = 2.0f};
  want.density = Density{.lo = 0.25f, .hi = 1.0f, .phrase = 32.0f};
  want.slots = {1, 2, 3, 4};
  for (const json::Road& road : core_test::kRoads) {
    EXPECT_EQ(json::read<Flyers>(R"({"elements": {"manifests": []}})", road), want);
    EXPECT_EQ(json::read<Flyers>(R"([{"manifests": []}])", road), want);
  }
  // The three nested records are checked on their own too, so a default that differed between a
  // nested record and a free-standing one would fail here.
  core_test::expect_defaults(want.snaps);
  core_test::expect_defaults(want.light);
  core_test::expect_defaults(want.density);
}

TEST(FlyersRecords, ReadTheSameOnEveryRoad) {
  // The edits start from a record whose elements hold no manifests, so the later rows touch just
  // the fields their text changes.
  core_test::expect_values<Flyers>({
      {kFullFlyers,
       [](Flyers& f) {
         // The values follow the order of kFullFlyers, and the scalar fields count up from 1 to 8
         // around the motions, so a swapped pair would show.
         f.elements.manifests = {"m.json"};
         f.lanes = {2, 2, 0.5f};
         f.depths = {{1, 2}};
         f.clear = 1;
         f.above = 2;
         f.aspect = 3;
         f.size = 4;
         f.motions = {1, 0, 0};
         f.approach = 5;
         f.near = 6;
         f.drive = 7;
         f.swoop_near = 8;
         f.snaps = Snaps{0.1f, 0.2f, 0.3f};
         f.light = FlyerLight{1, 2, 3, 4, 5};
         f.density = Density{0, 0.5f, 4};
         f.slots = {0, 7};
       }},
      // A given list replaces its default whole, even when empty.
      {R"({"elements": {"manifests": []}, "depths": [], "slots": []})",
       [](Flyers& f) {
         f.depths.clear();
         f.slots.clear();
       }},
      {R"({"elements": {"manifests": []}, "snaps": {"share": 0.5}, "light": [0.9], "density": {"phrase": 0}})",
       [](Flyers& f) {
         // A nested record given in part keeps its other defaults: with a share of 0.5 the split
         // stays 0.35. The array `[0.9]` does the same for the light, setting its base alone. A
         // phrase of 0 is read as written and is not corrected here.
         f.snaps.share = 0.5f;
         f.light.base = 0.9f;
         f.density.phrase = 0.0f;
       }},
  });
  core_test::expect_values<Snaps>({{kFullSnaps, [](Snaps& s) { s = Snaps{0.5f, 0.25f, 0.125f}; }}});
  core_test::expect_values<FlyerLight>({{kFullFlyerLight, [](FlyerLight& l) { l = FlyerLight{1, 2, 3, 4, 5}; }}});
  core_test::expect_values<Density>({{kFullDensity, [](Density& d) { d = Density{0.5f, 0.75f, 8}; }}});
}

TEST(FlyersRecords, RefuseWhatTheyCannotHold) {
  // Rows that test another field pass `[[]]`, an element set with an empty manifest list, so that
  // the one required key is present and the refusal falls on the field in question.
  const auto flyers = read_as<Flyers>;
  const auto snaps = read_as<Snaps>;
  const auto light = read_as<FlyerLight>;
  const auto density = read_as<Density>;
  // Lanes take exactly three numbers and each depth exactly two, so both a short and a long list
  // are refused, whereas slots and depths may have any length, even none. A missing manifest list
  // is reported by its own name, not as missing elements. For slots, 1.5 is the wrong type and -1
  // the wrong value.
  core_test::expect_outcomes({
      {flyers, R"({"elements": [[]], "colour": 1})", "unknown field `colour`, expected " + kFlyersKeys + at(27),
       "unknown field `colour`, expected " + kFlyersKeys},
      {light, R"({"hue": 1})", "unknown field `hue`, expected " + kFlyerLightKeys + at(6),
       "unknown field `hue`, expected " + kFlyerLightKeys},
      {snaps, R"({"splits": 1})", "unknown field `splits`, expected one of `share`, `split`, `overshoot`" + at(9),
       "unknown field `splits`, expected one of `share`, `split`, `overshoot`"},
      {density, R"({"low": 1})", "unknown field `low`, expected one of `lo`, `hi`, `phrase`" + at(6),
       "unknown field `low`, expected one of `lo`, `hi`, `phrase`"},
      core_test::one_value_too_many(flyers, kFullFlyers, 16),
      core_test::one_value_too_many(snaps, kFullSnaps, 3),
      core_test::one_value_too_many(light, kFullFlyerLight, 5),
      core_test::one_value_too_many(density, kFullDensity, 3),
      // Required keys, down into the element set.
      {flyers, R"({"lanes": [1, 1, 1]})", "missing field `elements`" + at(20), "missing field `elements`"},
      {flyers, "[]", "invalid length 0, expected struct Flyers with 16 elements" + at(2),
       "invalid length 0, expected struct Flyers with 16 elements"},
      {flyers, "[{}]", "missing field `manifests`" + at(3), "missing field `manifests`"},
      {flyers, R"({"elements": {}})", "missing field `manifests`" + at(15), "missing field `manifests`"},
      // Values.
      {flyers, R"([[[]], [1, 1]])", "invalid length 2, expected an array of length 3" + at(13),
       "invalid length 2, expected an array of length 3"},
      {flyers, R"([[[]], [1, 1, 0.7, 0]])", "trailing characters" + at(20),
       "invalid length 4, expected fewer elements in array", "invalid length 4, expected 3 elements in sequence"},
      {flyers, R"([[[]], [1, 1, 1], [[5, 9, 1]]])", "trailing characters" + at(27),
       "invalid length 3, expected fewer elements in array", "invalid length 3, expected 2 elements in sequence"},
      {flyers, R"([[[]], [1, 1, 1], [[5]]])", "invalid length 1, expected an array of length 2" + at(22),
       "invalid length 1, expected an array of length 2"},
      {flyers, R"({"elements": [[]], "slots": [1.5]})", "invalid type: floating point `1.5`, expected usize" + at(32),
       "invalid type: floating point `1.5`, expected usize"},
      {flyers, R"({"elements": [[]], "slots": [-1]})", "invalid value: integer `-1`, expected usize" + at(31),
       "invalid value: integer `-1`, expected usize"},
      {flyers, R"({"elements": [[]], "clear": null})", "invalid type: null, expected f32" + at(32),
       "invalid type: null, expected f32"},
  });
}

// One call of the cap and its answer; the offset is not part of a row, as the loop passes 0 for
// it.
struct CapRow {
  Density density;
  std::uint32_t n;
  float t;
  std::uint32_t want;
};

TEST(FlyersDensity, CapSwingsBetweenItsSharesOfTheCount) {
  // Swings over the full range of shares in 4 bars, so the expected counts for 10 go 1, 5, 10 and
  // back to 1.
  constexpr Density kSwing{.lo = 0.0f, .hi = 1.0f, .phrase = 4.0f};
  // Both shares are equal, which stops the swing and leaves the rounding to be seen alone: 0.25 ×
  // 10 = 2.5 gives 3, and 0.25 × 4 gives 1.
  constexpr Density kQuarter{.lo = 0.25f, .hi = 0.25f, .phrase = 32.0f};
  // Shares outside 0 to 1 are held to that range before they are applied: 2 and 3 give all 10, and
  // negative ones give 0, which the lowest answer of 1 then replaces. Even a count of 0 answers 1,
  // so a caller cannot take the cap to be within the count. The largest 32-bit count must come
  // back exactly, though a float would round it up to 2^32, which no longer fits.
  const std::vector<CapRow> rows{
      {kSwing, 10, 0.0f, 1},  // never below 1
      {kSwing, 10, 1.0f, 5},
      {kSwing, 10, 2.0f, 10},
      {kSwing, 10, 4.0f, 1},
      {kQuarter, 10, 0.0f, 3},  // 2.5 rounds away from zero
      {kQuarter, 10, 7.0f, 3},
      {kQuarter, 4, 3.0f, 1},
      {Density{}, 10, 0.0f, 3},   // 0.25 × 10
      {Density{}, 10, 16.0f, 10},  // half way through the 32-bar swing
      {Density{}, 0, 16.0f, 1},
      {kSwing, 0, 2.0f, 1},
      {Density{.lo = 2.0f, .hi = 3.0f}, 10, 0.0f, 10},  // the share is held to 1
      {Density{.lo = 2.0f, .hi = 3.0f}, 10, 5.0f, 10},
      {Density{.lo = -2.0f, .hi = -1.0f}, 10, 5.0f, 1},
      {Density{.lo = 1.0f, .hi = 1.0f}, std::numeric_limits<std::uint32_t>::max(), 0.0f,
       std::numeric_limits<std::uint32_t>::max()},
  };
  // With the offset at 0 the rows show the swing alone. The check after the loop uses half a
  // phrase, 2 of 4 bars, and so reaches the same 10 as the row at 2.0.
  for (const CapRow& row : rows)
    EXPECT_EQ(row.density.cap(row.n, row.t, 0.0f), row.want) << "n " << row.n << " t " << row.t;
  // The offset shifts the swing by a share of a phrase.
  EXPECT_EQ(kSwing.cap(10, 0.0f, 0.5f), 10u);
  // A phrase below 1 swings like a phrase of 1.
  for (const float t : {0.0f, 0.25f, 0.5f, 0.75f})
    EXPECT_EQ((Density{.lo = 0, .hi = 1, .phrase = 0.5f}.cap(10, t, 0.0f)),
              (Density{.lo = 0, .hi = 1, .phrase = 1.0f}.cap(10, t, 0.0f)))
        << t;
}

// The outcome is kept as text so that a parsed override and a refusal fit in the same column.
struct VerbRow {
  std::string verb;
  // Empty means the director gave no count, which differs from a count of 0.
  std::optional<float> count;
  float now;
  std::string want;  // the override as "verb count at", or the message
};

// Turns either side of the result into one string: the message as it is, or the three values of
// the override joined by spaces.
std::string describe(const std::expected<FlyerOverride, std::string>& o) {
  if (!o) return o.error();
  // Indexed by the number of the verb, so the names must keep the order of the enum, and a new
  // verb needs its name here in the same place.
  constexpr const char* kVerbs[] = {"auto", "off", "on", "burst"};
  // The last number is cast to int, which drops any fraction, so the rows compare whole numbers.
  return std::string(kVerbs[static_cast<int>(o->verb)]) + " " + std::to_string(o->count) + " " +
         std::to_string(static_cast<int>(o->at));
}

TEST(FlyersOverride, ParsesTheDirectorsVerbs) {
  // A start between bars moves up to the next whole one, 12.2 to 13, while 12.0 stays. Counts are
  // cut down to whole numbers, 7.9 to 7, and a burst is held between 1 and 16, so 40 gives 16 and
  // -3 gives 1. Without a count it is 3. The verbs off and auto ignore both inputs and give zeros.
  // Names match by exact case, so `ON` is refused and quoted back as it came.
  const std::vector<VerbRow> rows{
      {"on", std::nullopt, 12.2f, "on 3 13"},
      {"on", std::nullopt, 12.0f, "on 3 12"},
      {"on", 7.9f, 0.0f, "on 7 0"},
      {"burst", 40.0f, 1.5f, "burst 16 2"},
      {"burst", 0.5f, 1.0f, "burst 1 1"},
      {"burst", -3.0f, 1.0f, "burst 1 1"},
      // A count that reads as NaN is no count.
      {"on", std::numeric_limits<float>::quiet_NaN(), 4.0f, "on 3 4"},
      {"burst", std::numeric_limits<float>::quiet_NaN(), 4.0f, "burst 3 4"},
      {"off", 5.0f, 3.5f, "off 0 0"},
      {"auto", std::nullopt, 3.5f, "auto 0 0"},
      {"ON", std::nullopt, 1.0f, "director: unknown flyers verb `ON` (on, off, burst, auto)"},
      {"", 2.0f, 1.0f, "director: unknown flyers verb `` (on, off, burst, auto)"},
  };
  for (const VerbRow& row : rows)
    EXPECT_EQ(describe(FlyerOverride::parse(row.verb, row.count, row.now)), row.want) << row.verb;
}

}  // namespace
