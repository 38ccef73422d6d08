// The eye look and eye swarm records on the three roads, and their writers.
#include "core/eyes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::eyes::EyeFit;
using core::eyes::EyesLook;
using core::eyes::EyeSwarm;

// These lists are compared word for word with the reader's message for an unknown key, so a field
// that is added, renamed or moved in a record has to be changed here as well.
const std::string kFitKeys =
    "one of `iris`, `iris_radius`, `inner`, `outer`, "
    "`lids`, `color`, `uv`, `uv_x`, `uv_y`";
const std::string kLookKeys =
    "one of `enabled`, `left`, `right`, `radius`, `proud`, `cornea`, `pupil`, "
    "`depth`, `limbus`, `sclera`, "
    "`veins`, `wet`, `wet_roughness`, `env`, `ao`, `socket`, `lid_band`, "
    "`target`, `saccade_ms`, `lead_ms`, "
    "`micro`, `micro_rate`, `drift`, `camera_lock`, `camera_lock_s`, "
    "`lock_blink`, `glance`, `glance_rate`, "
    "`blink`, `blink_rate`, `blink_speed`, `double_blink`, `lid_follow`, "
    "`seed`";
const std::string kSwarmKeys =
    "one of `enabled`, `pairs`, `area`, `offset`, `size`, `hover`, "
    "`hover_rate`, `tilt`, `dwell`, `range`, "
    "`saccade_ms`, `look_chance`, `look_beats`, `build_beats`, "
    "`stagger_beats`, `slices`, `slide`, `edge_color`, "
    "`edge`, `crop`, `tris`, `world_dim`, `schedule`, `seed`";

// The six required keys of a fit.
const std::string kFit = R"({"iris": [1, 2, 3], "iris_radius": 4, "inner": [5, 6], "outer": [7, 8], "lids": [9, 10], )"
                         R"("color": [11, 12, 13]})";
// The numbers count up through the fields in declaration order, so two fields swapped by the
// reader would show as different values. The last three pairs fill the optional fields that `kFit`
// leaves out.
const std::string kFullFit =
    "[[1, 2, 3], 4, [5, 6], [7, 8], [9, 10], [11, 12, "
    "13], [14, 15], [16, 17], [18, 19]]";
// The left fit is an object and the right one an array, so one text covers both forms nested in an
// array. It has 34 values, and its numbers match those in full_look().
const std::string kFullLook = "[false, " + kFit + ", " + kFullFit +
                              ", 1, 2, 3, 4, 5, 6, [7, 8, 9], 10, 11, 12, 13, 14, false, 15, 16, 17, 18, "
                              "19, 20, "
                              "21, 22, [23, 24], 25, 26, 27, false, 28, 29, 30, 31, 32]";
// Holds 24 values. The schedule is the one nested object and sets a single key, which leaves its
// other keys at their defaults.
const std::string kFullSwarm =
    R"([false, 1, [2, 3, 4], [5, 6, 7], [8, 9], 10, 11, 12, [13, 14], 15, 16, 17, [18, 19], 20, 21, 22, 23, 24, )"
    R"(25, [26, 27, 28], 29, 30, {"kick": 31}, 32])";

// `kFit` built field by field.
EyeFit required_fit() {
  EyeFit f;
  f.iris = {1, 2, 3};
  f.iris_radius = 4;
  f.inner = {5, 6};
  f.outer = {7, 8};
  f.lids = {9, 10};
  f.color = {11, 12, 13};
  // These last three are what a fit gets when its optional keys are missing: no uv, and zero pairs
  // for uv_x and uv_y.
  f.uv = std::nullopt;
  f.uv_x = {0, 0};
  f.uv_y = {0, 0};
  return f;
}

// Starts from the required fields and adds the optional ones, so it must stay in step with
// `kFullFit`.
EyeFit full_fit() {
  EyeFit f = required_fit();
  f.uv = {14, 15};
  f.uv_x = {16, 17};
  f.uv_y = {18, 19};
  return f;
}

EyesLook full_look() {
  EyesLook l;
  l.enabled = false;
  l.left = required_fit();
  l.right = full_fit();
  // The counter gives 1 to 6 to the fields in the order listed. That order has to follow the array
  // form, because the values in `kFullLook` are matched by position.
  float n = 1;
  for (float *field : {&l.radius, &l.proud, &l.cornea, &l.pupil, &l.depth, &l.limbus}) *field = n++;
  l.sclera = {7, 8, 9};
  // The count goes on at 10 because the three sclera numbers take 7, 8 and 9.
  n = 10;
  for (float *field : {&l.veins, &l.wet, &l.wet_roughness, &l.env, &l.ao}) *field = n++;
  l.socket = false;
  // The socket flag uses up a place in the array but no number, so the count goes on from 14 to 15
  // and reaches 22 at camera_lock.
  n = 15;
  for (float *field :
       {&l.lid_band, &l.target, &l.saccade_ms, &l.lead_ms, &l.micro, &l.micro_rate, &l.drift, &l.camera_lock})
    *field = n++;
  l.camera_lock_s = {23, 24};
  l.lock_blink = 25;
  l.glance = 26;
  l.glance_rate = 27;
  l.blink = false;
  l.blink_rate = 28;
  l.blink_speed = 29;
  l.double_blink = 30;
  l.lid_follow = 31;
  l.seed = 32;
  return l;
}

EyeSwarm full_swarm() {
  EyeSwarm s;
  s.enabled = false;
  s.pairs = 1;
  s.area = {2, 3, 4};
  s.offset = {5, 6, 7};
  s.size = {8, 9};
  s.hover = 10;
  s.hover_rate = 11;
  s.tilt = 12;
  s.dwell = {13, 14};
  s.range = 15;
  s.saccade_ms = 16;
  s.look_chance = 17;
  s.look_beats = {18, 19};
  s.build_beats = 20;
  s.stagger_beats = 21;
  s.slices = 22;
  s.slide = 23;
  s.edge_color = 24;
  s.edge = 25;
  s.crop = {26, 27, 28};
  s.tris = 29;
  s.world_dim = 30;
  // emplace makes the optional schedule present with default keys before one of them is set;
  // writing through an empty optional would be undefined.
  s.schedule.emplace().kick = 31.0f;
  s.seed = 32;
  return s;
}

// An EyesLook needs just its two fits and an EyeFit its six required keys. Each of the 34 fields
// is set by hand here, so a default changed in the struct alone makes the test fail.
TEST(EyeRecords, MinimalObjectsTakeTheTablesDefaults) {
  EyesLook want;
  want.enabled = true;
  want.left = required_fit();
  want.right = required_fit();
  want.radius = 0.031f;
  want.proud = 0.0005f;
  want.cornea = 1;
  want.pupil = 0.34f;
  want.depth = 1;
  want.limbus = 0.6f;
  want.sclera = std::nullopt;
  want.veins = 0.3f;
  want.wet = 1;
  want.wet_roughness = 0.04f;
  want.env = 1;
  want.ao = 0.8f;
  want.socket = true;
  want.lid_band = 0.014f;
  want.target = 6;
  want.saccade_ms = 45;
  want.lead_ms = 50;
  want.micro = 0.3f;
  want.micro_rate = 2;
  want.drift = 0.15f;
  want.camera_lock = 0.25f;
  want.camera_lock_s = {1.5f, 5.0f};
  want.lock_blink = 0.6f;
  want.glance = 12;
  want.glance_rate = 12;
  want.blink = true;
  want.blink_rate = 12;
  want.blink_speed = 1;
  want.double_blink = 0.15f;
  want.lid_follow = 0.6f;
  want.seed = 0;
  // The array form reaches `left` by position, so `enabled` has to be written out before it. The
  // shortest array therefore says false, and this copy expects that.
  EyesLook off = want;
  off.enabled = false;
  for (const json::Road &road : core_test::kRoads) {
    EXPECT_EQ(json::read<EyeFit>(kFit, road), required_fit()) << core_test::road_name(road);
    // An array may stop early as long as the values left out are optional: six values are enough
    // for a fit.
    EXPECT_EQ(json::read<EyeFit>("[[1, 2, 3], 4, [5, 6], [7, 8], [9, 10], [11, 12, 13]]", road), required_fit());
    EXPECT_EQ(json::read<EyesLook>(R"({"left": )" + kFit + R"(, "right": )" + kFit + "}", road), want);
    EXPECT_EQ(json::read<EyesLook>("[false, " + kFit + ", " + kFit + "]", road), off);
  }
}

// A swarm has no required keys, so its defaults can be checked as a whole record.
TEST(EyeRecords, SwarmDefaults) {
  EyeSwarm want;
  want.enabled = true;
  want.pairs = 36;
  want.area = {0.85f, 0.75f, 0.25f};
  want.offset = {0, 0, 0};
  want.size = {0.3f, 0.5f};
  want.hover = 0.08f;
  want.hover_rate = 2.5f;
  want.tilt = 12;
  want.dwell = {0.5f, 2.2f};
  want.range = 30;
  want.saccade_ms = 60;
  want.look_chance = 0.6f;
  want.look_beats = {4, 8};
  want.build_beats = 0.5f;
  want.stagger_beats = 4;
  want.slices = 7;
  want.slide = 0.6f;
  want.edge_color = 5;
  want.edge = 0.8f;
  want.crop = {1.9f, 2.1f, 0.3f};
  want.tris = 4000;
  want.world_dim = 0.6f;
  want.schedule = std::nullopt;
  want.seed = 0;
  core_test::expect_defaults(want);
}

TEST(EyeRecords, ReadTheSameOnEveryRoad) {
  // Cutting the closing brace off `kFit` lets one more key be added. A null uv reads the same as a
  // missing one.
  core_test::expect_values<EyeFit>({
      {kFullFit, [](EyeFit &f) { f = full_fit(); }},
      {kFit.substr(0, kFit.size() - 1) + R"(, "uv": null})", [](EyeFit &f) { f = required_fit(); }},
  });
  core_test::expect_values<EyesLook>({
      {kFullLook, [](EyesLook &l) { l = full_look(); }},
      // Out-of-range values are stored as written.
      {R"({"left": )" + kFit + R"(, "right": )" + kFit +
           R"(, "cornea": 7, "pupil": -1, "blink_rate": 1000, "radius": 1, "seed": 18446744073709551615})",
       [](EyesLook &l) {
         l.left = l.right = required_fit();
         l.cornea = 7;
         l.pupil = -1;
         l.blink_rate = 1000;
         l.radius = 1;
         // The seed is the largest 64-bit unsigned value, which a reader that went through a
         // double would round.
         l.seed = std::numeric_limits<std::uint64_t>::max();
       }},
      {R"({"left": )" + kFit + R"(, "right": )" + kFit + R"(, "radius": 1e39, "sclera": null})",
       [](EyesLook &l) {
         l.left = l.right = required_fit();
         // 1e39 is above the largest float, about 3.4e38, so it becomes infinity and is not
         // refused. A null sclera reads as absent.
         l.radius = std::numeric_limits<float>::infinity();
       }},
  });
  core_test::expect_values<EyeSwarm>({
      {kFullSwarm, [](EyeSwarm &s) { s = full_swarm(); }},
      {"[false, 12]",
       [](EyeSwarm &s) {
         // The array stops after two values, and the remaining fields keep their defaults.
         s.enabled = false;
         s.pairs = 12;
       }},
      {R"({"schedule": null})", [](EyeSwarm &) {}},
      {R"({"tilt": 12, "seed": 18446744073709551615, "schedule": {}})",
       [](EyeSwarm &s) {
         // Tilt is missing from this expectation because 12 is also its default.
         s.seed = std::numeric_limits<std::uint64_t>::max();
         // An empty object makes a schedule that is present with default keys, while the null in
         // the row above leaves it absent. The two must not be mixed up.
         s.schedule = core::fx_channels::ChannelKeys{};
       }},
  });
}

// Each row pairs a bad text with the exact message. The text road adds the position where reading
// stopped; the other roads give the message without it.
TEST(EyeRecords, RefuseWhatTheyCannotHold) {
  const auto fit = read_as<EyeFit>;
  const auto look = read_as<EyesLook>;
  const auto swarm = read_as<EyeSwarm>;
  // The closing brace is left off so that a row can add its own keys after two valid fits.
  const std::string fits = R"({"left": )" + kFit + R"(, "right": )" + kFit;
  // Error columns count from the start of the text. The added `, "saccade"` is 11 characters long,
  // so the unknown key is reported at after_fits + 11, just past its closing quote.
  const int after_fits = static_cast<int>(fits.size());
  // A missing required value in an array is reported with its index as the length. A fit of five
  // values lacks `color` at index 5. An empty look says length 1, not 0, because `enabled` at
  // index 0 has a default and `left` is the first value it cannot do without.
  core_test::expect_outcomes({
      {look, fits + R"(, "saccade": 1})", "unknown field `saccade`, expected " + kLookKeys + at(after_fits + 11),
       "unknown field `saccade`, expected " + kLookKeys},
      {fit, R"({"pupil": 1})", "unknown field `pupil`, expected " + kFitKeys + at(8),
       "unknown field `pupil`, expected " + kFitKeys},
      {swarm, R"({"pair": 1})", "unknown field `pair`, expected " + kSwarmKeys + at(7),
       "unknown field `pair`, expected " + kSwarmKeys},
      core_test::one_value_too_many(fit, kFullFit, 9),
      core_test::one_value_too_many(look, kFullLook, 34),
      core_test::one_value_too_many(swarm, kFullSwarm, 24),
      // Required keys: the first one missing in declaration order.
      {fit, R"({"iris_radius": 4, "inner": [5, 6], "outer": [7, 8], "lids": [9, 10]})", "missing field `iris`" + at(69),
       "missing field `iris`"},
      {fit, R"({"iris": [1, 2, 3], "iris_radius": 4, "inner": [5, 6], "outer": [7, 8], "lids": [9, 10]})",
       "missing field `color`" + at(88), "missing field `color`"},
      {fit, "[[1, 2, 3], 4, [5, 6], [7, 8], [9, 10]]",
       "invalid length 5, expected struct EyeFit with 9 elements" + at(39),
       "invalid length 5, expected struct EyeFit with 9 elements"},
      {look, "{}", "missing field `left`" + at(2), "missing field `left`"},
      {look, R"({"left": )" + kFit + "}", "missing field `right`" + at(static_cast<int>(kFit.size()) + 10),
       "missing field `right`"},
      {look, "[]", "invalid length 1, expected struct EyesLook with 34 elements" + at(2),
       "invalid length 1, expected struct EyesLook with 34 elements"},
      {look, "[true, " + kFit + "]",
       "invalid length 2, expected struct EyesLook with 34 elements" + at(static_cast<int>(kFit.size()) + 8),
       "invalid length 2, expected struct EyesLook with 34 elements"},
      {look, R"("eyes")", "invalid type: string \"eyes\", expected struct EyesLook" + at(6),
       "invalid type: string \"eyes\", expected struct EyesLook"},
      {swarm, R"("swarm")", "invalid type: string \"swarm\", expected struct EyeSwarm" + at(7),
       "invalid type: string \"swarm\", expected struct EyeSwarm"},
      // Values.
      // A fixed-size array that runs long fails where its closing bracket should be.
      {look, fits + R"(, "sclera": [1, 2, 3, 4]})", "trailing characters" + at(after_fits + 23),
       "invalid length 4, expected fewer elements in array", "invalid length 4, expected 3 elements in sequence"},
      {fit, R"({"iris": [1, 2]})", "invalid length 2, expected an array of length 3" + at(15),
       "invalid length 2, expected an array of length 3"},
      {look, fits + R"(, "radius": null})", "invalid type: null, expected f32" + at(after_fits + 16),
       "invalid type: null, expected f32"},
      {look, fits + R"(, "seed": 1.5})", "invalid type: floating point `1.5`, expected u64" + at(after_fits + 13),
       "invalid type: floating point `1.5`, expected u64"},
      {look, fits + R"(, "seed": -1})", "invalid value: integer `-1`, expected u64" + at(after_fits + 12),
       "invalid value: integer `-1`, expected u64"},
      {swarm, R"({"pairs": 36.0})", "invalid type: floating point `36.0`, expected u32" + at(14),
       "invalid type: floating point `36.0`, expected u32"},
      {swarm, R"({"pairs": -1})", "invalid value: integer `-1`, expected u32" + at(12),
       "invalid value: integer `-1`, expected u32"},
      {swarm, R"({"area": [1, 2]})", "invalid length 2, expected an array of length 3" + at(15),
       "invalid length 2, expected an array of length 3"},
      {swarm, R"({"schedule": {"kick": "x"}})", "invalid type: string \"x\", expected f32" + at(25),
       "invalid type: string \"x\", expected f32"},
  });
}

// Text is read key by key, so a second `blink` is noticed even though both values are valid.
TEST(EyeRecords, AKeyGivenTwiceInTextIsRefused) {
  const std::string look = R"({"left": )" + kFit + R"(, "right": )" + kFit + R"(, "blink": true, "blink": false})";
  // The message itself is 23 characters long; the cut drops the position, which would depend on
  // the length of both fits.
  EXPECT_EQ(read_as<EyesLook>(look, json::kTextRoad).substr(0, 23), "duplicate field `blink`");
  // Here the position is checked: the second `"pairs"` ends at column 20.
  EXPECT_EQ(read_as<EyeSwarm>(R"({"pairs": 1, "pairs": 2})", json::kTextRoad), "duplicate field `pairs`" + at(20));
}

TEST(EyeWriters, LeaveOutAbsentValuesAndReadBackEqual) {
  EyesLook plain;
  plain.left = plain.right = required_fit();
  const json::Value look = core::eyes::write_eyes_look(plain);
  // The lines below go through this pointer, so the test stops here if the writer did not return
  // an object.
  ASSERT_NE(look.if_object(), nullptr);
  // 34 fields less the absent sclera make 33 keys. In the same way each fit writes 8 of its 9 keys
  // without uv.
  EXPECT_EQ(look.if_object()->size(), 33u);
  EXPECT_EQ(look.if_object()->find("sclera"), nullptr);
  EXPECT_EQ(look.if_object()->find("left")->if_object()->size(), 8u);
  EXPECT_EQ(look.if_object()->find("right")->if_object()->size(), 8u);
  // A default swarm has no schedule and writes 23 keys; the full one writes 24.
  EXPECT_EQ(core::eyes::write_eye_swarm(EyeSwarm{}).if_object()->size(), 23u);
  EXPECT_EQ(core::eyes::write_eye_swarm(full_swarm()).if_object()->size(), 24u);
  // find gives a pointer and [0] follows it. The schedule writes just the key that was set, and a
  // whole float keeps its decimal part as 31.0.
  EXPECT_EQ(json::to_text(core::eyes::write_eye_swarm(full_swarm()).if_object()->find("schedule")[0]),
            R"({"kick":31.0})");
  // The counts above show what is left out; these calls show that nothing is lost by it, both for
  // records with absent values and for full ones.
  core_test::expect_reads_back(plain);
  core_test::expect_reads_back(full_look());
  core_test::expect_reads_back(EyeSwarm{});
  core_test::expect_reads_back(full_swarm());
  core_test::expect_reads_back(full_fit());
}

// JSON has no infinity and no NaN, so both are written as null. A plain float field refuses null,
// which makes this the one case here where a written record cannot be read again.
TEST(EyeWriters, ANonFiniteNumberIsWrittenAsNullAndDoesNotReadBack) {
  EyesLook look;
  look.left = look.right = required_fit();
  look.radius = std::numeric_limits<float>::infinity();
  look.pupil = std::numeric_limits<float>::quiet_NaN();
  const json::Value written = core::eyes::write_eyes_look(look);
  EXPECT_TRUE(written.if_object()->find("radius")->is_null());
  EXPECT_TRUE(written.if_object()->find("pupil")->is_null());
  // A value tree holds no text positions, so the message comes without a line and column.
  EXPECT_EQ(json::read<EyesLook>(written).error().message, "invalid type: null, expected f32");
}

}  // namespace
