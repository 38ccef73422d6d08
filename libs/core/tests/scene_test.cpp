// The scene document's top level and its subjects, on the two roads a scene
// arrives on: the renderer's scene text (positions, document order, a
// repeated key refused) and a world's parsed value tree (keys in byte order,
// the last of a repeated key kept, no positions).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/scene.hpp"
#include "json/json.hpp"
#include "roads.hpp"
#include "scene_roads.hpp"

namespace {

using core_test::at;
using core_test::message;
using core_test::read_world_scene;
using core::scene::Camera;
using core::scene::Post;
using core::scene::read_scene;
using core::scene::Scene;
using core::scene::Subject;

// The nine keys in the order of the array form, as the unknown-field message prints them.
const std::string kSceneKeys =
    "one of `$schema`, `name`, `seed`, `palette`, `camera`, `elements`, `post`, `sky`, `subjects`";

// One document with the outcome expected on either road. The two texts are kept apart because the
// roads can differ in more than the position, for instance in which of two problems is met first.
struct SceneRow {
  std::string json;
  std::string text;  // from text, position included
  std::string tree;  // from a value tree
};

// A successful read gives `ok` as its message, so a document that should have been refused fails
// the comparison instead of being passed over.
void expect_scene_errors(const std::vector<SceneRow>& rows) {
  for (const SceneRow& row : rows) {
    EXPECT_EQ(message(read_scene(row.json)), row.text) << row.json;
    EXPECT_EQ(message(read_world_scene(row.json)), row.tree) << row.json;
  }
}

// The same error on both roads, from text at the end of the document.
SceneRow at_end(std::string json, std::string error) {
  // The length is taken before `json` is moved into the row; after the move its size could no
  // longer be relied on.
  const int end = static_cast<int>(json.size());
  return {std::move(json), error + at(end), error};
}

// The scene "a" with an empty palette, every other key at its default.
Scene scene_a() {
  // The fields are set one by one so that most defaults are spelled out here and not borrowed from
  // `Scene`. A changed default then fails the test for absent keys.
  Scene want;
  want.schema = std::nullopt;
  want.name = "a";
  want.seed = 0;
  want.palette = {};
  want.camera = Camera{};
  want.elements = {};
  want.post = Post{};
  want.sky = std::nullopt;
  want.subjects = {};
  return want;
}

void expect_scene(std::string_view json, const Scene& want) {
  const auto text = read_scene(json);
  // A failed assertion leaves this helper but not the calling test: the tree is then not tried for
  // this document, and the test goes on with the next one.
  ASSERT_TRUE(text) << json << ": " << text.error().message;
  EXPECT_EQ(*text, want) << json;
  const auto tree = read_world_scene(json);
  ASSERT_TRUE(tree) << json << ": " << tree.error().message;
  EXPECT_EQ(*tree, want) << json;
}

TEST(SceneRecord, AbsentKeysTakeTheirDefaults) {
  expect_scene(R"({"name": "a", "palette": []})", scene_a());
  // `null` counts as absent for the optional `sky` and `$schema`, while an empty object for
  // `camera` or `post` fills in that record's defaults.
  expect_scene(R"({"name": "a", "palette": [], "sky": null, "$schema": null, "camera": {}, "post": {}})", scene_a());
  // The array form may stop after the palette, the last value without a default. The five values
  // after it are then filled in.
  expect_scene(R"([null, "a", 0, []])", scene_a());
  Scene full = scene_a();
  full.schema = "../schema.json";
  full.seed = 18446744073709551615u;
  // Reading accepts a palette entry that is no colour; it is the scene's later check that refuses
  // it.
  full.palette = {"#000000", "not a colour"};
  // An empty sky object gives a sky with default values, which is not the same as `null` or a
  // missing key: those leave the optional empty.
  full.sky = core::visuals::Sky{};
  expect_scene(R"({"$schema": "../schema.json", "name": "a", "seed": 18446744073709551615,)"
               R"( "palette": ["#000000", "not a colour"], "sky": {}})",
               full);
  expect_scene(R"(["../schema.json", "a", 18446744073709551615, ["#000000", "not a colour"], {}, [], {}, {}, []])",
               full);
}

TEST(SceneRecord, RequiredKeysAndTheArrayForm) {
  // In the array form the number in the message is the index of the first required value missing,
  // not the count given. `[]` and `["x"]` both report 1, because `$schema` at index 0 may be
  // absent and `name` at index 1 may not; two values report 3, as `seed` has a default and
  // `palette` does not. With ten values the text reader stops at the tenth, character 42, while
  // the tree already knows its full length.
  expect_scene_errors({
      at_end(R"({"palette": ["#000000"]})", "missing field `name`"),
      at_end(R"({})", "missing field `name`"),
      at_end(R"({"name": "a"})", "missing field `palette`"),
      at_end(R"([])", "invalid length 1, expected struct Scene with 9 elements"),
      at_end(R"(["x"])", "invalid length 1, expected struct Scene with 9 elements"),
      at_end(R"(["s", "a"])", "invalid length 3, expected struct Scene with 9 elements"),
      at_end(R"(["s", "a", 1])", "invalid length 3, expected struct Scene with 9 elements"),
      {R"([null, "a", 0, [], {}, [], {}, null, [], 0])", "trailing characters" + at(42),
       "invalid length 10, expected fewer elements in array"},
  });
}

TEST(SceneRecord, RefusesWhatItCannotHold) {
  // Keys are matched with their case, so `Seed` is unknown. An integer field refuses `1.0`
  // although it is whole, and `camera` refuses `null` because it is no optional. In the last row
  // both values are wrong: text meets `sky` first, the tree `camera`.
  expect_scene_errors({
      {R"({"Seed": 1})", "unknown field `Seed`, expected " + kSceneKeys + at(7),
       "unknown field `Seed`, expected " + kSceneKeys},
      {R"({"Elements": []})", "unknown field `Elements`, expected " + kSceneKeys + at(11),
       "unknown field `Elements`, expected " + kSceneKeys},
      {R"({"seed": -1})", "invalid value: integer `-1`, expected u64" + at(11),
       "invalid value: integer `-1`, expected u64"},
      {R"({"seed": 1.0})", "invalid type: floating point `1.0`, expected u64" + at(12),
       "invalid type: floating point `1.0`, expected u64"},
      {R"({"seed": null})", "invalid type: null, expected u64" + at(13), "invalid type: null, expected u64"},
      {R"({"$schema": 5})", "invalid type: integer `5`, expected a string" + at(13),
       "invalid type: integer `5`, expected a string"},
      {R"({"palette": "#ffffff"})", R"(invalid type: string "#ffffff", expected a sequence)" + at(21),
       R"(invalid type: string "#ffffff", expected a sequence)"},
      {R"({"palette": [1]})", "invalid type: integer `1`, expected a string" + at(14),
       "invalid type: integer `1`, expected a string"},
      {R"({"camera": null})", "invalid type: null, expected struct Camera" + at(15),
       "invalid type: null, expected struct Camera"},
      // Keys are taken in document order from text, in byte order from a tree.
      {R"({"sky": 5, "camera": "x"})", "invalid type: integer `5`, expected struct Sky" + at(9),
       R"(invalid type: string "x", expected struct Camera)"},
  });
  // The seed is 2^64, one past the largest u64, and the tree holds it as a floating-point number.
  // Only the two ends of the message are compared, which leaves open how that number is printed.
  const auto too_big = read_world_scene(R"({"name": "a", "palette": [], "seed": 18446744073709551616})");
  ASSERT_FALSE(too_big);
  EXPECT_TRUE(too_big.error().message.starts_with("invalid type: floating point")) << too_big.error().message;
  EXPECT_TRUE(too_big.error().message.ends_with("expected u64")) << too_big.error().message;
  EXPECT_FALSE(read_scene(R"({"name": "a", "palette": [], "seed": 18446744073709551616})"));
}

TEST(SceneRecord, ARepeatedKeyIsRefusedInTextAndKeptLastInATree) {
  const std::string json = R"({"name": "a", "name": "b", "palette": []})";
  // Position 20 is the closing quote of the second `name`, so the repetition is refused before its
  // value is read.
  EXPECT_EQ(message(read_scene(json)), "duplicate field `name`" + at(20));
  Scene b = scene_a();
  b.name = "b";
  // Comparing the result itself with a scene also covers the failure case: a result that holds an
  // error does not equal any scene.
  EXPECT_EQ(read_world_scene(json), b);
}

// ---- subjects ----

// The subject "b" from "m.glb", every other key at its default.
Subject subject_b() {
  // `face` and `points` default to an empty object and an empty string and are no optionals. That
  // is why `null` is refused for them in the tests below, while it is accepted for the six
  // optional fields.
  Subject want;
  want.id = "b";
  want.src = "m.glb";
  want.transform = std::nullopt;
  want.face = json::Object{};
  want.skin = std::nullopt;
  want.clip = std::nullopt;
  want.clip_beats = std::nullopt;
  want.anim = std::nullopt;
  want.points = "";
  want.bars = std::nullopt;
  return want;
}

constexpr std::array<json::Road, 2> kSceneRoads{json::kSceneTextRoad, json::kTreeRoad};

void expect_subject(std::string_view json, const Subject& want) {
  // Both roads must give the same subject. A failure on the text road leaves the helper before the
  // tree road is tried.
  for (const json::Road& road : kSceneRoads) {
    const auto read = json::read<Subject>(json, road);
    ASSERT_TRUE(read) << json << ": " << read.error().message;
    EXPECT_EQ(*read, want) << json;
  }
}

std::string subject_error(std::string_view json, const json::Road& road) {
  const auto read = json::read<Subject>(json, road);
  return read ? "ok" : read.error().message;
}

TEST(SubjectRecord, AbsentAndNullKeysTakeTheirDefaults) {
  expect_subject(R"({"id": "b", "src": "m.glb"})", subject_b());
  // Only `id` and `src` are required, so an array of two values is complete.
  expect_subject(R"(["b", "m.glb"])", subject_b());
  expect_subject(R"({"id": "b", "src": "m.glb", "transform": null, "skin": null, "clip": null, "clip_beats": null,)"
                 R"( "anim": null, "bars": null})",
                 subject_b());
  Subject full = subject_b();
  full.transform = core::scene::Transform{};
  full.skin = core::scene::SkinLook{};
  full.clip = "walk";
  full.clip_beats = 8;
  full.anim = core::bones::Anim{};
  full.points = "m.points.bin";
  full.bars = 3.0f;
  // All ten values by position. The fourth is the face, which stays an empty object, and the last
  // is the integer 3, read into the float field `bars`.
  expect_subject(R"(["b", "m.glb", {}, {}, {}, "walk", 8, {}, "m.points.bin", 3])", full);
}

TEST(SubjectRecord, KeepsItsFaceObjectWholeWithKeysInByteOrder) {
  // Byte order puts capitals before small letters, so `Wire` comes first and stays a key of its
  // own beside `wire`. The keys are given out of order to show the sorting on the text road too,
  // and the `null` entry has to survive.
  const std::string json = R"({"id": "b", "src": "m.glb", "face": {"wire": {"width": 2}, "eyes": null, "Wire": 1}})";
  for (const json::Road& road : kSceneRoads) {
    const auto read = json::read<Subject>(json, road);
    ASSERT_TRUE(read) << read.error().message;
    // Writing the object out as text makes the order of the keys part of the comparison.
    EXPECT_EQ(json::to_text(json::Value(read->face)), R"({"Wire":1,"eyes":null,"wire":{"width":2}})");
  }
}

TEST(SubjectRecord, RefusesWhatItCannotHold) {
  // Unlike `SceneRow`, one message serves both roads here, since these documents hold a single
  // problem and differ only in the position.
  struct Row {
    std::string json;
    std::string error;  // from the tree; from text the same with the position `column`
    int column;
  };
  // A missing key is noticed at the closing brace, so `{"id": "b"}` gives 11, its full length. A
  // scalar of the wrong type is reported at its last character, but a wrong array before its
  // bracket is taken: in `{"face": []}` that is 9, the blank in front of it. `id` is required at
  // index 0, so here an empty array does report length 0.
  const std::vector<Row> rows{
      {R"({"id": "b"})", "missing field `src`", 11},
      {R"({"src": "a"})", "missing field `id`", 12},
      {R"({})", "missing field `id`", 2},
      {R"([])", "invalid length 0, expected struct Subject with 10 elements", 2},
      {R"(["b"])", "invalid length 1, expected struct Subject with 10 elements", 5},
      {R"({"points": null})", "invalid type: null, expected a string", 15},
      {R"({"face": null})", "invalid type: null, expected a map", 13},
      {R"({"face": []})", "invalid type: sequence, expected a map", 9},
      {R"({"clip_beats": 8.0})", "invalid type: floating point `8.0`, expected u32", 18},
      {R"({"clip_beats": -8})", "invalid value: integer `-8`, expected u32", 17},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(subject_error(row.json, json::kSceneTextRoad), row.error + at(row.column)) << row.json;
    EXPECT_EQ(subject_error(row.json, json::kTreeRoad), row.error) << row.json;
  }
}

}  // namespace
