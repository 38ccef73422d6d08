// The face effect records (director, deform, holes) on the three roads, their
// defaults and their writers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/face_fx.hpp"
#include "record_values.hpp"
#include "roads.hpp"
#include "test_support/float_specials.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::face_fx::Deform;
using core::face_fx::FxDirector;
using core::face_fx::Holes;
using core::face_fx::MomentKind;
using core::face_fx::Zone;
using core::fx_channels::Channels;
using core::visuals::Band;

// The key and variant lists are matched word for word, in declaration order, against the messages
// of the readers. A new field or name has to be added here in the same place.
const std::string kFaceDirectorKeys =
    "one of `enabled`, `bars`, `moments`, `length_beats`, `intensity`, `seed`, `cycle`, `exclusive`, "
    "`pair_chance`, `blend_chance`, `size`, `speed`, `transition_bars`, `transition_beats`, `channels`";
const std::string kDeformKeys =
    "one of `pieces`, `explode`, `distance`, `explode_xy`, `spin`, `extrude`, `depth`, `shatter`, `breathe`, "
    "`breathe_band`, `ripple`, `twist`, `sweep`, `sweep_width`, `sweep_dir`, `sweep_band`, `sweep_bars`, "
    "`sweep_chance`, `sweep_break`, `side_glow`, `side_band`";
const std::string kHolesKeys = "one of `max_open`, `block`, `kick`, `high`, `sweep`, `keep_zones`, `min_gap_beats`";
// A single list serves all moment names, including those that are not in the director's default
// moments.
const std::string kMomentNames =
    "one of `explode`, `implode`, `extrude`, `deconstruct`, `sweep`, `ripple`, `twist`, `breathe`, `grid`, "
    "`glitch`, `skin`, `lasers`, `bursts`, `transition`";
using core_test::kBandNames;
const std::string kZoneNames = "one of `eyes`, `mouth`, `nose`";

using test_support::kInf;

// Array forms holding every field, none at its default.
const std::string kFullDirector =
    R"([true, [2], ["grid"], [2, 3], 2, 7, true, true, 0.5, 0.25, [1, 2], [3, 4], 8, 2, {"enabled": true}])";
// The numbers count up through the fields, skipping the flag and the band names, so values that
// change places are noticed.
const std::string kFullDeform =
    R"([false, 1, 2, 3, 4, 5, 6, 7, 8, "sub", 9, 10, 11, 12, 13, "mid", 14, 15, 16, 17, "lowmid"])";
// The negative block and the repeated nose are there to be kept: the record stores both as they
// are written.
const std::string kFullHoles = R"([2, -3, 0.5, 0.25, 0.75, ["nose", "eyes", "nose"], 6])";

// The braces fill the fields by position, so this line depends on the declaration order just as
// the array text does. The channels start from their defaults and get their one change afterwards.
FxDirector every_director_field_set() {
  FxDirector d{true, {2}, {MomentKind::Grid}, {2, 3}, 2, 7, true, true, 0.5f, 0.25f, {1, 2}, {3, 4}, 8, 2, {}};
  d.channels.enabled = true;
  return d;
}

// Has to match `kFullDeform` value for value, 21 in all; the reading test compares the two.
Deform every_deform_field_set() {
  return Deform{false, 1, 2, 3, 4, 5, 6, 7, 8, Band::Sub, 9, 10, 11, 12, 13, Band::Mid, 14, 15, 16, 17, Band::Lowmid};
}

Holes every_holes_field_set() { return Holes{2, -3, 0.5f, 0.25f, 0.75f, {Zone::Nose, Zone::Eyes, Zone::Nose}, 6}; }

// The defaults are written out by name here and not taken from the structs, so a default changed
// in a header makes this test fail until the table is changed too.
TEST(FaceFxDefaults, AreTheTablesValues) {
  core_test::expect_defaults(FxDirector{
      .enabled = false,
      .bars = {4, 8, 16, 32},
      .moments = {MomentKind::Explode, MomentKind::Implode, MomentKind::Extrude, MomentKind::Deconstruct,
                  MomentKind::Sweep},
      .length_beats = {1.0f, 4.0f},
      .intensity = 1.0f,
      .seed = 0,
      .cycle = false,
      .exclusive = false,
      .pair_chance = 0.4f,
      .blend_chance = 0.15f,
      .size = {0.6f, 1.2f},
      .speed = {0.75f, 1.5f},
      .transition_bars = 0,
      .transition_beats = 4.0f,
      .channels = Channels{},
  });
  // A deform at its defaults leaves the pieces in place but still sweeps: explode, extrude and
  // shatter are 0, while sweep is 1 with a chance of 0.25.
  core_test::expect_defaults(Deform{
      .pieces = true,
      .explode = 0.0f,
      .distance = 0.35f,
      .explode_xy = 0.4f,
      .spin = 1.0f,
      .extrude = 0.0f,
      .depth = 0.12f,
      .shatter = 0.0f,
      .breathe = 0.0f,
      .breathe_band = Band::Bass,
      .ripple = 0.0f,
      .twist = 0.0f,
      .sweep = 1.0f,
      .sweep_width = 0.16f,
      .sweep_dir = 0.0f,
      .sweep_band = Band::Bass,
      .sweep_bars = 4.0f,
      .sweep_chance = 0.25f,
      .sweep_break = 1.0f,
      .side_glow = 0.6f,
      .side_band = Band::High,
  });
  core_test::expect_defaults(Holes{
      .max_open = 1.0f,
      .block = 22.0f,
      .kick = 0.3f,
      .high = 0.18f,
      .sweep = 0.6f,
      .keep_zones = {},
      .min_gap_beats = 0.0f,
  });
}

TEST(FxDirectorRecord, ReadsTheSameOnEveryRoad) {
  // An array may stop after its first values, so `[true]` sets just `enabled`. An empty moments
  // list is kept empty and does not fall back to the default five.
  core_test::expect_values<FxDirector>({
      {"[true]", [](FxDirector& d) { d.enabled = true; }},
      {kFullDirector, [](FxDirector& d) { d = every_director_field_set(); }},
      {R"({"moments": []})", [](FxDirector& d) { d.moments.clear(); }},
      {R"({"moments": ["sweep", {"glitch": null}]})",
       [](FxDirector& d) { d.moments = {MomentKind::Sweep, MomentKind::Glitch}; }},
      // Neither ranges nor repeats are checked.
      {R"({"bars": [0], "speed": [2.0, 1.0], "moments": ["transition", "grid", "grid"]})",
       [](FxDirector& d) {
         // A bar count of 0, a speed pair with the larger number first and a repeated kind are
         // stored as written, so code that uses the record has to cope with them.
         d.bars = {0};
         d.speed = {2.0f, 1.0f};
         d.moments = {MomentKind::Transition, MomentKind::Grid, MomentKind::Grid};
       }},
      {R"({"intensity": 2, "seed": 18446744073709551615})",
       [](FxDirector& d) {
         d.intensity = 2.0f;
         // The largest 64-bit unsigned value must arrive exactly; the refusal test below goes one
         // higher.
         d.seed = std::numeric_limits<std::uint64_t>::max();
       }},
      {R"({"intensity": 1e39, "transition_beats": -1e39})",
       [](FxDirector& d) {
         // 1e39 does not fit in a float and turns into infinity with the sign kept. It is not an
         // error, unlike null, which is refused.
         d.intensity = kInf;
         d.transition_beats = -kInf;
       }},
      {R"({"channels": {"seed": 3}})", [](FxDirector& d) { d.channels.seed = 3; }},
  });
}

TEST(FxDirectorRecord, RefusesWhatItCannotHold) {
  const auto director = read_as<FxDirector>;
  // The first message is the text road's, with the column where reading stopped: `{"moment"` is 9
  // characters, so the unknown key is reported at 9. The second has no column. A third is given
  // where the scene road answers differently from the value tree. One above the largest seed no
  // longer fits an integer, is read as a floating point number and is refused for its type.
  core_test::expect_outcomes({
      {director, R"({"moment": []})", "unknown field `moment`, expected " + kFaceDirectorKeys + at(9),
       "unknown field `moment`, expected " + kFaceDirectorKeys},
      {director, R"({"enabled": 1})", "invalid type: integer `1`, expected a boolean" + at(13),
       "invalid type: integer `1`, expected a boolean"},
      // Null does not stand for the default.
      {director, R"({"intensity": null})", "invalid type: null, expected f32" + at(18),
       "invalid type: null, expected f32"},
      {director, R"({"bars": [4, -1]})", "invalid value: integer `-1`, expected u32" + at(15),
       "invalid value: integer `-1`, expected u32"},
      {director, R"({"bars": [2.5]})", "invalid type: floating point `2.5`, expected u32" + at(13),
       "invalid type: floating point `2.5`, expected u32"},
      {director, R"({"length_beats": [2]})", "invalid length 1, expected an array of length 2" + at(20),
       "invalid length 1, expected an array of length 2"},
      {director, R"({"length_beats": 2})", "invalid type: integer `2`, expected an array of length 2" + at(18),
       "invalid type: integer `2`, expected an array of length 2"},
      {director, R"({"length_beats": [1, 2, 3]})", "trailing characters" + at(25),
       "invalid length 3, expected fewer elements in array", "invalid length 3, expected 2 elements in sequence"},
      {director, R"({"moments": ["Sweep"]})", "unknown variant `Sweep`, expected " + kMomentNames + at(20),
       "unknown variant `Sweep`, expected " + kMomentNames},
      {director, R"({"moments": [{"glitch": {}}]})", "invalid type: map, expected unit" + at(24),
       "invalid type: map, expected unit", "ok"},
      {director, R"({"moments": [4]})", "expected value" + at(14),
       "invalid type: integer `4`, expected string or map"},
      {director, R"({"seed": 18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64" + at(29),
       "invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {director, R"({"seed": 1, "seed": 2})", "duplicate field `seed`" + at(18), "ok", "duplicate field `seed`"},
      {director, R"({"channels": {"bars": [-1]}})", "invalid value: integer `-1`, expected u32" + at(25),
       "invalid value: integer `-1`, expected u32"},
      {director, "null", "invalid type: null, expected struct FxDirector" + at(4),
       "invalid type: null, expected struct FxDirector"},
      core_test::one_value_too_many(director, kFullDirector, 15),
  });
}

// Amounts outside 0..1 are stored unchanged. It is deform_with that limits them when the record is
// used, so a reader must not do it early.
TEST(DeformRecord, ReadsTheSameOnEveryRoad) {
  core_test::expect_values<Deform>({
      {"[false, 0.5]",
       [](Deform& d) {
         // The array stops after two values; the other 19 fields keep their defaults.
         d.pieces = false;
         d.explode = 0.5f;
       }},
      {kFullDeform, [](Deform& d) { d = every_deform_field_set(); }},
      {R"({"spin": 2, "shatter": 5, "ripple": -1})",
       [](Deform& d) {
         d.spin = 2.0f;
         d.shatter = 5.0f;
         d.ripple = -1.0f;
       }},
      {R"({"sweep_band": "lowmid", "side_band": {"sub": null}})",
       [](Deform& d) {
         // One band is given as a plain name and the other as an object with a single null key,
         // and both are accepted.
         d.sweep_band = Band::Lowmid;
         d.side_band = Band::Sub;
       }},
      {R"({"explode": 1e39, "twist": -1e39})",
       [](Deform& d) {
         // As for the director, a number too large for a float becomes infinity, here once with
         // each sign.
         d.explode = kInf;
         d.twist = -kInf;
       }},
  });
}

TEST(DeformRecord, RefusesWhatItCannotHold) {
  const auto deform = read_as<Deform>;
  // Key and band names are matched with their case, so `Explode` and `LowMid` are unknown. A key
  // given twice is refused on the text and scene roads but passes as a value tree, where an object
  // has room for one value per key and the repeat is gone before the record is read.
  core_test::expect_outcomes({
      {deform, R"({"Explode": 1})", "unknown field `Explode`, expected " + kDeformKeys + at(10),
       "unknown field `Explode`, expected " + kDeformKeys},
      {deform, R"({"pieces": 1})", "invalid type: integer `1`, expected a boolean" + at(12),
       "invalid type: integer `1`, expected a boolean"},
      {deform, R"({"explode": null})", "invalid type: null, expected f32" + at(16),
       "invalid type: null, expected f32"},
      {deform, R"({"sweep_band": "LowMid"})", "unknown variant `LowMid`, expected " + kBandNames + at(23),
       "unknown variant `LowMid`, expected " + kBandNames},
      // On the scene road an empty object is a band's unit value too.
      {deform, R"({"sweep_band": {"lowmid": {}}})", "invalid type: map, expected unit" + at(26),
       "invalid type: map, expected unit", "ok"},
      {deform, R"({"side_band": 4})", "expected value" + at(15), "invalid type: integer `4`, expected string or map"},
      // A value tree is read in byte order of its keys: its first wrong key may be another.
      {deform, R"({"twist": "x", "explode": null})", R"(invalid type: string "x", expected f32)" + at(13),
       "invalid type: null, expected f32", R"(invalid type: string "x", expected f32)"},
      {deform, R"({"explode": 1, "explode": 2})", "duplicate field `explode`" + at(24), "ok",
       "duplicate field `explode`"},
      {deform, R"("deform")", R"(invalid type: string "deform", expected struct Deform)" + at(8),
       R"(invalid type: string "deform", expected struct Deform)"},
      core_test::one_value_too_many(deform, kFullDeform, 21),
  });
}

TEST(HolesRecord, ReadsTheSameOnEveryRoad) {
  // The zones are a list and not a set: their order and their repeats are kept, whichever of the
  // two spellings each entry uses.
  core_test::expect_values<Holes>({
      {"[0.5, 10]",
       [](Holes& h) {
         // Two values are enough; the kick, high and sweep shares and the rest stay at their
         // defaults.
         h.max_open = 0.5f;
         h.block = 10.0f;
       }},
      {kFullHoles, [](Holes& h) { h = every_holes_field_set(); }},
      {R"({"keep_zones": ["eyes", "nose"]})", [](Holes& h) { h.keep_zones = {Zone::Eyes, Zone::Nose}; }},
      {R"({"keep_zones": ["eyes", {"mouth": null}, "eyes"]})",
       [](Holes& h) { h.keep_zones = {Zone::Eyes, Zone::Mouth, Zone::Eyes}; }},
      {R"({"keep_zones": [], "max_open": 2, "block": 16})",
       [](Holes& h) {
         // A max_open above its default of 1 is stored as given, and the empty zone list is the
         // same as the default one.
         h.max_open = 2.0f;
         h.block = 16.0f;
       }},
  });
}

TEST(HolesRecord, RefusesWhatItCannotHold) {
  const auto holes = read_as<Holes>;
  // Null is the value inside `{"mouth": null}` but cannot stand for the whole zone list. An entry
  // with two keys names no single zone: the text road stops at column 29, right after the first
  // null, where it needs the closing brace, and the other message asks for a map with a single
  // key.
  core_test::expect_outcomes({
      {holes, R"({"Kick": 1})", "unknown field `Kick`, expected " + kHolesKeys + at(7),
       "unknown field `Kick`, expected " + kHolesKeys},
      {holes, R"({"keep_zones": "eyes"})", R"(invalid type: string "eyes", expected a sequence)" + at(21),
       R"(invalid type: string "eyes", expected a sequence)"},
      {holes, R"({"keep_zones": null})", "invalid type: null, expected a sequence" + at(19),
       "invalid type: null, expected a sequence"},
      {holes, R"({"keep_zones": ["Eyes"]})", "unknown variant `Eyes`, expected " + kZoneNames + at(22),
       "unknown variant `Eyes`, expected " + kZoneNames},
      {holes, R"({"keep_zones": [{"mouth": 1}]})", "invalid type: integer `1`, expected unit" + at(27),
       "invalid type: integer `1`, expected unit"},
      {holes, R"({"keep_zones": [{"eyes": null, "nose": null}]})", "expected value" + at(29),
       "invalid value: map, expected map with a single key"},
      {holes, R"({"kick": 1, "kick": 2})", "duplicate field `kick`" + at(18), "ok", "duplicate field `kick`"},
      {holes, "3", "invalid type: integer `3`, expected struct Holes" + at(1),
       "invalid type: integer `3`, expected struct Holes"},
      core_test::one_value_too_many(holes, kFullHoles, 7),
  });
}

// Unlike reading, writing has one fixed form: keys in declaration order and variants as plain
// names.
TEST(FaceFxWriters, WriteEveryKeyInOrderAndReadBackEqual) {
  const FxDirector director = every_director_field_set();
  const json::Value written = json::to_value(director);
  // The names are compared as a list, so a key out of place fails as well as a missing one.
  EXPECT_EQ(core_test::keys_of(written),
            (std::vector<std::string>{"enabled", "bars", "moments", "length_beats", "intensity", "seed", "cycle",
                                      "exclusive", "pair_chance", "blend_chance", "size", "speed", "transition_bars",
                                      "transition_beats", "channels"}));
  // The writer uses the short spelling, a plain string, although the reader also accepts the
  // object with a null.
  EXPECT_EQ(json::to_text(*written.if_object()->find("moments")), R"(["grid"])");
  // Values at their default are written too: an untouched Deform still gives its 21 keys.
  EXPECT_EQ(core_test::keys_of(json::to_value(Deform{})).size(), 21u);
  EXPECT_EQ(json::to_text(*json::to_value(every_deform_field_set()).if_object()->find("side_band")), R"("lowmid")");
  // The whole text is compared, which fixes the key order and the form of the numbers: whole
  // floats keep a decimal part, as in 2.0 and -3.0, and the repeated zone stays.
  EXPECT_EQ(json::to_text(json::to_value(every_holes_field_set())),
            R"({"max_open":2.0,"block":-3.0,"kick":0.5,"high":0.25,"sweep":0.75,"keep_zones":["nose","eyes","nose"],)"
            R"("min_gap_beats":6.0})");

  // Each record goes through once fully set and once at its defaults, so neither a lost field nor
  // a default written wrongly can stay hidden.
  core_test::expect_reads_back(director);
  core_test::expect_reads_back(FxDirector{});
  core_test::expect_reads_back(every_deform_field_set());
  core_test::expect_reads_back(Deform{});
  core_test::expect_reads_back(every_holes_field_set());
  core_test::expect_reads_back(Holes{});
}

TEST(FaceFxWriters, WriteNonFiniteFloatsAsNullThatDoesNotReadBack) {
  Deform deform;
  // NaN is equal to nothing, itself included, so a record that holds it could not be checked by
  // comparing it with a copy. The test looks at the written values instead.
  deform.explode = std::nanf("");
  deform.twist = kInf;
  const json::Value written = json::to_value(deform);
  // Both keys are still present and hold null; they are not left out.
  EXPECT_TRUE(written.if_object()->find("explode")->is_null());
  EXPECT_TRUE(written.if_object()->find("twist")->is_null());
  // Since null does not stand for a default, the written record is refused when it is read again.
  // Code that saves a Deform must keep its numbers finite if it wants to load it later.
  EXPECT_EQ(json::read<Deform>(written).error().message, "invalid type: null, expected f32");
}

}  // namespace
