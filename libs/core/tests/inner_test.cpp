// The inner rays record on the three roads, its defaults and its writer.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/inner.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::inner::InnerRays;
using core::visuals::Band;

// Checks the inner rays record in both directions: JSON text to record by way of the roads, and
// record to value tree and back. The full array text and every_inner_field_set describe the same
// record and serve as a pair, once for reading and once for the writer's key order. The other rows
// start from a default record and change only the fields named in the text. The error texts are
// compared whole, so this key list must match the reader's names and order.
const std::string kInnerRaysKeys =
    "one of `intensity`, `colors`, `color_beats`, `band`, `band_gain`, `kick_gain`, `floor`, `samples`, `reach`, "
    "`decay`, `falloff`, `streaks`, `core`, `origin`, `dust`, `dust_count`, `dust_size`, `dust_radius`, `burst`, "
    "`burst_ramp`, `burst_flood`";

// The array form holding every field, none at its default.
const std::string kFullInnerRays =
    R"([2, [3, 4], 0.5, "high", 1, 2, 3, 64, 4, 5, 6, 7, 8, [1, 2, 3], 9, 10, 11, [0, 2], 3, 12, 13])";

// Filled by position, so the 21 values must follow the order in which the struct declares its
// fields. A field added or moved there calls for the same change here and in the array text.
InnerRays every_inner_field_set() {
  return InnerRays{2, {3, 4}, 0.5f, Band::High, 1, 2, 3, 64, 4, 5, 6, 7, 8, {1, 2, 3}, 9, 10, 11, {0, 2}, 3, 12, 13};
}

TEST(InnerRaysRecord, DefaultsAreTheTablesValues) {
  // The colour list holds one entry by default and is not empty, which matters for the empty-list
  // cases further down.
  core_test::expect_defaults(InnerRays{
      .intensity = 1.0f,
      .colors = {1},
      .color_beats = 1.0f,
      .band = Band::Bass,
      .band_gain = 0.5f,
      .kick_gain = 0.3f,
      .floor = 0.35f,
      .samples = 48,
      .reach = 0.85f,
      .decay = 0.97f,
      .falloff = 0.35f,
      .streaks = 0.4f,
      .core = 0.6f,
      .origin = {0.0f, 0.0f, 0.0f},
      .dust = 1.0f,
      .dust_count = 700,
      .dust_size = 2.0f,
      .dust_radius = {0.25f, 1.1f},
      .burst = 0.0f,
      .burst_ramp = 0.9f,
      .burst_flood = 0.6f,
  });
}

TEST(InnerRaysRecord, ReadsTheSameOnEveryRoad) {
  // A short array is accepted: `[2, [3, 4]]` fills the first two fields and leaves the other 19 at
  // their defaults.
  core_test::expect_values<InnerRays>({
      {"[2, [3, 4]]",
       [](InnerRays& r) {
         r.intensity = 2.0f;
         r.colors = {3, 4};
       }},
      {kFullInnerRays, [](InnerRays& r) { r = every_inner_field_set(); }},
      // The default list applies only to an absent key.
      {R"({"colors": []})", [](InnerRays& r) { r.colors.clear(); }},
      {R"({"band": {"high": null}, "samples": 1000, "burst": 3, "dust_radius": [0, 2]})",
       [](InnerRays& r) {
         // A keyword may also come as an object with one key and a null value, which means the
         // same as the plain name.
         r.band = Band::High;
         // 1000 is far above the default of 48 and must be kept as given, so reading sets no such
         // limit on the sample count.
         r.samples = 1000;
         r.burst = 3.0f;
         r.dust_radius = {0.0f, 2.0f};
       }},
      {R"({"band": "lowmid", "floor": 1e39})",
       [](InnerRays& r) {
         r.band = Band::Lowmid;
         // 1e39 is larger than the biggest 32-bit float, about 3.4e38, and becomes infinity
         // instead of an error.
         r.floor = std::numeric_limits<float>::infinity();
       }},
  });
}

TEST(InnerRaysRecord, RefusesWhatItCannotHold) {
  const auto rays = read_as<InnerRays>;
  // A whole value written as 48.0 is still a floating point number and is refused for an integer
  // field. Colours are read as u64, the counts as u32, and the messages name the type. The
  // repeated `reach` splits the roads: text and buffer refuse it, while the tree accepts it. For
  // two keys in `band` the text parser stops at column 22, the end of the first null, where it
  // expected the object to close.
  core_test::expect_outcomes({
      {rays, R"({"dust_cont": 5})", "unknown field `dust_cont`, expected " + kInnerRaysKeys + at(12),
       "unknown field `dust_cont`, expected " + kInnerRaysKeys},
      {rays, R"({"samples": 48.0})", "invalid type: floating point `48.0`, expected u32" + at(16),
       "invalid type: floating point `48.0`, expected u32"},
      {rays, R"({"dust_count": -5})", "invalid value: integer `-5`, expected u32" + at(17),
       "invalid value: integer `-5`, expected u32"},
      {rays, R"({"colors": [1.5]})", "invalid type: floating point `1.5`, expected u64" + at(15),
       "invalid type: floating point `1.5`, expected u64"},
      {rays, R"({"colors": [-1]})", "invalid value: integer `-1`, expected u64" + at(14),
       "invalid value: integer `-1`, expected u64"},
      {rays, R"({"origin": [0, 0]})", "invalid length 2, expected an array of length 3" + at(17),
       "invalid length 2, expected an array of length 3"},
      {rays, R"({"origin": null})", "invalid type: null, expected an array of length 3" + at(15),
       "invalid type: null, expected an array of length 3"},
      {rays, R"({"dust_radius": [1]})", "invalid length 1, expected an array of length 2" + at(19),
       "invalid length 1, expected an array of length 2"},
      {rays, R"({"band": "treble"})", "unknown variant `treble`, expected one of `sub`, `bass`, `lowmid`, `mid`, "
                                      "`high`" + at(17),
       "unknown variant `treble`, expected one of `sub`, `bass`, `lowmid`, `mid`, `high`"},
      {rays, R"({"band": {"high": 1}})", "invalid type: integer `1`, expected unit" + at(19),
       "invalid type: integer `1`, expected unit"},
      {rays, R"({"band": {"high": null, "mid": null}})", "expected value" + at(22),
       "invalid value: map, expected map with a single key"},
      {rays, R"({"reach": 1, "reach": 2})", "duplicate field `reach`" + at(20), "ok", "duplicate field `reach`"},
      {rays, "true", "invalid type: boolean `true`, expected struct InnerRays" + at(4),
       "invalid type: boolean `true`, expected struct InnerRays"},
      core_test::one_value_too_many(rays, kFullInnerRays, 21),
  });
}

TEST(InnerRaysWriter, WritesEveryKeyInOrderAndReadsBackEqual) {
  const json::Value written = json::to_value(every_inner_field_set());
  // The whole key list is compared, so a missing, extra or moved key fails. Unlike the gear
  // writer, no key is left out for being empty.
  EXPECT_EQ(core_test::keys_of(written),
            (std::vector<std::string>{"intensity", "colors", "color_beats", "band", "band_gain", "kick_gain", "floor",
                                      "samples", "reach", "decay", "falloff", "streaks", "core", "origin", "dust",
                                      "dust_count", "dust_size", "dust_radius", "burst", "burst_ramp",
                                      "burst_flood"}));
  // The keyword is written as a plain name, though the reader also takes the object form.
  EXPECT_EQ(json::to_text(*written.if_object()->find("band")), R"("high")");
  EXPECT_EQ(json::to_text(*written.if_object()->find("colors")), "[3,4]");
  EXPECT_EQ(json::to_text(*written.if_object()->find("samples")), "64");
  core_test::expect_reads_back(every_inner_field_set());
  core_test::expect_reads_back(InnerRays{});
  // An empty colour list has to be written out as such. If the writer dropped the key, reading
  // would put the default {1} in its place and the records would differ.
  InnerRays empty;
  empty.colors.clear();
  core_test::expect_reads_back(empty);
}

}  // namespace
