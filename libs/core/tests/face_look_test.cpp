// The face look on the scene road (text and buffered content) and the value
// road: its defaults, array form, value readers and errors.
#include "core/face_look.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "face_look_forms.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::scene::FaceLook;
using core::scene::NodDir;
using core::visuals::Band;

// The tail of the unknown-field message, with the 106 keys in the record's own order, which is
// also the order of the array form. A key added, renamed or moved in the record has to change here
// too, as the tests compare whole messages. The member `rest` is not in the list because it is not
// a key.
const std::string kFaceLookKeys =
    "one of `color`, `accent`, `grid`, `cells`, `skin`, `center`, `sway`, `wire`, `wire_width`, `wire_dots`, "
    "`wire_glow`, `wire_color`, `wire_depth`, `wire_lift`, `neck`, `neck_band`, `neck_side`, `neck_tilt`, "
    "`head_yaw`, `head_pitch`, `look`, `look_rate`, `nod`, `moves`, `move_amount`, `move_push`, `move_accent`, "
    "`move_attack`, `move_decay`, `wire_segments`, `wire_snap`, `pulse`, `pulse_speed`, `pulse_width`, `regions`, "
    "`region_beats`, `accent_region`, `accent_beats`, `inner_light`, `inner_radius`, `rays`, `ray_length`, "
    "`ray_share`, `ray_band`, `dissolve`, `dissolve_bars`, `grow_bars`, `glitch`, `halo`, `eye_rings`, `sparks`, "
    "`lasers`, `laser_length`, `laser_width`, `laser_hold`, `laser_colors`, `laser_auto`, `laser_on_bars`, "
    "`laser_off_bars`, `laser_rate`, `laser_single`, `laser_seed`, `laser_lead`, `cracks`, `crack_size`, "
    "`crack_branches`, `crack_glow`, `crack_heal_bars`, `bursts`, `burst_band`, `burst_life`, `burst_speed`, "
    "`burst_count`, `nod_amount`, `nod_downbeat`, `nod_jitter`, `nod_on_kicks`, `nod_max_rate`, `nod_down_s`, "
    "`nod_return_s`, `nod_roll`, `nod_rest`, `nod_dir`, `gaze_range`, `gaze_pitch`, `gaze_drift`, `pose_jitter`, "
    "`time_jitter`, `gaze_targets`, `gaze_dwell`, `gaze_dwell_beats`, `gaze_turn`, `idle_amount`, `idle_rate`, "
    "`yaw_limit`, `fx`, `grid_visible`, `deform`, `fx_director`, `holes`, `eyes`, `swarm`, `gear`, `elements`, "
    "`inner_rays`, `quiet`";

// The reader that stands first in the outcome rows below, so that a row differs from its
// neighbours only in its text and the expected messages.
const auto face = read_as<FaceLook>;

// Reads `text` on the three roads, each of which must succeed.
std::vector<FaceLook> read_everywhere(std::string_view text) {
  // Holds three looks when all roads succeed, in the order text, buffered, value. A road that
  // fails adds a test failure and no look, so a caller's loop then compares fewer looks, and the
  // caller can check the size to be sure of three.
  std::vector<FaceLook> looks;
  // Takes the result by value so that the look can be moved out of it. The message is picked by a
  // condition because `error()` may only be called on a result that holds no look.
  auto keep = [&](std::expected<FaceLook, json::Error> r, const char* road) {
    EXPECT_TRUE(r) << text << " on the " << road << " road: " << (r ? "" : r.error().message);
    if (r) looks.push_back(*std::move(r));
  };
  // This road takes the raw text, so its errors can give a column; the two below start from a
  // parsed tree.
  keep(core::scene::read_face_look(text), "scene text");
  // The parse result is dereferenced unchecked here and on the next line, so `text` must be
  // well-formed JSON. The buffered tree keeps repeated keys and the order of the text, while the
  // sorted tree keeps the last of a repeated key and goes by byte order.
  keep(core::scene::read_buffered_face_look(*json::parse(text, json::kBufferedTree)), "buffered");
  keep(core::scene::face_look_from_value(*json::parse(text, json::kSortedTree)), "value");
  return looks;
}

// Reads an empty object as `T`, which works only for a record whose keys may all be left out.
// `name` does nothing but label the failure.
template <typename T>
T read_default(std::string_view name) {
  // A failed read is recorded but does not stop the test; the value-initialised `T` lets the
  // caller finish building its look.
  const auto r = json::read<T>("{}");
  EXPECT_TRUE(r) << name;
  return r ? *r : T{};
}

// The table's defaults, field by field; the nested records are what "{}" reads as.
FaceLook face_look_table_defaults() {
  // Designated initializers must follow the declaration order of the members. A member left out
  // would silently take its own default, and comparing with `FaceLook{}` would then prove nothing
  // about it, so a new field needs a line here with its value spelled out.
  return FaceLook{
      .color = 1,
      .accent = 2,
      .grid = 6.0f,
      .cells = 22.0f,
      .skin = 1.0f,
      .center = 0.0f,
      .sway = 0.0f,
      .wire = std::nullopt,
      .wire_width = 1.5f,
      .wire_dots = 3.0f,
      .wire_glow = 1.0f,
      .wire_color = std::nullopt,
      .wire_depth = true,
      .wire_lift = 0.0015f,
      .neck = std::nullopt,
      .neck_band = {-0.07f, 0.05f},
      .neck_side = {0.13f, 0.22f},
      .neck_tilt = 0.25f,
      .head_yaw = 0.0f,
      .head_pitch = 0.0f,
      .look = 0.0f,
      .look_rate = 12.0f,
      .nod = 0.0f,
      .moves = "",
      .move_amount = 6.0f,
      .move_push = 0.012f,
      .move_accent = 1.5f,
      .move_attack = 0.15f,
      .move_decay = 0.35f,
      .wire_segments = 1,
      .wire_snap = 0.0f,
      .pulse = 0.0f,
      .pulse_speed = 0.25f,
      .pulse_width = 0.012f,
      .regions = 0.0f,
      .region_beats = 1.0f,
      .accent_region = 0.0f,
      .accent_beats = 4.0f,
      .inner_light = 0.0f,
      .inner_radius = 10.0f,
      .rays = 0.0f,
      .ray_length = 0.25f,
      .ray_share = 0.04f,
      .ray_band = Band::Bass,
      .dissolve = 0.0f,
      .dissolve_bars = 2.0f,
      .grow_bars = 0.0f,
      .glitch = 0.0f,
      .halo = 0.0f,
      .eye_rings = 0.0f,
      .sparks = 0.0f,
      .lasers = 0.0f,
      .laser_length = 8.0f,
      .laser_width = 28.0f,
      .laser_hold = 0.45f,
      .laser_colors = {2, 5, 4},
      .laser_auto = true,
      .laser_on_bars = {4, 8},
      .laser_off_bars = {4, 8},
      .laser_rate = 0.3f,
      .laser_single = 0.25f,
      .laser_seed = 0,
      .laser_lead = {0.1f, 0.25f},
      .cracks = 1.0f,
      .crack_size = 0.22f,
      .crack_branches = 5,
      .crack_glow = 2.7f,
      .crack_heal_bars = 1.0f,
      .bursts = 0.0f,
      .burst_band = Band::Bass,
      .burst_life = 1.2f,
      .burst_speed = 0.9f,
      .burst_count = 1600,
      .nod_amount = 0.0f,
      .nod_downbeat = 1.4f,
      .nod_jitter = 0.15f,
      .nod_on_kicks = false,
      .nod_max_rate = 2.2f,
      .nod_down_s = 0.2f,
      .nod_return_s = 0.38f,
      .nod_roll = 0.5f,
      .nod_rest = 0.0f,
      .nod_dir = NodDir::Down,
      .gaze_range = std::nullopt,
      .gaze_pitch = 0.0f,
      .gaze_drift = 0.0f,
      .pose_jitter = 0.0f,
      .time_jitter = 0.0f,
      .gaze_targets = {},
      .gaze_dwell = {1.5f, 4.0f},
      .gaze_dwell_beats = std::nullopt,
      .gaze_turn = {0.45f, 0.8f},
      .idle_amount = 0.0f,
      .idle_rate = 0.25f,
      .yaw_limit = 35.0f,
      .fx = {0.0f, 0.0f, 0.0f, 0.0f},
      .grid_visible = 1.0f,
      .deform = read_default<core::face_fx::Deform>("deform"),
      .fx_director = read_default<core::face_fx::FxDirector>("fx_director"),
      .holes = read_default<core::face_fx::Holes>("holes"),
      .eyes = std::nullopt,
      .swarm = std::nullopt,
      .gear = {},
      .elements = {},
      .inner_rays = std::nullopt,
      .quiet = std::nullopt,
      .rest = {},
  };
}

// Both empty forms are valid because no key of the look is required: an array that ends early
// leaves the remaining fields at their defaults, just as missing keys do.
TEST(FaceLookDefaults, AnEmptyObjectOrArrayGivesTheTablesLookOnEveryRoad) {
  const FaceLook want = face_look_table_defaults();
  // Checks the defaults built into the type by themselves; the loop below then checks the readers,
  // two texts on three roads, against the same table.
  EXPECT_EQ(FaceLook{}, want);
  for (const char* text : {"{}", "[]"})
    for (const FaceLook& look : read_everywhere(text)) EXPECT_EQ(look, want) << text;
}

// Key names are matched whole and by case, so `Color` is as unknown as `laser`.
TEST(FaceLookRecord, NamesEveryKeyForAnUnknownOneAndRefusesARepeatFromText) {
  // In a row of five the messages stand in the order text, value tree, buffered content, which is
  // not the order of `read_everywhere`. The column is that of the last character consumed: in
  // `{"Color": 1}` the key's closing quote is character 8, and in the repeated `nod` the second
  // key ends at 16.
  core_test::expect_outcomes({
      {face, R"({"Color": 1})", "unknown field `Color`, expected " + kFaceLookKeys + at(8),
       "unknown field `Color`, expected " + kFaceLookKeys},
      // Prefixes and extensions of real keys are unknown too.
      {face, R"({"laser": 1})", "unknown field `laser`, expected " + kFaceLookKeys + at(8),
       "unknown field `laser`, expected " + kFaceLookKeys},
      {face, R"({"nods": 1})", "unknown field `nods`, expected " + kFaceLookKeys + at(7),
       "unknown field `nods`, expected " + kFaceLookKeys},
      // A value tree holds one value per key: the last one.
      {face, R"({"nod": 1, "nod": 2})", "duplicate field `nod`" + at(16), "ok", "duplicate field `nod`"},
  });
}

// Positions in the array stand for keys in declaration order, so 3 goes to `color` and 4 to
// `accent`, and the rest keep their defaults.
TEST(FaceLookRecord, TakesItsFieldsInOrderFromAnArray) {
  FaceLook want;
  want.color = 3;
  want.accent = 4;
  for (const FaceLook& look : read_everywhere("[3, 4]")) EXPECT_EQ(look, want);
  // Builds on the look above: the third position is `grid`, which moves from its default 6 to 5.
  want.grid = 5.0f;
  for (const FaceLook& look : read_everywhere("[3, 4, 5]")) EXPECT_EQ(look, want);
}

// Fixed-size arrays need their exact length; unlike the look's own array form, a short one is not
// filled up with defaults.
TEST(FaceLookRecord, RefusesArraysLongerThanTheirFields) {
  // For `[1]` the text reader fails at the closing bracket, column 17, where the second number was
  // due. For `[1, 2, 3]` it has its two numbers and stops at the surplus 3, column 22, without
  // counting on, whereas both trees know the full length and report 3.
  core_test::expect_outcomes({
      {face, R"({"neck_band": [1]})", "invalid length 1, expected an array of length 2" + at(17),
       "invalid length 1, expected an array of length 2"},
      {face, R"({"neck_band": [1, 2, 3]})", "trailing characters" + at(22),
       "invalid length 3, expected fewer elements in array", "invalid length 3, expected 2 elements in sequence"},
      {face, R"({"neck": [1, 2]})", "invalid length 2, expected an array of length 3" + at(15),
       "invalid length 2, expected an array of length 3"},
      {face, R"({"fx": 0})", "invalid type: integer `0`, expected an array of length 4" + at(8),
       "invalid type: integer `0`, expected an array of length 4"},
  });
}

TEST(FaceLookRecord, AnArrayOfMoreThanItsFieldsFailsByTheRoadsRule) {
  const std::string full = core_test::full_face_array();
  // The full array must read on all three roads first; only then does the failure below come from
  // the added value and not from one of the 106 before it.
  EXPECT_EQ(read_everywhere(full).size(), 3u);
  // The number has to equal the count of keys in the record, so it changes whenever a field is
  // added or removed.
  core_test::expect_outcomes({core_test::one_value_too_many(face, full, 106)});
}

TEST(FaceLookRecord, ReadsEachValueByItsType) {
  // Each function makes the changes that its text should cause to a default look. A key whose
  // given value equals the default, such as the empty `gaze_targets`, therefore needs no line.
  core_test::expect_values<FaceLook>({
      {R"({"grid": 6, "cells": 2.5, "burst_count": 4294967295, "laser_seed": 18446744073709551615})",
       [](FaceLook& f) {
         // A whole number is accepted for a float field; the reverse, a decimal for an integer
         // field, is refused in the next test.
         f.grid = 6.0f;
         f.cells = 2.5f;
         // The largest 32-bit value, 2^32 - 1; the line below takes the largest 64-bit one, 2^64 -
         // 1, which a reader going through a double would round.
         f.burst_count = 4294967295u;
         f.laser_seed = 18446744073709551615u;
       }},
      // Null is absent for every optional field.
      {R"({"wire": null, "neck": null, "eyes": null, "quiet": null, "gear": null, "elements": null})",
       [](FaceLook&) {}},
      {R"({"wire": "", "wire_color": 0, "neck": [1, 2, 3], "gaze_targets": []})",
       [](FaceLook& f) {
         // An empty string is a present wire, not an absent one, and in the same way 0 below is a
         // present colour index.
         f.wire = "";
         f.wire_color = 0;
         f.neck = std::array<float, 3>{1, 2, 3};
       }},
      {R"({"nod_dir": "up", "ray_band": {"high": null}, "burst_band": "sub"})",
       [](FaceLook& f) {
         // A keyword may be written as a plain string or as an object whose single key is the
         // keyword with null as its value; this row mixes both forms.
         f.nod_dir = NodDir::Up;
         f.ray_band = Band::High;
         f.burst_band = Band::Sub;
       }},
      {R"({"nod_dir": {"up": null}})", [](FaceLook& f) { f.nod_dir = NodDir::Up; }},
      // A given nested record takes its own defaults for the keys it leaves out.
      {R"({"deform": {}, "gear": {"manifest": "g"}, "elements": {"manifests": []}, "quiet": {"enabled": true}})",
       [](FaceLook& f) {
         // `deform` has no line here because `{}` gives it the defaults it already has. The gear
         // gets its manifest from the text, and its other members must equal those of a fresh
         // `Gear`.
         core::gear::Gear gear;
         gear.manifest = "g";
         f.gear = core::Boxed(gear);
         f.elements = core::Boxed(core::elements::Elements{});  // "manifests" required
         // The optional has to be filled before `enabled` can be set through it.
         f.quiet = core::face_quiet::FaceQuiet{};
         f.quiet->enabled = true;
       }},
  });
}

// An integer outside the range of its field is an invalid value, while a number of another kind is
// an invalid type: `-1` against `1.5` for `color`. Even `2.0` is refused for an integer field,
// although it is whole, and 4294967296 is one more than 32 bits can hold.
TEST(FaceLookRecord, RefusesValuesOfTheWrongType) {
  // A scalar is consumed before it is refused, so `-1` reports column 12, its last digit. An
  // object is refused before its brace is consumed, so `gaze_targets` reports 17, the space in
  // front. Null fails for `moves` and `deform` because neither is optional, and an empty `gear`
  // fails at its closing brace, as `manifest` has no default.
  core_test::expect_outcomes({
      {face, R"({"color": -1})", "invalid value: integer `-1`, expected usize" + at(12),
       "invalid value: integer `-1`, expected usize"},
      {face, R"({"color": 1.5})", "invalid type: floating point `1.5`, expected usize" + at(13),
       "invalid type: floating point `1.5`, expected usize"},
      {face, R"({"laser_colors": [1, -2, 3]})", "invalid value: integer `-2`, expected usize" + at(23),
       "invalid value: integer `-2`, expected usize"},
      {face, R"({"laser_seed": 1.5})", "invalid type: floating point `1.5`, expected u64" + at(18),
       "invalid type: floating point `1.5`, expected u64"},
      {face, R"({"wire_segments": 4294967296})", "invalid value: integer `4294967296`, expected u32" + at(28),
       "invalid value: integer `4294967296`, expected u32"},
      {face, R"({"wire_segments": 2.0})", "invalid type: floating point `2.0`, expected u32" + at(21),
       "invalid type: floating point `2.0`, expected u32"},
      {face, R"({"grid_visible": true})", "invalid type: boolean `true`, expected f32" + at(21),
       "invalid type: boolean `true`, expected f32"},
      {face, R"({"wire_depth": 1})", "invalid type: integer `1`, expected a boolean" + at(16),
       "invalid type: integer `1`, expected a boolean"},
      {face, R"({"moves": null})", "invalid type: null, expected a string" + at(14),
       "invalid type: null, expected a string"},
      {face, R"({"gaze_targets": {}})", "invalid type: map, expected a sequence" + at(17),
       "invalid type: map, expected a sequence"},
      {face, R"({"deform": null})", "invalid type: null, expected struct Deform" + at(15),
       "invalid type: null, expected struct Deform"},
      {face, R"({"gear": {}})", "missing field `manifest`" + at(11), "missing field `manifest`"},
      {face, R"("look")", "invalid type: string \"look\", expected struct FaceLook" + at(6),
       "invalid type: string \"look\", expected struct FaceLook"},
  });
}

// Keywords are matched by case, so `Up` is unknown. With two keys in the object, the text reader
// stops after the first null, column 25, since a closing brace had to follow; the trees see the
// whole object and can say that a single key was expected.
TEST(FaceLookRecord, ReadsItsKeywordsByName) {
  // Straight from text, as for every keyword, a value that cannot be one is "expected value".
  core_test::expect_outcomes({
      {face, R"({"nod_dir": "Up"})", "unknown variant `Up`, expected `down` or `up`" + at(16),
       "unknown variant `Up`, expected `down` or `up`"},
      {face, R"({"nod_dir": 1})", "expected value" + at(13),
       "invalid type: integer `1`, expected string or map"},
      {face, R"({"nod_dir": {"down": null, "up": null}})",
       "expected value" + at(25),
       "invalid value: map, expected map with a single key"},
      {face, R"({"ray_band": "bas"})", "unknown variant `bas`, expected one of `sub`, `bass`, `lowmid`, `mid`, `high`" + at(18),
       "unknown variant `bas`, expected one of `sub`, `bass`, `lowmid`, `mid`, `high`"},
      // Buffered scene content takes an empty object as a keyword's unit value; a value tree needs null.
      {face, R"({"ray_band": {"high": {}}})", "invalid type: map, expected unit" + at(22),
       "invalid type: map, expected unit", "ok"},
  });
}

// The text holds two errors, and the one reported shows which key was read first: the value road
// meets the bad `accent`, the other two meet `zz`.
TEST(FaceLookRecord, AValueTreeIsReadInTheByteOrderOfItsKeys) {
  // "accent" comes before "zz" in byte order, after it in the text.
  core_test::expect_outcomes({
      {face, R"({"zz": 1, "accent": "x"})", "unknown field `zz`, expected " + kFaceLookKeys + at(5),
       "invalid type: string \"x\", expected usize", "unknown field `zz`, expected " + kFaceLookKeys},
  });
}

TEST(FaceLookRecord, ReadingGivesAFreshRestState) {
  FaceLook look;
  // These values differ from a fresh rest state, so that the last check can tell a new state from
  // one carried over.
  look.rest.state.amount = 0.5f;
  look.rest.state.pose = core::face_quiet::RestPose::HatDown;
  // The rest state is no part of the look: copies with other rest states compare equal.
  EXPECT_EQ(look, FaceLook{});
  // The writer has no key for `rest`, so the state set above is lost on this round trip.
  const auto back = core::scene::face_look_from_value(core::scene::face_look_to_value(look));
  ASSERT_TRUE(back);
  // Compares the state directly, because equality of looks ignores it and would pass either way.
  EXPECT_EQ(back->rest.state, core::face_quiet::RestState{});
}

}  // namespace
