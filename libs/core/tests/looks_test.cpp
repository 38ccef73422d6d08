// The transform, skin look and body look records on the three roads.
#include <gtest/gtest.h>

#include <string>

#include "core/looks.hpp"
#include "core/transform.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::scene::BodyLook;
using core::scene::BodyState;
using core::scene::SkinLook;
using core::scene::Transform;

// The key lists stand word for word as the unknown-field messages print them, in the order the
// arrays below give their values. A key added, renamed or moved in a record must be changed here
// too, or the refusal rows fail.
const std::string kTransformKeys = "one of `position`, `rotation`, `scale`";
const std::string kSkinKeys =
    "one of `roughness`, `spec`, `wet_roughness`, `wet`, `normal`, `normal_strength`, `ao`, `ao_strength`, `wrap`, "
    "`metal`";
const std::string kBodyKeys = "one of `emit`, `rim`, `dot_emit`, `dot_cells`, `dot_size`, `dot_keep`, `states`";
const std::string kBodyStates = "one of `solid`, `dots`, `off`";

// Full arrays hold one value for each key, in key order: 3, 10 and 7 of them. The refusal test
// passes those counts along with the same strings, so a new field changes the string and its count
// together.
const std::string kFullTransform = "[[1, 2, 3], [10, 20, 30], 2]";
const std::string kFullSkin = R"([0.1, 0.2, 0.3, 0.4, "n.png", 0.5, "ao.png", 0.6, 0.7, 0.8])";
const std::string kFullBody = R"([1, 2, 3, 4, 5, 6, ["dots", "off"]])";

// Each default is written as a literal instead of being taken from a default-constructed record,
// so changing an initializer in the header makes this test fail.
TEST(LookRecords, EmptyObjectsGiveTheTablesDefaults) {
  core_test::expect_defaults(Transform{.position = {0.0f, 0.0f, 0.0f}, .rotation = {0.0f, 0.0f, 0.0f}, .scale = 1.0f});
  core_test::expect_defaults(SkinLook{.roughness = 0.5f,
                                      .spec = 1.0f,
                                      .wet_roughness = 0.15f,
                                      .wet = 0.4f,
                                      .normal = std::nullopt,
                                      .normal_strength = 1.0f,
                                      .ao = std::nullopt,
                                      .ao_strength = 1.0f,
                                      .wrap = 0.3f,
                                      .metal = 0.0f});
  core_test::expect_defaults(BodyLook{.emit = 6.0f,
                                      .rim = 0.5f,
                                      .dot_emit = 3.0f,
                                      .dot_cells = 60.0f,
                                      .dot_size = 0.22f,
                                      .dot_keep = 0.7f,
                                      .states = {}});
}

// A row pairs a text with the change it makes to a record of defaults, so what the function leaves
// alone must keep its default. `[[1, 2, 3]]` fills from the front: position is set, rotation stays
// zero and scale stays 1.
TEST(LookRecords, ReadTheSameOnEveryRoad) {
  core_test::expect_values<Transform>({
      {kFullTransform, [](Transform& t) { t = Transform{{1, 2, 3}, {10, 20, 30}, 2}; }},
      {"[[1, 2, 3]]", [](Transform& t) { t.position = {1, 2, 3}; }},
      {R"({"scale": 2})", [](Transform& t) { t.scale = 2.0f; }},
  });
  // Null for an optional string reads like an absent key, hence the function that changes nothing.
  // The plain number `scale` refuses null below.
  core_test::expect_values<SkinLook>({
      {kFullSkin,
       [](SkinLook& s) { s = SkinLook{0.1f, 0.2f, 0.3f, 0.4f, "n.png", 0.5f, "ao.png", 0.6f, 0.7f, 0.8f}; }},
      {R"({"normal": null, "ao": null})", [](SkinLook&) {}},
  });
  // The states keep their order and their repeats: four entries in, four out. A keyword may also
  // stand as an object with a null value, so `{"off": null}` equals `"off"`.
  core_test::expect_values<BodyLook>({
      {kFullBody, [](BodyLook& b) { b = BodyLook{1, 2, 3, 4, 5, 6, {BodyState::Dots, BodyState::Off}}; }},
      // Kept as written: the renderer limits the dot size where it draws.
      {R"({"dot_size": 2})", [](BodyLook& b) { b.dot_size = 2.0f; }},
      {R"({"states": ["off", "dots", {"off": null}, "off"]})",
       [](BodyLook& b) { b.states = {BodyState::Off, BodyState::Dots, BodyState::Off, BodyState::Off}; }},
  });
}

TEST(LookRecords, RefuseWhatTheyCannotHold) {
  // Naming the three readers lets one table mix records, with the first entry of a row choosing
  // which one reads the text.
  const auto transform = read_as<Transform>;
  const auto skin = read_as<SkinLook>;
  const auto body = read_as<BodyLook>;
  // After the text comes the message with a position, then the one without; a further entry stands
  // where the last road answers differently. Positions count characters from 1 and point at the
  // last one consumed: in `{"Scale": 2}` the quote that closes the key is the 8th, and in
  // `{"position": [1, 2]}` the closing bracket is the 19th. With four numbers the text road stops
  // at the fourth, character 24.
  core_test::expect_outcomes({
      {transform, R"({"Scale": 2})", "unknown field `Scale`, expected " + kTransformKeys + at(8),
       "unknown field `Scale`, expected " + kTransformKeys},
      {skin, R"({"rough": 1})", "unknown field `rough`, expected " + kSkinKeys + at(8),
       "unknown field `rough`, expected " + kSkinKeys},
      {body, R"({"state": []})", "unknown field `state`, expected " + kBodyKeys + at(8),
       "unknown field `state`, expected " + kBodyKeys},
      core_test::one_value_too_many(transform, kFullTransform, 3),
      core_test::one_value_too_many(skin, kFullSkin, 10),
      core_test::one_value_too_many(body, kFullBody, 7),
      {transform, R"({"position": [1, 2]})", "invalid length 2, expected an array of length 3" + at(19),
       "invalid length 2, expected an array of length 3"},
      {transform, R"({"position": [1, 2, 3, 4]})", "trailing characters" + at(24),
       "invalid length 4, expected fewer elements in array", "invalid length 4, expected 3 elements in sequence"},
      {transform, R"({"scale": null})", "invalid type: null, expected f32" + at(14),
       "invalid type: null, expected f32"},
      {transform, R"({"rotation": null})", "invalid type: null, expected an array of length 3" + at(17),
       "invalid type: null, expected an array of length 3"},
      {transform, "2", "invalid type: integer `2`, expected struct Transform" + at(1),
       "invalid type: integer `2`, expected struct Transform"},
      {skin, R"({"normal": 1})", "invalid type: integer `1`, expected a string" + at(12),
       "invalid type: integer `1`, expected a string"},
      {body, R"({"states": ["Dots"]})", "unknown variant `Dots`, expected " + kBodyStates + at(18),
       "unknown variant `Dots`, expected " + kBodyStates},
      // An empty object as a keyword's value is buffered content's alone.
      {body, R"({"states": ["dots", {"off": {}}]})", "invalid type: map, expected unit" + at(28),
       "invalid type: map, expected unit", "ok"},
      {body, R"({"states": ["dots", {"off": 1}]})", "invalid type: integer `1`, expected unit" + at(29),
       "invalid type: integer `1`, expected unit"},
  });
}

}  // namespace
