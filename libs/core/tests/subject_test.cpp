// The subject slot, the scene with a subject swapped in, the face merge and
// the face ease, on small scenes read from text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/scene.hpp"
#include "core/subject.hpp"
#include "json/parse.hpp"

namespace {

namespace scene = core::scene;
namespace subject = core::subject;

scene::Scene scene_of(const std::string& elements, const std::string& subjects = "[]") {
  // Both arguments are pasted in as JSON text, so each must be a complete array. The two palette
  // entries are the only colours these scenes have.
  auto read = scene::read_scene(R"({"name": "s", "palette": ["#000000", "#ffffff"], "elements": )" + elements +
                                R"(, "subjects": )" + subjects + "}");
  EXPECT_TRUE(read) << read.error().message;
  // An expectation does not stop the test, so a failed read returns an empty scene instead of
  // dereferencing a missing value.
  return read.value_or(scene::Scene{});
}

json::Value checked_tree(std::string_view text) {
  // The sorted tree holds its keys in byte order, whereas plain `json::parse` keeps them as
  // written. Tests below depend on that difference.
  auto value = json::parse(text, json::kSortedTree);
  EXPECT_TRUE(value) << text;
  return value.value_or(json::Value());
}

// Subject "b" with the face overrides `face`, as a world's tree gives them.
scene::Subject subject_b(std::string_view face) {
  scene::Subject b;
  b.id = "b";
  b.src = "b.glb";
  // `face` must be the text of an object, since `if_object` gives null for anything else. The
  // temporary tree lives until the end of this statement, long enough for the assignment.
  b.face = *checked_tree(face).if_object();
  return b;
}

// The result refers into `of`, so a caller passing a temporary scene must copy the model within
// the same statement. `std::get` throws if the element at `i` is not a model.
const scene::Model& model_at(const scene::Scene& of, std::size_t i) { return std::get<scene::Model>(of.elements[i]); }

// The slot is an index into all the elements, not just the models: the field at place 0 is
// counted, so the first model is at 1. An empty `face` object is enough to be preferred.
TEST(SubjectSlot, PrefersTheFirstModelWithAFaceElseTheFirstModel) {
  struct Row {
    std::string elements;
    std::optional<std::size_t> slot;
  };
  const std::vector<Row> rows{
      {R"([{"type": "field", "mesh": "cube", "layout": "ring", "count": 4, "radius": 2, "size": 0.5}, {"type": "model", "src": "a"}, {"type": "model", "src": "b", "face": {}}])", 2},
      {R"([{"type": "field", "mesh": "cube", "layout": "ring", "count": 4, "radius": 2, "size": 0.5}, {"type": "model", "src": "a"}, {"type": "model", "src": "b"}])", 1},
      {R"([{"type": "field", "mesh": "cube", "layout": "ring", "count": 4, "radius": 2, "size": 0.5}])", std::nullopt},
      {R"([])", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(subject::slot(scene_of(row.elements)), row.slot) << row.elements;
}

// Two models (the second with a face look and a clip), two subjects sharing an
// id, one with every override.
const std::string kModels = R"([{"type": "model", "src": "first.glb", "clip": "walk"},
  {"type": "model", "src": "base.glb", "role": "lead", "clip": "idle", "clip_speed": 2, "clip_beats": 8,
   "glow": 0.5, "transform": {"position": [1, 2, 3]}, "face": {"grid": 3}}])";
// The first "b" carries every override and the second must lose to it. "Base" differs from the
// reserved "base" only in case, and "plain" has nothing beyond its source.
const std::string kSubjects = R"([
  {"id": "b", "src": "b.glb", "transform": {"position": [4, 5, 6]}, "clip": "dance", "clip_beats": 4,
   "skin": {}, "anim": {"speed_gain": 2}, "face": {"cells": 10}},
  {"id": "b", "src": "second.glb"},
  {"id": "plain", "src": "plain.glb"},
  {"id": "Base", "src": "capital.glb"}])";

TEST(SubjectSceneWith, SwapsTheSlotModelAndKeepsTheRest) {
  const scene::Scene given = scene_of(kModels, kSubjects);
  // A copy to compare with after each swap, showing that `scene_with` works on its own scene and
  // leaves the given one unchanged.
  const scene::Scene kept = given;
  struct Row {
    std::string id;
    std::optional<std::string> src;  // of the slot; none: no scene
  };
  // "base", "back" and "face" all stand for the scene's own model. The names are matched by exact
  // case, so "Base" finds the subject. An unknown or empty id yields no scene.
  const std::vector<Row> rows{
      {"base", "base.glb"}, {"back", "base.glb"}, {"face", "base.glb"}, {"Base", "capital.glb"},
      {"b", "b.glb"},       {"plain", "plain.glb"}, {"nobody", std::nullopt}, {"", std::nullopt},
  };
  for (const Row& row : rows) {
    const auto swapped = subject::scene_with(given, row.id);
    // The result has two layers: the outer one carries an error, the inner one says whether there
    // is a scene. An unknown id is not an error, so the outer layer must still succeed.
    ASSERT_TRUE(swapped) << row.id << ": " << swapped.error();
    ASSERT_EQ(swapped->has_value(), row.src.has_value()) << row.id;
    EXPECT_EQ(given, kept) << row.id;
    if (!row.src) continue;
    // A base name returns the whole scene unchanged, so it is compared in full and the checks on a
    // swapped model are skipped.
    if (subject::is_base(row.id)) {
      EXPECT_EQ(**swapped, given) << row.id;
      continue;
    }
    // Element 1 is the slot because it is the model with a face. For "b" this also shows that the
    // first of the two subjects sharing the id is taken.
    EXPECT_EQ(model_at(**swapped, 1).src, *row.src) << row.id;
    EXPECT_EQ(model_at(**swapped, 0), model_at(given, 0)) << row.id;
    EXPECT_EQ((*swapped)->subjects, given.subjects) << row.id;
    EXPECT_EQ((*swapped)->name, given.name) << row.id;
  }
  // With no model there is nothing to swap, so even "base" gives no scene, and again without an
  // error.
  for (const std::string id : {"base", "b"}) {
    const auto none = subject::scene_with(scene_of(R"([{"type": "field", "mesh": "cube", "layout": "ring", "count": 4, "radius": 2, "size": 0.5}])", kSubjects), id);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value()) << id;
  }
}

TEST(SubjectSceneWith, TheSubjectsOverridesReplaceTheModelsOwn) {
  const scene::Scene given = scene_of(kModels, kSubjects);
  const scene::Model& base = model_at(given, 1);

  // The model is copied out before the temporary scene behind it is destroyed; binding a reference
  // here would leave it dangling.
  const scene::Model full = model_at(**subject::scene_with(given, "b"), 1);
  EXPECT_EQ(full.transform.position, (std::array{4.0f, 5.0f, 6.0f}));
  EXPECT_EQ(full.clip, "dance");
  EXPECT_EQ(full.clip_beats, 4u);
  // The base model's clip speed of 2 belongs to the clip it played, so it does not carry over to
  // the subject's clip and falls back to 1.
  EXPECT_EQ(full.clip_speed, 1.0f);
  EXPECT_TRUE(full.skin.has_value());
  ASSERT_TRUE(full.anim.has_value());
  EXPECT_EQ(full.anim->speed_gain, 2.0f);
  // The model's role "lead" is dropped in the swap, while its glow below is kept.
  EXPECT_FALSE(full.role.has_value());
  EXPECT_EQ(full.glow, base.glow);
  ASSERT_TRUE(full.face.has_value());
  // The face is merged instead of replaced: `cells` comes from the subject and `grid` from the
  // model.
  EXPECT_EQ(full.face->cells, 10.0f);
  EXPECT_EQ(full.face->grid, 3.0f);

  // A subject without overrides keeps the model's transform and face, but not its clip: the clip
  // and its beats are cleared and the speed returns to 1.
  const scene::Model plain = model_at(**subject::scene_with(given, "plain"), 1);
  EXPECT_EQ(plain.transform, base.transform);
  EXPECT_FALSE(plain.clip.has_value());
  EXPECT_FALSE(plain.clip_beats.has_value());
  EXPECT_EQ(plain.clip_speed, 1.0f);
  EXPECT_FALSE(plain.skin.has_value());
  EXPECT_FALSE(plain.anim.has_value());
  EXPECT_EQ(plain.face, base.face);

  // A model without a face look: the overrides over the look's defaults.
  const scene::Scene faceless = scene_of(R"([{"type": "model", "src": "a"}])", kSubjects);
  const scene::Model built = model_at(**subject::scene_with(faceless, "b"), 0);
  // Building the expected look from the defaults plus one field checks that nothing else was
  // changed.
  scene::FaceLook expected;
  expected.cells = 10.0f;
  EXPECT_EQ(built.face, expected);
  // With no look on the model and no overrides on the subject, no face is made up.
  EXPECT_FALSE(model_at(**subject::scene_with(faceless, "plain"), 0).face.has_value());
}

TEST(SubjectModelOf, MergesFaceOverridesAtEveryDepthOrNamesTheFault) {
  scene::Scene given = scene_of(R"([{"type": "model", "src": "a", "face": {"deform": {"twist": 0.3}}}])");
  // The eyes are switched on so that a null override has something to clear.
  std::get<scene::Model>(given.elements[0]).face->eyes.emplace();
  const scene::Scene kept = given;
  // Just the beginning of the message is given, because it goes on to list every key of the look.
  const std::string unknown_start = "subject b: face: unknown field `colour`, expected one of `color`, ";
  struct Row {
    std::string face;
    std::string error;  // empty: the look reads
  };
  // A null is accepted only where the field is optional: it removes `eyes` but is refused for
  // `color`. Every fault names the subject and the part it came from.
  const std::vector<Row> rows{
      {R"({"deform": {"explode": 0.5}})", ""},
      {R"({"eyes": null})", ""},
      {R"({"color": null})", "subject b: face: invalid type: null, expected usize"},
      {R"({"grid": "x"})", R"(subject b: face: invalid type: string "x", expected f32)"},
      {R"({"colour": 1})", unknown_start},
  };
  for (const Row& row : rows) {
    // Each row starts from a fresh copy, so the subject added for one row is not seen by the next.
    scene::Scene with = given;
    with.subjects.push_back(subject_b(row.face));
    const auto swapped = subject::scene_with(with, "b");
    EXPECT_EQ(given, kept);
    if (!row.error.empty()) {
      ASSERT_FALSE(swapped) << row.face;
      // A prefix comparison serves both kinds of row: the messages given in full and the one given
      // only by its start.
      EXPECT_TRUE(swapped.error().starts_with(row.error)) << swapped.error();
      continue;
    }
    ASSERT_TRUE(swapped) << row.face << ": " << swapped.error();
    const scene::FaceLook& look = *model_at(**swapped, 0).face;
    // Two rows expect success, told apart by their text: the one with `deform` must keep the eyes,
    // and the other must have cleared them.
    if (row.face.contains("deform")) {
      EXPECT_EQ(look.deform.explode, 0.5f);
      EXPECT_EQ(look.deform.twist, 0.3f);  // a shallow merge would reset it
      EXPECT_TRUE(look.eyes.has_value());
    } else {
      EXPECT_FALSE(look.eyes.has_value());
    }
  }
  // The unknown key's text lists all 106 keys of the look.
  scene::Scene with = given;
  with.subjects.push_back(subject_b(R"({"colour": 1})"));
  const std::string error = subject::scene_with(with, "b").error();
  // Each name in the message stands between two backticks, so half their number is the number of
  // names: the 106 keys plus the unknown `colour` itself.
  EXPECT_EQ(std::ranges::count(error, '`') / 2, 107) << error;
}

TEST(SubjectModelOf, VisitsOverridesInByteOrderWhateverTheDocumentOrder) {
  // Read from scene text, the face object keeps document order; "deform" as
  // a whole object must not undo the later-in-bytes nested key.
  const scene::Scene given = scene_of(R"([{"type": "model", "src": "a", "face": {}}])",
                                      R"([{"id": "b", "src": "b", "face": {"skin": 0.5, "cells": 3}}])");
  // The look is copied because the scene holding it is a temporary that ends with this statement.
  const scene::FaceLook look = *model_at(**subject::scene_with(given, "b"), 0).face;
  EXPECT_EQ(look.skin, 0.5f);
  EXPECT_EQ(look.cells, 3.0f);
}

// Writes a value tree compactly, keys in the order the object holds them.
std::string text_of(const json::Value& value) {
  if (value.is_null()) return "null";
  // The letters u, i and f mark the kind of number, so an unsigned 2, a signed 2 and a float 2
  // give different texts and a change of kind fails the comparison.
  if (const auto* u = value.if_unsigned()) return "u" + std::to_string(*u);
  if (const auto* i = value.if_signed()) return "i" + std::to_string(*i);
  if (const auto* f = value.if_float()) {
    // Nine significant digits need far less than 32 characters, even with a sign, the leading
    // letter and a three-digit exponent.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "f%.9g", *f);
    return buffer;
  }
  if (const auto* s = value.if_string()) return "\"" + std::string(s->view()) + "\"";
  // `if_bool` gives a pointer, so the first test asks whether this is a boolean and the second
  // reads its value.
  if (const auto* b = value.if_bool()) return *b ? "true" : "false";
  std::string out;
  if (const auto* array = value.if_array()) {
    // An empty `out` marks the first item, which gets no comma. This works because no value is
    // written as an empty text, not even an empty array or string.
    for (const auto& item : *array) out += (out.empty() ? "" : ",") + text_of(item);
    return "[" + out + "]";
  }
  // Every other kind has returned by now, so the value must be an object and the pointer can be
  // dereferenced.
  for (const auto& member : *value.if_object())
    out += (out.empty() ? "" : ",") + std::string(member.key.view()) + ":" + text_of(member.value);
  return "{" + out + "}";
}

TEST(SubjectJson, MergeReplacesAllButObjectsAndBlendKeepsTheNumberKinds) {
  struct MergeRow {
    std::string target, patch, merged;
  };
  // Objects are merged key by key, while arrays and plain values are replaced whole. A null in the
  // patch is stored as a value and does not delete the key. A target that is not an object, like
  // 5, gives way to the patch entirely.
  const std::vector<MergeRow> merges{
      {R"({"o": {"x": 0, "y": 2}})", R"({"o": {"x": 1}})", "{o:{x:u1,y:u2}}"},
      {R"({"a": [1, 2, 3]})", R"({"a": [1]})", "{a:[u1]}"},
      {R"({"a": {"x": 1}})", R"({"a": null})", "{a:null}"},
      {R"({"a": 1})", R"({"z": {"b": 1, "a": 2}})", "{a:u1,z:{a:u2,b:u1}}"},
      {R"(5)", R"({"k": 1})", "{k:u1}"},
  };
  for (const MergeRow& row : merges) {
    // The target is sorted but the patch keeps its written order. The new object {"b": 1, "a": 2}
    // must still come out as a, b, so the merge sorts what it inserts.
    json::Value target = checked_tree(row.target);
    // The patch as scene text keeps it: document order.
    subject::merge_json(target, *json::parse(row.patch));
    EXPECT_EQ(text_of(target), row.merged) << row.target << " <- " << row.patch;
  }

  struct BlendRow {
    json::Value a, b;
    double t;
    std::string blended;
  };
  const double nan = std::nan("");
  // Two integers are not mixed; they switch to the second at t = 0.5. One float on either side is
  // enough to blend: 2 and 4.0 at 0.25 give 2.5. Arrays of equal length blend item by item, and
  // those of unequal length switch whole. A key found on one side only is also subject to the
  // halfway switch, so `q` is present at 0.3 and gone at 0.7.
  const std::vector<BlendRow> blends{
      {0.0, 1.0, 0.25, "f0.25"},
      {std::uint64_t{2}, std::uint64_t{4}, 0.25, "u2"},
      {std::uint64_t{2}, std::uint64_t{4}, 0.5, "u4"},
      {std::int64_t{-2}, std::uint64_t{4}, 0.75, "u4"},
      {std::uint64_t{2}, 4.0, 0.25, "f2.5"},
      {std::int64_t{-2}, 2.0, 0.5, "f0"},
      {checked_tree("[0.0, 1.0]"), checked_tree("[1.0]"), 0.3, "[f0,f1]"},
      {checked_tree("[0.0, 1]"), checked_tree("[1.0, 3]"), 0.3, "[f0.3,u1]"},
      {checked_tree(R"({"p": 0.0, "q": 1})"), checked_tree(R"({"p": 1.0})"), 0.7, "{p:f0.7}"},
      {checked_tree(R"({"p": 0.0, "q": 1})"), checked_tree(R"({"p": 1.0})"), 0.3, "{p:f0.3,q:u1}"},
      {1e308, 1.5e308, 0.5, "f1.25e+308"},
      {-1.7e308, 1.7e308, 0.25, "f1.7e+308"},  // b - a overflows: b unchanged
      {0.0, 1.0, nan, "f1"},                    // NaN factor: b
      {std::uint64_t{2}, std::uint64_t{4}, nan, "u4"},
      {"x", "y", 0.49, "\"x\""},
      {true, 1.0, 0.6, "f1"},
      {json::Value(), 1.0, 0.2, "null"},
  };
  for (const BlendRow& row : blends)
    EXPECT_EQ(text_of(subject::blend_json(row.a, row.b, row.t)), row.blended)
        << text_of(row.a) << " .. " << text_of(row.b) << " at " << row.t;

  // Objects read in document order come out in ascending key order, nested too.
  const json::Value a = *json::parse(R"({"z": 0.0, "a": {"y": 1, "b": 2}})");
  // "m" exists only on this side, so it appears in the result at 0.5 but not at 0.25.
  const json::Value b = *json::parse(R"({"z": 1.0, "a": {"y": 3, "b": 4}, "m": 1})");
  EXPECT_EQ(text_of(subject::blend_json(a, b, 0.5)), "{a:{b:u4,y:u3},m:u1,z:f0.5}");
  EXPECT_EQ(text_of(subject::blend_json(a, b, 0.25)), "{a:{b:u2,y:u1},z:f0.25}");
}

TEST(SubjectEaseFace, BlendsFloatsAndSwitchesTheRestAtHalfway) {
  scene::FaceLook from;
  scene::FaceLook to;
  to.grid = 10.0f;  // from 6
  to.color = 5;     // from 1
  to.eyes.emplace();
  to.eyes->radius = 0.5f;
  // At the ends, the eased look is compared with a look that has been written to a value tree and
  // read back, so any change made by that trip alone does not count as a fault of the easing.
  const auto round_trip = [](const scene::FaceLook& look) {
    return *scene::face_look_from_value(scene::face_look_to_value(look));
  };
  EXPECT_EQ(subject::ease_face(from, to, 0.0f), round_trip(from));
  // Factors outside 0..1 act like the nearest end: −1 like 0, and 1.5 like 1.
  EXPECT_EQ(subject::ease_face(from, to, -1.0f), round_trip(from));
  EXPECT_EQ(subject::ease_face(from, to, 1.0f), round_trip(to));
  EXPECT_EQ(subject::ease_face(from, to, 1.5f), subject::ease_face(from, to, 1.0f));

  struct Row {
    float t;
    float grid;
    std::size_t color;
    bool eyes;
  };
  // The grid follows 6 + 4t, so 0.49 gives 7.96. The colour index is an integer and jumps from 1
  // to 5 at one half, the same moment at which the eyes appear.
  for (const Row& row : {Row{0.25f, 7.0f, 1, false}, Row{0.49f, 7.96f, 1, false}, Row{0.5f, 8.0f, 5, true},
                         Row{0.75f, 9.0f, 5, true}}) {
    const scene::FaceLook eased = subject::ease_face(from, to, row.t);
    EXPECT_FLOAT_EQ(eased.grid, row.grid) << row.t;
    EXPECT_EQ(eased.color, row.color) << row.t;
    EXPECT_EQ(eased.eyes.has_value(), row.eyes) << row.t;
    if (row.eyes) {
      EXPECT_EQ(eased.eyes->radius, 0.5f) << row.t;  // present on one side only: copied whole
    }
  }
}

TEST(BoneDriver, MaxRadHoldsTheAngleTo45DegreesAndCameraIsTheDefaultTarget) {
  // The angle is limited to 0..45 degrees before conversion, so 90 and 45 give the same radians,
  // −5 gives 0, and so does NaN.
  for (const auto& [deg, rad] : std::vector<std::pair<float, float>>{
           {90.0f, 0.7853982f}, {-5.0f, 0.0f}, {30.0f, 0.5235988f}, {45.0f, 0.7853982f}, {std::nanf(""), 0.0f}}) {
    core::bones::BoneDriver driver;
    driver.max_deg = deg;
    EXPECT_FLOAT_EQ(driver.max_rad(), rad) << deg;
  }
  EXPECT_EQ(core::bones::camera(), "camera");
  // Both the function and the default target are checked against the literal, so changing just one
  // of them is caught.
  EXPECT_EQ(core::bones::BoneDriver{}.target, "camera");
}

}  // namespace
