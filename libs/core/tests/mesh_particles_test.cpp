// The mesh-particle element record and its time window on the three roads.
#include "core/mesh_particles.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::features::Signal;
using core::scene::Ease;
using core::scene::React;
using core::scene::Target;
using core::scene::Transform;
using core::visuals::Face;
using core::visuals::MeshParticles;
using core::visuals::Window;

// Eighteen names in positional order, quoted in full by the message for an unknown key. The number
// is repeated in the "with 18 elements" messages, so a new key changes both, along with the full
// array below.
const std::string kMeshKeys =
    "one of `src`, `count`, `transform`, `size`, `color`, `color2`, `brightness`, `jitter`, `disperse`, `spin`, "
    "`face`, `react`, `build_from`, `build_bars`, `morph`, `morph_from`, `morph_bars`, `window`";
// The first two names are required and the last two have defaults, which is why `[1, 2]` is the
// shortest array a window accepts.
const std::string kWindowKeys = "one of `start`, `end`, `fade`, `ease`";

const std::string kFullWindow = R"([1, 2, 0.5, "expo"])";
// All eighteen values by position, with the transform, face, reaction and window nested as arrays
// too. The last element repeats the text of the full window, so the same four values are read once
// alone and once inside a mesh.
const std::string kFullMesh =
    R"(["m.glb", 9, [[1, 2, 3], [4, 5, 6], 2], 0.5, 3, 4, 2, 0.25, 0.5, 1, [0.5, 0.25, 2, false, 0.125], )"
    R"([["glow", "kick", 1]], 1, 2, "n.glb", 3, 4, [1, 2, 0.5, "expo"]])";

TEST(MeshParticlesRecords, ASourceAndCountTakeTheTablesDefaults) {
  // Only `src` and `count` come from the text; the other sixteen values are the defaults. The two
  // colors differ by default, 1 and 2, so exchanging them would be noticed.
  const MeshParticles want{.src = "m.glb",
                           .count = 9,
                           .transform = Transform{},
                           .size = 0.02f,
                           .color = 1,
                           .color2 = 2,
                           .brightness = 1.0f,
                           .jitter = 0.0f,
                           .disperse = 0.0f,
                           .spin = 0.0f,
                           .face = std::nullopt,
                           .react = {},
                           .build_from = 0.0f,
                           .build_bars = 0.0f,
                           .morph = std::nullopt,
                           .morph_from = 0.0f,
                           .morph_bars = 0.0f,
                           .window = std::nullopt};
  // `start` and `end` come from the text, while a fade of 0.3 and the smooth ease are filled in.
  const Window window{.start = 1.0f, .end = 2.0f, .fade = 0.3f, .ease = Ease::Smooth};
  // Object and array forms must agree for both records. The arrays stop after the required values,
  // so this also shows that the trailing positions may be left out.
  for (const json::Road& road : core_test::kRoads) {
    EXPECT_EQ(json::read<MeshParticles>(R"({"src": "m.glb", "count": 9})", road), want);
    EXPECT_EQ(json::read<MeshParticles>(R"(["m.glb", 9])", road), want);
    EXPECT_EQ(json::read<Window>(R"({"start": 1, "end": 2})", road), window);
    EXPECT_EQ(json::read<Window>("[1, 2]", road), window);
  }
}

TEST(MeshParticlesRecords, ReadTheSameOnEveryRoad) {
  // The second row gives its keys out of order, with an end of -1 before a start of 4. Reading
  // does not compare the two, so the pair is kept as written. `{"linear": null}` is the object
  // form of an ease name, and the missing fade becomes 0.3.
  core_test::expect_values<Window>({
      {kFullWindow, [](Window& w) { w = Window{1, 2, 0.5f, Ease::Expo}; }},
      {R"({"end": -1, "start": 4, "ease": {"linear": null}})",
       [](Window& w) { w = Window{4, -1, 0.3f, Ease::Linear}; }},
  });
  core_test::expect_values<MeshParticles>({
      {kFullMesh,
       [](MeshParticles& m) {
         // The members follow the array's order. The inner array `["glow", "kick", 1]` becomes one
         // reaction in a list, and the optional face, morph and window all hold values here,
         // unlike in the test of the defaults.
         m = MeshParticles{"m.glb", 9, Transform{{1, 2, 3}, {4, 5, 6}, 2}, 0.5f, 3, 4, 2, 0.25f, 0.5f, 1,
                           Face{0.5f, 0.25f, 2, false, 0.125f}, {React{Target::Glow, Signal::Kick, 1.0f}}, 1, 2,
                           "n.glb", 3, 4, Window{1, 2, 0.5f, Ease::Expo}};
       }},
      // Null is none for the face, the morph and the window.
      {R"({"src": "", "count": 0, "face": null, "morph": null, "window": null})",
       [](MeshParticles& m) { m.src = ""; }},
      {R"({"src": "a", "count": 1, "face": {}, "window": {"start": 0, "end": 0}})",
       [](MeshParticles& m) {
         m.src = "a";
         m.count = 1;
         // An empty object gives a face that is present with its default values. Null, in the row
         // before, gives no face at all.
         m.face = Face{};
         // The text sets start and end to 0, which are also the values of a fresh window, so
         // `Window{}` matches with its fade of 0.3 and smooth ease.
         m.window = Window{};
       }},
  });
}

// The rows cover unknown keys, missing keys, short arrays and values of the wrong type or range,
// each with and without the column.
TEST(MeshParticlesRecords, RefuseWhatTheyCannotHold) {
  const auto mesh = read_as<MeshParticles>;
  const auto window = read_as<Window>;
  // An unknown key ends the reading at once: `{"start": 1, "End": 2}` is refused for `End` at
  // column 18, although `end` is missing too. Missing keys are only reported when the object
  // closes, so a window without `end` inside a mesh gives column 47, the inner brace, and not 48.
  // With both window keys absent, `start` is named first. Keys are matched with their case.
  core_test::expect_outcomes({
      {mesh, R"({"src": "m", "count": 1, "colour": 1})", "unknown field `colour`, expected " + kMeshKeys + at(33),
       "unknown field `colour`, expected " + kMeshKeys},
      {window, R"({"start": 1, "End": 2})", "unknown field `End`, expected " + kWindowKeys + at(18),
       "unknown field `End`, expected " + kWindowKeys},
      // Required keys: "src" is settled first, then "count".
      {mesh, R"({"count": 1})", "missing field `src`" + at(12), "missing field `src`"},
      {mesh, R"({"src": "m"})", "missing field `count`" + at(12), "missing field `count`"},
      {mesh, "[]", "invalid length 0, expected struct MeshParticles with 18 elements" + at(2),
       "invalid length 0, expected struct MeshParticles with 18 elements"},
      {mesh, R"(["m"])", "invalid length 1, expected struct MeshParticles with 18 elements" + at(5),
       "invalid length 1, expected struct MeshParticles with 18 elements"},
      {window, R"({"start": 1})", "missing field `end`" + at(12), "missing field `end`"},
      {window, R"({"fade": 1})", "missing field `start`" + at(11), "missing field `start`"},
      {window, "[]", "invalid length 0, expected struct Window with 4 elements" + at(2),
       "invalid length 0, expected struct Window with 4 elements"},
      {window, "[1]", "invalid length 1, expected struct Window with 4 elements" + at(3),
       "invalid length 1, expected struct Window with 4 elements"},
      {mesh, R"({"src": "m", "count": 1, "window": {"start": 1}})", "missing field `end`" + at(47),
       "missing field `end`"},
      // Values.
      {mesh, R"({"src": "m", "count": -1})", "invalid value: integer `-1`, expected u32" + at(24),
       "invalid value: integer `-1`, expected u32"},
      {mesh, R"({"src": "m", "count": 4294967296})", "invalid value: integer `4294967296`, expected u32" + at(32),
       "invalid value: integer `4294967296`, expected u32"},
      {mesh, R"({"src": "m", "count": 2.5})", "invalid type: floating point `2.5`, expected u32" + at(25),
       "invalid type: floating point `2.5`, expected u32"},
      {mesh, R"({"src": "m", "count": 1, "morph": 3})", "invalid type: integer `3`, expected a string" + at(35),
       "invalid type: integer `3`, expected a string"},
      {mesh, R"({"src": "m", "count": 1, "transform": null})",
       "invalid type: null, expected struct Transform" + at(42), "invalid type: null, expected struct Transform"},
      {window, R"({"start": 0, "end": 1, "ease": "quad"})",
       "unknown variant `quad`, expected one of `linear`, `smooth`, `cinematic`, `expo`" + at(37),
       "unknown variant `quad`, expected one of `linear`, `smooth`, `cinematic`, `expo`"},
  });
}

}  // namespace
