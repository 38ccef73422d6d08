// The march world, its presets and drives on the three roads, and its fixed
// form and parameter names.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/march.hpp"
#include "core/march_params.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::march::Drive;
using core::march::MarchPreset;
using core::march::MarchWorld;
using core::march::Params;
using core::march::Source;
using core::scene::Shot;

// The names stand in the order of the record's positional form, and the refusal tests compare this
// text word for word. A key that is added, renamed or moved therefore has to change here, in the
// full array below and in the count of 9 passed with that array.
const std::string kMarchWorldKeys =
    "one of `form`, `center`, `size`, `colors`, `colors_b`, `presence`, `params`, `drives`, `presets`";
// These are twelve keys in positional order. The number also stands in the "struct Drive with 12
// elements" messages and in the count passed with the full array, so the three change together.
const std::string kDriveKeys =
    "one of `to`, `from`, `gain`, `follow`, `threshold`, `every`, `offset`, `ms`, `moves`, `random`, `count`, "
    "`presets`";
// An unknown source name is answered with this whole list, so both the spelling and the order of
// the names are part of the expected message.
const std::string kSources =
    "one of `energy`, `sub`, `bass`, `mid`, `high`, `air`, `onset`, `kick`, `beat`, `bar`, `groove`";

// One value for each of the twelve keys, in key order. They differ from the defaults (gain 2
// against 1, count 3 against 8) and from each other, so a skipped or swapped position shows up as
// a wrong value. The same text is the base for the test with one value too many.
const std::string kFullDrive = R"(["preset", "groove", 2, 0.5, 0.25, 4, 1, 120, "R U", true, 3, ["calm", "wild"]])";
// All nine values in positional form, with nested records also written as arrays: the drive is
// just `["twist"]`, and the preset holds its params first and its shot second. The two raw strings
// join into one text, so the outer bracket opened in the first closes in the second.
const std::string kFullMarchWorld =
    R"([20, [1, 2, 3], 2, [5, 6, 7, 8], [64, 65, 66, 67], 0.5, {"glow": 2}, [["twist"]], )"
    R"({"calm": [{"gap": 0.2}, {"lens": 35}]}])";

// A drive to `to`, every other key at its default.
Drive drive(std::string to, std::optional<Source> from = std::nullopt) {
  // Everything not set here comes from the member initializers of Drive, so the expected values
  // built with this helper follow those defaults. The test of the defaults spells all twelve out
  // instead.
  Drive d;
  d.to = std::move(to);
  d.from = from;
  return d;
}

// Keeps only the names, in the order the container yields them, so that a test can compare the
// order itself and not just the contents.
std::vector<std::string> names_of(const Params& params) {
  std::vector<std::string> names;
  for (const auto& [name, value] : params) names.push_back(name);
  return names;
}

TEST(MarchRecords, MinimalEntriesGiveTheTablesDefaults) {
  // Each field of the world has a default, so nothing needs to be given. Writing out all nine
  // values keeps the check independent of the member initializers: a changed default fails here
  // instead of changing both sides at once.
  core_test::expect_defaults(MarchWorld{.form = 0,
                                        .center = {0.0f, 0.0f, 0.0f},
                                        .size = 1.0f,
                                        .colors = {1, 2, 3, 4},
                                        .colors_b = {1, 2, 3, 4},
                                        .presence = 1.0f,
                                        .params = {},
                                        .drives = {},
                                        .presets = {}});
  // A preset without a shot holds none at all, which is different from a shot with default values.
  core_test::expect_defaults(MarchPreset{.params = {}, .shot = std::nullopt});
  // `to` has no default, so the shortest drive must name it, and the expected value is compared by
  // hand below in both the object form and the one-element array form.
  const Drive glow{.to = "glow",
                   .from = std::nullopt,
                   .gain = 1.0f,
                   .follow = 0.0f,
                   .threshold = 0.0f,
                   .every = 0.0f,
                   .offset = 0.0f,
                   .ms = 0.0f,
                   .moves = "",
                   .random = false,
                   .count = 8,
                   .presets = {}};
  // The road's name is added to each failure, since the same comparison runs once per road and
  // would otherwise not tell which one differed.
  for (const json::Road& road : core_test::kRoads) {
    EXPECT_EQ(json::read<Drive>(R"({"to": "glow"})", road), glow) << core_test::road_name(road);
    EXPECT_EQ(json::read<Drive>(R"(["glow"])", road), glow) << core_test::road_name(road);
  }
}

TEST(MarchRecords, ReadTheSameOnEveryRoad) {
  // Each row pairs a text with a callback that writes the expected value. Most callbacks set only
  // the fields their text mentions, so the row also checks that the other fields keep their
  // defaults.
  core_test::expect_values<MarchWorld>({
      {kFullMarchWorld,
       [](MarchWorld& w) {
         // The positional initializer mirrors the order of the JSON array. The one-element array
         // `["twist"]` must equal a drive with only its target set, and `{"lens": 35}` a shot with
         // only its lens changed.
         w = MarchWorld{20,
                        {1, 2, 3},
                        2,
                        {5, 6, 7, 8},
                        {64, 65, 66, 67},
                        0.5f,
                        {{"glow", 2.0f}},
                        {drive("twist")},
                        {{"calm", MarchPreset{{{"gap", 0.2f}}, Shot{.lens = 35.0f}}}}};
       }},
      // Parameter names are checked by the scene logic, not while reading.
      {R"({"params": {"glare": 1}, "drives": [{"to": "glare", "from": null}]})",
       [](MarchWorld& w) {
         w.params = {{"glare", 1.0f}};
         // `"from": null` has to give the same drive as leaving the key out, so the helper is
         // called without a source.
         w.drives = {drive("glare")};
       }},
      {R"({"drives": [{"to": "glow", "from": "kick"}, ["solve"]]})",
       [](MarchWorld& w) { w.drives = {drive("glow", Source::Kick), drive("solve")}; }},
      {R"({"presets": {"calm": {"shot": null}, "wild": {"params": {}}}})",
       [](MarchWorld& w) { w.presets = {{"calm", MarchPreset{}}, {"wild", MarchPreset{}}}; }},
  });
  core_test::expect_values<Drive>({
      {kFullDrive,
       [](Drive& d) {
         // All twelve members are set in declaration order, matching the array value by value:
         // gain 2, follow 0.5, threshold 0.25, every 4, offset 1, ms 120, and so on to the two
         // preset names.
         d = Drive{"preset", Source::Groove, 2, 0.5f, 0.25f, 4, 1, 120, "R U", true, 3, {"calm", "wild"}};
       }},
      {R"({"to": "glow", "from": {"bar": null}, "presets": []})",
       [](Drive& d) {
         d.to = "glow";
         // A source may be written as a plain name or as an object with that name as its one key
         // and null as its value, so `{"bar": null}` reads as Bar. The empty `presets` list in the
         // same text equals the default.
         d.from = Source::Bar;
       }},
  });
}

// Maps are not records: a name given twice is no error, on any road.
TEST(MarchRecords, NamedMapsKeepTheLaterValueInByteOrder) {
  for (const json::Road& road : core_test::kRoads) {
    // `gap` is given as 0.2 and then as 0.3, and the result must hold one entry with 0.3. A
    // repeated key of a record can be refused instead, which is why maps have their own test.
    const auto repeated = json::read<MarchWorld>(R"({"params": {"gap": 0.2, "gap": 0.3}})", road);
    // The value may only be used after a successful read. ASSERT leaves the whole test on failure,
    // so the remaining roads are not tried, and the reader's message is printed.
    ASSERT_TRUE(repeated) << core_test::road_name(road) << ": " << repeated.error().message;
    EXPECT_EQ(repeated->params, (Params{{"gap", 0.3f}})) << core_test::road_name(road);

    // The four names are given out of order on purpose. Byte order puts the capital `Z` before all
    // lowercase letters, and `gap` before `gap_air` because it is a prefix of it. A sort that
    // ignored case would put `Z` last.
    const auto sorted = json::read<MarchWorld>(R"({"params": {"tilt": 1, "gap": 2, "Z": 3, "gap_air": 4}})", road);
    ASSERT_TRUE(sorted) << core_test::road_name(road) << ": " << sorted.error().message;
    EXPECT_EQ(names_of(sorted->params), (std::vector<std::string>{"Z", "gap", "gap_air", "tilt"}))
        << core_test::road_name(road);

    // The second `wild` is empty and must replace the first as a whole. If the two were merged,
    // `gap` would survive from the first one. `calm` is given as an empty array, which is also a
    // default preset.
    const auto presets =
        json::read<MarchWorld>(R"({"presets": {"wild": {"params": {"gap": 1}}, "wild": {}, "calm": []}})", road);
    ASSERT_TRUE(presets) << core_test::road_name(road) << ": " << presets.error().message;
    EXPECT_EQ(presets->presets, (std::map<std::string, MarchPreset>{{"calm", {}}, {"wild", {}}}))
        << core_test::road_name(road);
  }
}

TEST(MarchRecords, RefuseWhatTheyCannotHold) {
  // These local readers turn a text into its outcome as a string. The local `drive` hides the
  // helper function of the same name, so the helper can't be called inside this test.
  const auto world = read_as<MarchWorld>;
  const auto drive = read_as<Drive>;
  // In each row the first message carries a column, and the next has the same fault without one; a
  // third is given where the remaining outcomes differ. The column is the last character read: an
  // unknown key is reported at its closing quote (9 for `{"centre"`), a missing key at the closing
  // brace, and a short array at its bracket. A fifth color is reported at the value itself, column
  // 25. 4294967296 is one more than a u32 can hold.
  core_test::expect_outcomes({
      {world, R"({"centre": [0, 0, 0]})", "unknown field `centre`, expected " + kMarchWorldKeys + at(9),
       "unknown field `centre`, expected " + kMarchWorldKeys},
      {world, R"({"presets": {"calm": {"look": 1}}})", "unknown field `look`, expected `params` or `shot`" + at(28),
       "unknown field `look`, expected `params` or `shot`"},
      {world, R"({"colors": [1, 2, 3]})", "invalid length 3, expected an array of length 4" + at(20),
       "invalid length 3, expected an array of length 4"},
      {world, R"({"colors": [1, 2, 3, 4, 5]})", "trailing characters" + at(25),
       "invalid length 5, expected fewer elements in array", "invalid length 5, expected 4 elements in sequence"},
      {world, R"({"colors_b": [1, 2, 3, -4]})", "invalid value: integer `-4`, expected usize" + at(25),
       "invalid value: integer `-4`, expected usize"},
      {world, R"({"center": [0, 1]})", "invalid length 2, expected an array of length 3" + at(17),
       "invalid length 2, expected an array of length 3"},
      // Only "shot" and "from" are optional.
      {world, R"({"center": null})", "invalid type: null, expected an array of length 3" + at(15),
       "invalid type: null, expected an array of length 3"},
      {world, R"({"params": null})", "invalid type: null, expected a map" + at(15), "invalid type: null, expected a map"},
      {world, R"({"drives": null})", "invalid type: null, expected a sequence" + at(15),
       "invalid type: null, expected a sequence"},
      {world, R"({"presets": {"calm": {"params": null}}})", "invalid type: null, expected a map" + at(36),
       "invalid type: null, expected a map"},
      {world, R"({"presets": {"calm": 5}})", "invalid type: integer `5`, expected struct MarchPreset" + at(22),
       "invalid type: integer `5`, expected struct MarchPreset"},
      {world, R"({"params": {"gap": "wide"}})", R"(invalid type: string "wide", expected f32)" + at(25),
       R"(invalid type: string "wide", expected f32)"},
      {world, R"({"presets": {"calm": {"shot": {"lense": 35}}}})",
       "unknown field `lense`, expected one of `lens`, `zoom`, `distance`, `dolly`, `yaw`, `arc`, `angle`, `roll`, "
       "`frame`, `bars`, `look`, `exposure`" + at(38),
       "unknown field `lense`, expected one of `lens`, `zoom`, `distance`, `dolly`, `yaw`, `arc`, `angle`, `roll`, "
       "`frame`, `bars`, `look`, `exposure`"},
      {world, R"({"form": 1.0})", "invalid type: floating point `1.0`, expected u32" + at(12),
       "invalid type: floating point `1.0`, expected u32"},
      core_test::one_value_too_many(world, kFullMarchWorld, 9),
      {drive, R"({"from": "kick"})", "missing field `to`" + at(16), "missing field `to`"},
      {drive, "[]", "invalid length 0, expected struct Drive with 12 elements" + at(2),
       "invalid length 0, expected struct Drive with 12 elements"},
      {drive, R"({"to": "glow", "Every": 1})", "unknown field `Every`, expected " + kDriveKeys + at(22),
       "unknown field `Every`, expected " + kDriveKeys},
      {drive, R"({"to": "glow", "from": "snare"})", "unknown variant `snare`, expected " + kSources + at(30),
       "unknown variant `snare`, expected " + kSources},
      {drive, R"({"to": "glow", "count": 3.0})", "invalid type: floating point `3.0`, expected u32" + at(27),
       "invalid type: floating point `3.0`, expected u32"},
      {drive, R"({"to": "glow", "count": -1})", "invalid value: integer `-1`, expected u32" + at(26),
       "invalid value: integer `-1`, expected u32"},
      {drive, R"({"to": "glow", "count": 4294967296})", "invalid value: integer `4294967296`, expected u32" + at(34),
       "invalid value: integer `4294967296`, expected u32"},
      {drive, R"({"to": "glow", "presets": "calm"})", R"(invalid type: string "calm", expected a sequence)" + at(32),
       R"(invalid type: string "calm", expected a sequence)"},
      {drive, R"({"to": null})", "invalid type: null, expected a string" + at(11),
       "invalid type: null, expected a string"},
      core_test::one_value_too_many(drive, kFullDrive, 12),
  });
  // A drive's error inside the world's list ends the world's reading.
  EXPECT_EQ(read_as<MarchWorld>(R"({"drives": [["glow"], []]})", json::kTreeRoad),
            "invalid length 0, expected struct Drive with 12 elements");
}

// Names identify forms, parameters and drive targets, so a repeated name would be ambiguous. The
// ends of both tables are pinned as well, so that an entry put before the first or after the last
// is noticed.
TEST(MarchNames, FormsAndParametersAreDistinctNames) {
  using core::march::kForms;
  using core::march::kParams;
  EXPECT_EQ(kForms.front(), "cube");
  EXPECT_EQ(kForms.back(), "orbit");
  // A set drops repeats, so its size equals the table's only if no form name occurs twice.
  EXPECT_EQ(std::set<std::string_view>(kForms.begin(), kForms.end()).size(), kForms.size());

  std::set<std::string_view> params;
  for (const auto& p : kParams) params.insert(p.name);
  // The same size comparison as for the forms. The set is kept because the check on the drive
  // targets below searches it.
  EXPECT_EQ(params.size(), kParams.size());
  // A drive's cube targets are not parameters, so a target is never both.
  for (const std::string_view target : {"twist", "solve", "scramble", "preset"})
    EXPECT_FALSE(params.contains(target)) << target;
  EXPECT_EQ(kParams.front().name, "gap");
  EXPECT_EQ(kParams.front().base, 0.11f);
  EXPECT_EQ(kParams.back().name, "twist_gap");
  // The entry is looked up by name through a projection, since its position in the table is not
  // fixed by this test. The check against `end()` has to come before the entry is dereferenced.
  const auto steps = std::ranges::find(kParams, std::string_view("steps"), &core::march::Param::name);
  ASSERT_NE(steps, kParams.end());
  EXPECT_EQ(steps->base, 96.0f);
}

}  // namespace
