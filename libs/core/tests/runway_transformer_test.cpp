// The runway's transformer and cable records on the three roads.
#include "core/runway_transformer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::runway::Cable;
using core::runway::Transformer;

// The unknown-field message is compared character for character, so the keys stand here in the
// order the reader lists them. That is also the order of the array forms below. A field added to
// the record, renamed or moved needs the same change here.
const std::string kTransformerKeys = "one of `enabled`, `phrase`, `first`, `bars`, `cooldown`, `ease_beats`, `seed`";
const std::string kCableKeys = "one of `count`, `links`, `spacing`, `area`, `speed`, `amplitude`, `twist`, `seed`";

// The array form gives the values by position, in the order of the key list: 7 for the transformer
// and 8 for the cable, the numbers handed to `one_value_too_many` further down. Every value
// differs from its field's default (`false` against `true`, 500 against 4), so a field the reader
// skipped would show up as a mismatch.
const std::string kFullTransformer = "[false, 4, 2, [5, 6], [1, 2], 8, 99]";
const std::string kFullCable = "[500, 12, 0.5, [1, 2, 3], 0.25, 2, 0.5, 7]";

TEST(RunwayTransformerRecords, DefaultsAreTheTablesValues) {
  // The defaults are written out by name instead of as `Transformer{}`, which would agree with the
  // record whatever it held. Designated initialisers must follow declaration order, so this also
  // ties the test to the order of the fields.
  core_test::expect_defaults(Transformer{.enabled = true,
                                         .phrase = 8.0f,
                                         .first = 8.0f,
                                         .bars = {4.0f, 8.0f},
                                         .cooldown = {8.0f, 24.0f},
                                         .ease_beats = 4.0f,
                                         .seed = 0});
  core_test::expect_defaults(Cable{.count = 4,
                                   .links = 48,
                                   .spacing = 0.28f,
                                   .area = {14.0f, 4.0f, 40.0f},
                                   .speed = 0.05f,
                                   .amplitude = 1.5f,
                                   .twist = 0.9f,
                                   .seed = 0});
}

TEST(RunwayTransformerRecords, ReadTheSameOnEveryRoad) {
  core_test::expect_values<Transformer>({
      {kFullTransformer,
       [](Transformer& t) {
         // Positional initialisation mirrors the array text value for value, so two neighbours of
         // one type read in the wrong order, such as `phrase` and `first` (4 and 2), do not
         // compare equal.
         t = Transformer{false, 4, 2, {5, 6}, {1, 2}, 8, 99};
       }},
      {"[false]", [](Transformer& t) { t.enabled = false; }},
      // Ranges are kept as written; the weight logic limits them.
      {R"({"bars": [1, 20], "cooldown": [-3, 2], "seed": 18446744073709551615})",
       [](Transformer& t) {
         t.bars = {1, 20};
         // The negative lower end must come through unchanged: reading neither clamps a range nor
         // refuses it.
         t.cooldown = {-3, 2};
         // This is 2^64 - 1, the largest u64. A double cannot hold it (the nearest one is 2^64),
         // so the seed has to stay an integer the whole way.
         t.seed = 18446744073709551615ull;
       }},
  });
  core_test::expect_values<Cable>({
      {kFullCable,
       [](Cable& c) {
         c = Cable{500, 12, 0.5f, {1, 2, 3}, 0.25f, 2, 0.5f, 7};
       }},
      {R"({"count": 500})", [](Cable& c) { c.count = 500; }},
      {R"({"links": 4294967295})", [](Cable& c) { c.links = 4294967295u; }},
  });
}

TEST(RunwayTransformerRecords, RefuseWhatTheyCannotHold) {
  const auto transformer = read_as<Transformer>;
  const auto cable = read_as<Cable>;
  // A row holds the reader, the document, the error from text with its position, and the error
  // without one. The position is the last character taken in: in `{"enabled": 1}` the brace, the
  // key, the colon and the blank make 12, and the refused `1` is the 13th. A short array is
  // reported at its closing bracket, so `{"bars": [4]}` gives 12. For `links`, 4294967296 is 2^32,
  // one more than the largest value accepted above.
  core_test::expect_outcomes({
      {transformer, R"({"weight": 1})", "unknown field `weight`, expected " + kTransformerKeys + at(9),
       "unknown field `weight`, expected " + kTransformerKeys},
      {cable, R"({"rows": 1})", "unknown field `rows`, expected " + kCableKeys + at(7),
       "unknown field `rows`, expected " + kCableKeys},
      core_test::one_value_too_many(transformer, kFullTransformer, 7),
      core_test::one_value_too_many(cable, kFullCable, 8),
      {transformer, "1", "invalid type: integer `1`, expected struct Transformer" + at(1),
       "invalid type: integer `1`, expected struct Transformer"},
      {cable, R"("cable")", R"(invalid type: string "cable", expected struct Cable)" + at(7),
       R"(invalid type: string "cable", expected struct Cable)"},
      {transformer, R"({"enabled": 1})", "invalid type: integer `1`, expected a boolean" + at(13),
       "invalid type: integer `1`, expected a boolean"},
      {transformer, R"({"bars": [4]})", "invalid length 1, expected an array of length 2" + at(12),
       "invalid length 1, expected an array of length 2"},
      {transformer, R"({"cooldown": 8})", "invalid type: integer `8`, expected an array of length 2" + at(14),
       "invalid type: integer `8`, expected an array of length 2"},
      {transformer, R"({"seed": -1})", "invalid value: integer `-1`, expected u64" + at(11),
       "invalid value: integer `-1`, expected u64"},
      {transformer, R"({"seed": 1.5})", "invalid type: floating point `1.5`, expected u64" + at(12),
       "invalid type: floating point `1.5`, expected u64"},
      {cable, R"({"area": [1, 2]})", "invalid length 2, expected an array of length 3" + at(15),
       "invalid length 2, expected an array of length 3"},
      {cable, R"({"count": -1})", "invalid value: integer `-1`, expected u32" + at(12),
       "invalid value: integer `-1`, expected u32"},
      {cable, R"({"links": 4294967296})", "invalid value: integer `4294967296`, expected u32" + at(20),
       "invalid value: integer `4294967296`, expected u32"},
      {cable, R"({"count": 2.5})", "invalid type: floating point `2.5`, expected u32" + at(13),
       "invalid type: floating point `2.5`, expected u32"},
      {cable, R"({"spacing": null})", "invalid type: null, expected f32" + at(16), "invalid type: null, expected f32"},
  });
  // Both values would be valid, so it is the repetition itself that is refused. On this road the
  // message carries no position.
  EXPECT_EQ(read_as<Cable>(R"({"seed": 1, "seed": 2})", json::kBufferRoad), "duplicate field `seed`");
}

}  // namespace
