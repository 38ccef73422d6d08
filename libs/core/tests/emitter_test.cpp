// The particle emitter record on the three roads.
#include "core/emitter.hpp"

#include <gtest/gtest.h>

#include <string>

#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::features::Signal;
using core::scene::React;
using core::scene::Target;
using core::visuals::Attractor;
using core::visuals::EmitShape;
using core::visuals::Emitter;
using core::visuals::EmitterMode;

// Sixteen names in declaration order, matching the "16 elements" of the length error below and the
// order of values in the array form.
const std::string kEmitterKeys =
    "one of `count`, `mode`, `shape`, `radius`, `position`, `speed`, `life`, `curl`, `turbulence`, `size`, "
    "`trail`, `color`, `color2`, `brightness`, `attractor`, `react`";
// `shell` is also a shape, but `sphere` is not a mode, so a shape name given as `mode` fails with
// this list.
const std::string kEmitterModes = "one of `flow`, `vortex`, `attractor`, `galaxy`, `fountain`, `warp`, `shell`";

// One value per field in the order of the keys. The last is a list of reactions, and a reaction
// can itself be written as an array, here target, signal and amount.
const std::string kFullEmitter =
    R"([500, "galaxy", "line", 2, [1, 2, 3], 3, 5, 0.5, 0.25, 0.125, 1, 7, 8, 2, "halvorsen", [["glow", "kick", 1]]])";

// `count` is the sole required key and also the first field, so `{"count": 500}` and `[500]` must
// give the same record.
TEST(EmitterRecord, ACountAloneTakesTheTablesDefaults) {
  // Spelled out field by field, so a changed default shows up here. The two colours default to
  // different palette positions, 1 and 2.
  const Emitter want{.count = 500,
                     .mode = EmitterMode::Flow,
                     .shape = EmitShape::Sphere,
                     .radius = 1.0f,
                     .position = {0.0f, 0.0f, 0.0f},
                     .speed = 1.0f,
                     .life = 4.0f,
                     .curl = 0.35f,
                     .turbulence = 0.5f,
                     .size = 0.02f,
                     .trail = 0.0f,
                     .color = 1,
                     .color2 = 2,
                     .brightness = 1.0f,
                     .attractor = Attractor::Lorenz,
                     .react = {}};
  for (const json::Road& road : core_test::kRoads) {
    EXPECT_EQ(json::read<Emitter>(R"({"count": 500})", road), want) << core_test::road_name(road);
    EXPECT_EQ(json::read<Emitter>("[500]", road), want) << core_test::road_name(road);
  }
}

TEST(EmitterRecord, ReadsTheSameOnEveryRoad) {
  core_test::expect_values<Emitter>({
      {kFullEmitter,
       [](Emitter& e) {
         // Filled by position, so the struct's declaration order has to match the order of the
         // text. A field inserted in the middle shifts both.
         e = Emitter{500, EmitterMode::Galaxy, EmitShape::Line, 2, {1, 2, 3}, 3, 5, 0.5f, 0.25f, 0.125f, 1, 7, 8, 2,
                     Attractor::Halvorsen, {React{Target::Glow, Signal::Kick, 1.0f}}};
       }},
      // One word, two keyword sets, two positions.
      {R"({"count": 1, "mode": "shell", "shape": "shell"})",
       [](Emitter& e) {
         // The key decides which set a word is looked up in: `shell` is position 6 among the modes
         // and 1 among the shapes.
         e.count = 1;
         e.mode = EmitterMode::Shell;
         e.shape = EmitShape::Shell;
       }},
      {R"({"count": 4294967295, "mode": {"vortex": null}, "color": 900, "color2": 0})",
       [](Emitter& e) {
         // The largest u32 reads; one more is refused below. The mode in this row uses the object
         // form, `{"vortex": null}`, which means the same as the plain word.
         e.count = 4294967295u;
         e.mode = EmitterMode::Vortex;
         e.color = 900;  // checked against the palette by the scene's validation
         e.color2 = 0;
       }},
  });
}

TEST(EmitterRecord, RefusesWhatItCannotHold) {
  const auto emitter = read_as<Emitter>;
  // Four numbers for `position` give three different messages. Text stops at the fourth number,
  // column 36, as trailing characters; the tree and buffered content each report length 4 in their
  // own words, which is why that row has a third outcome.
  core_test::expect_outcomes({
      {emitter, R"({"count": 1, "Count": 2})", "unknown field `Count`, expected " + kEmitterKeys + at(20),
       "unknown field `Count`, expected " + kEmitterKeys},
      // An unknown key is met before the object ends and the missing count is settled.
      {emitter, R"({"radius": 2, "colour": 1})", "unknown field `colour`, expected " + kEmitterKeys + at(22),
       "unknown field `colour`, expected " + kEmitterKeys},
      {emitter, R"({"radius": 2})", "missing field `count`" + at(13), "missing field `count`"},
      {emitter, "[]", "invalid length 0, expected struct Emitter with 16 elements" + at(2),
       "invalid length 0, expected struct Emitter with 16 elements"},
      {emitter, R"({"count": -1})", "invalid value: integer `-1`, expected u32" + at(12),
       "invalid value: integer `-1`, expected u32"},
      {emitter, R"({"count": 4294967296})", "invalid value: integer `4294967296`, expected u32" + at(20),
       "invalid value: integer `4294967296`, expected u32"},
      {emitter, R"({"count": 3.0})", "invalid type: floating point `3.0`, expected u32" + at(13),
       "invalid type: floating point `3.0`, expected u32"},
      {emitter, R"({"count": "3"})", R"(invalid type: string "3", expected u32)" + at(13),
       R"(invalid type: string "3", expected u32)"},
      {emitter, R"({"count": 1, "color": 1.5})", "invalid type: floating point `1.5`, expected usize" + at(25),
       "invalid type: floating point `1.5`, expected usize"},
      {emitter, R"({"count": 1, "color2": -2})", "invalid value: integer `-2`, expected usize" + at(25),
       "invalid value: integer `-2`, expected usize"},
      {emitter, R"({"count": 1, "mode": "sphere"})", "unknown variant `sphere`, expected " + kEmitterModes + at(29),
       "unknown variant `sphere`, expected " + kEmitterModes},
      {emitter, R"({"count": 1, "attractor": "rossler"})",
       "unknown variant `rossler`, expected one of `lorenz`, `aizawa`, `thomas`, `halvorsen`" + at(35),
       "unknown variant `rossler`, expected one of `lorenz`, `aizawa`, `thomas`, `halvorsen`"},
      {emitter, R"({"count": 1, "position": [1, 2]})", "invalid length 2, expected an array of length 3" + at(31),
       "invalid length 2, expected an array of length 3"},
      {emitter, R"({"count": 1, "position": [1, 2, 3, 4]})", "trailing characters" + at(36),
       "invalid length 4, expected fewer elements in array", "invalid length 4, expected 3 elements in sequence"},
      {emitter, R"({"count": 1, "react": {}})", "invalid type: map, expected a sequence" + at(22),
       "invalid type: map, expected a sequence"},
  });
  // Buffered content still holds both keys, so the record sees the repeat and refuses it. A tree
  // has one entry per key, so the repeat is gone before the record is read and the same text
  // passes.
  EXPECT_EQ(read_as<Emitter>(R"({"count": 1, "count": 2})", json::kBufferRoad), "duplicate field `count`");
  EXPECT_EQ(read_as<Emitter>(R"({"count": 1, "count": 2})", json::kTreeRoad), "ok");
}

}  // namespace
