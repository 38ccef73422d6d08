// The model element record with its motion source, face look and dance moves.
#include "core/model.hpp"

#include <gtest/gtest.h>

#include <string>

#include "face_look_forms.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::scene::Model;
using core::scene::MotionFrom;

// Twenty names in positional order. The message for an empty array repeats the number, so adding a
// key means changing this text and that "with 20 elements".
const std::string kModelKeys =
    "one of `src`, `role`, `transform`, `clip`, `clip_speed`, `clip_beats`, `motion`, `motion_skel`, "
    "`motion_from`, `moves`, `color`, `glow`, `behaviours`, `spin`, `react`, `window`, `face`, `skin`, `anim`, "
    "`body`";

// Kept at namespace scope because both refusal tests use it. It gives "ok" for a text that reads
// and the error message for one that does not.
const auto model = read_as<Model>;

TEST(ModelRecord, ASourceAloneTakesTheTablesDefaults) {
  // Only `src` is required. Most of the optional parts start as none, while the numbers have real
  // defaults: a clip speed and a scale of 1, and a glow and spin of 0. Designated initializers
  // must follow the order of the declaration, so moving a member means moving its line here.
  const Model want{
      .src = "m.glb",
      .role = std::nullopt,
      .transform = core::scene::Transform{{0, 0, 0}, {0, 0, 0}, 1.0f},
      .clip = std::nullopt,
      .clip_speed = 1.0f,
      .clip_beats = std::nullopt,
      .motion = std::nullopt,
      .motion_skel = std::nullopt,
      .motion_from = std::nullopt,
      .moves = std::nullopt,
      .color = std::nullopt,
      .glow = 0.0f,
      .behaviours = {},
      .spin = 0.0f,
      .react = {},
      .window = std::nullopt,
      .face = std::nullopt,
      .skin = std::nullopt,
      .anim = std::nullopt,
      .body = std::nullopt,
  };
  // The one-element array must give the same model as the object, which also fixes `src` as the
  // first position.
  for (const json::Road& road : core_test::kRoads) {
    EXPECT_EQ(json::read<Model>(R"({"src": "m.glb"})", road), want) << core_test::road_name(road);
    EXPECT_EQ(json::read<Model>(R"(["m.glb"])", road), want) << core_test::road_name(road);
  }
}

TEST(ModelRecord, ReadsTheSameOnEveryRoad) {
  // Callbacks set only what their text changes, so fields that are not touched are compared with
  // the model's defaults.
  core_test::expect_values<Model>({
      {R"({"src": "m", "clip_speed": 2, "clip_beats": 8, "color": 0, "motion_from": {"src": "a", "beats": 4}})",
       [](Model& m) {
         m.src = "m";
         m.clip_speed = 2.0f;
         m.clip_beats = 8;
         // Zero is a color index like any other, so the optional must hold 0 here and not be
         // empty.
         m.color = 0;
         // The text gives only `src` and `beats`; the third member, 2, is the default that the
         // reader fills in.
         m.motion_from = MotionFrom{"a", 4, 2.0f};
       }},
      {R"({"src": "m", "color": null, "face": null, "moves": null, "window": null, "transform": {"scale": 2}})",
       [](Model& m) {
         m.src = "m";
         // A partial transform changes its scale alone and keeps position and rotation at zero.
         // The nulls in the same text leave their optional fields empty.
         m.transform.scale = 2.0f;
       }},
      // A repeated behaviour keeps its later value on every road; the entries sort by key.
      {R"({"src": "m", "behaviours": {"b": 1, "a": [true], "b": "x"}})",
       [](Model& m) {
         m.src = "m";
         // `b` is given as 1 and then as "x", and only "x" stays. Behaviour values are kept as
         // plain JSON, so an array and a string can stand side by side without a fixed type.
         m.behaviours = {{"a", json::Value(json::Array{json::Value(true)})}, {"b", json::Value("x")}};
       }},
      // A face look and dance moves, in their object and array forms.
      {R"({"src": "m", "face": {"color": 3, "nod_dir": "up"}, "moves": {"clips": [{"src": "d", "beats": 8}]}})",
       [](Model& m) {
         m.src = "m";
         // The look has to exist before its fields can be set; `emplace` creates it with the
         // defaults, and the next two lines change just what the text names.
         m.face.emplace();
         m.face->color = 3;
         m.face->nod_dir = core::scene::NodDir::Up;
         // The clip's third value is not in the text and defaults to 1. The row after this one
         // gives it as 0.5, which shows that the position is really read.
         m.moves = core::scene::Moves{{{"d", 8, 1.0f}}};
       }},
      {R"({"src": "m", "face": [5], "moves": [[["d", 8, 0.5]], 2]})",
       [](Model& m) {
         m.src = "m";
         m.face.emplace();
         // The array `[5]` fills the first position of the look, which is its color, and the
         // remaining positions take their defaults.
         m.face->color = 5;
         m.moves = core::scene::Moves{{{"d", 8, 0.5f}}, 2};
       }},
  });
}

TEST(ModelRecord, RefusesWhatItCannotHold) {
  // The row with `color` given twice is the one with "ok" among its outcomes: the repeat is
  // refused at column 32, the closing quote of the second key, or by name without a column, but
  // one road accepts it. The null rows show that fields with plain defaults, such as `glow` and
  // `transform`, do not take null as the optional ones do.
  core_test::expect_outcomes({
      {model, "[]", "invalid length 0, expected struct Model with 20 elements" + at(2),
       "invalid length 0, expected struct Model with 20 elements"},
      {model, R"({"role": "r"})", "missing field `src`" + at(13), "missing field `src`"},
      {model, R"({"src": "m", "clip_beats": 8.0})", "invalid type: floating point `8.0`, expected u32" + at(30),
       "invalid type: floating point `8.0`, expected u32"},
      {model, R"({"src": "m", "color": 3.5})", "invalid type: floating point `3.5`, expected usize" + at(25),
       "invalid type: floating point `3.5`, expected usize"},
      {model, R"({"src": "m", "colour": 1})", "unknown field `colour`, expected " + kModelKeys + at(21),
       "unknown field `colour`, expected " + kModelKeys},
      {model, R"({"src": "m", "color": 1, "color": 2})", "duplicate field `color`" + at(32), "ok",
       "duplicate field `color`"},
      {model, R"({"src": "m", "motion_from": {"src": "a"}})", "missing field `beats`" + at(40),
       "missing field `beats`"},
      {model, R"({"src": "m", "motion_from": []})", "invalid length 0, expected struct MotionFrom with 3 elements" + at(30),
       "invalid length 0, expected struct MotionFrom with 3 elements"},
      {model, R"({"src": "m", "behaviours": null})", "invalid type: null, expected a map" + at(31),
       "invalid type: null, expected a map"},
      {model, R"({"src": "m", "glow": null})", "invalid type: null, expected f32" + at(25),
       "invalid type: null, expected f32"},
      {model, R"({"src": "m", "transform": null})", "invalid type: null, expected struct Transform" + at(30),
       "invalid type: null, expected struct Transform"},
      {model, R"({"src": "m", "face": {"nod": true}})", "invalid type: boolean `true`, expected f32" + at(33),
       "invalid type: boolean `true`, expected f32"},
      {model, R"({"src": "m", "moves": {"seed": 1}})", "missing field `clips`" + at(33), "missing field `clips`"},
      {model, R"({"src": "m", "face": "f"})", "invalid type: string \"f\", expected struct FaceLook" + at(24),
       "invalid type: string \"f\", expected struct FaceLook"},
  });
}

TEST(ModelRecord, AFaceArrayLongerThanTheLookFailsByTheRoadsRule) {
  const std::string face = core_test::full_face_array();
  // The full array has to read first; otherwise the failure below could come from the array itself
  // and not from the extra value.
  ASSERT_EQ(model(R"({"src": "m", "face": )" + face + "}", json::kBufferRoad), "ok");
  // The closing bracket is cut off and put back after one more value, so `[5]` would become `[5,
  // 0]`.
  const std::string text = R"({"src": "m", "face": )" + face.substr(0, face.size() - 1) + ", 0]}";
  // The extra value stands after the prefix of 21 characters, the array and ", ".
  const int column = static_cast<int>(21 + face.size() + 2);
  // Each road words the surplus in its own way. The 107 is the look's 106 values plus the added
  // one, so a new field in the look changes both numbers.
  core_test::expect_outcomes({{model, text, "trailing characters" + at(column),
                               "invalid length 107, expected fewer elements in array",
                               "invalid length 107, expected 106 elements in sequence"}});
}

}  // namespace
