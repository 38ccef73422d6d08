// The runway's piece, material and strip records on the three roads.
#include "core/runway_piece.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::runway::Cable;
using core::runway::Mat;
using core::runway::Piece;
using core::runway::Strip;
using core::runway::StripPattern;
using core::scene::Transform;

// The reader's refusal is compared with this text character for character, so backquotes, commas
// and order all count. The order is also that of the positional form: the ten names here line up
// with the ten values of kFullPiece.
const std::string kPieceKeys =
    "one of `src`, `mat`, `transform`, `alt`, `mirror`, `cable`, `follow`, `snap`, `deconstruct`, `debris`";
const std::string kMatKeys =
    "one of `base`, `roughness`, `metallic`, `grooves`, `normal`, `emissive`, `emissive_palette`, `intensity`, "
    "`strip`, `wear`, `rim`";
const std::string kStripKeys = "one of `pattern`, `speed`, `length`, `segments`, `beat`";
// The refusal of `glow` prints these names in full and in this order, so adding, renaming or
// reordering a pattern changes this text too.
const std::string kPatterns = "one of `solid`, `chase`, `trace`, `pulse`, `switch`";

// Array form carries no field names, so a value's place decides where it lands: `{"scale": 2}` is
// third and fills transform, `{"position": [1, 2, 3]}` is fourth and fills alt. A new Piece field
// means extending this array, the key list and the count of 10 passed to one_value_too_many.
const std::string kFullPiece =
    R"(["a.glb", "steel", {"scale": 2}, {"position": [1, 2, 3]}, true, {"count": 8}, true, true, true, true])";
// The fractions are exact in binary, so they equal the float literals of the expected Mat without
// rounding. Neighbouring numbers differ, so that two swapped fields, such as roughness 0.25 and
// metallic 0.5, would show as a mismatch.
const std::string kFullMat = R"([[1, 1, 1], 0.25, 0.5, 0.75, 2, [1, 0, 0], 3, 4, ["chase"], 0.125, 0.0625])";
const std::string kFullStrip = R"(["trace", 1, 2, 3, 4])";

TEST(RunwayPieceRecords, DefaultsAreTheTablesValues) {
  // The numbers are spelled out instead of taken from `Strip{}`, so a default changed in the
  // header fails here. The same strip then serves as the nested default of Mat, which ties the two
  // records together.
  const Strip strip{.pattern = StripPattern::Solid, .speed = 0.5f, .length = 0.3f, .segments = 4.0f, .beat = 0.5f};
  core_test::expect_defaults(strip);
  core_test::expect_defaults(Mat{.base = {0.05f, 0.05f, 0.05f},
                                 .roughness = 0.5f,
                                 .metallic = 0.0f,
                                 .grooves = 0.0f,
                                 .normal = 1.0f,
                                 .emissive = {0.0f, 0.0f, 0.0f},
                                 .emissive_palette = std::nullopt,
                                 .intensity = 0.0f,
                                 .strip = strip,
                                 .wear = 0.0f,
                                 .rim = 0.0f});
  // alt and cable start empty, whereas transform starts as a real Transform with scale 1. Code
  // that reads a default Piece must therefore test the two optionals before using them, but not
  // transform.
  core_test::expect_defaults(Piece{.src = "",
                                   .mat = "",
                                   .transform = Transform{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1.0f},
                                   .alt = std::nullopt,
                                   .mirror = false,
                                   .cable = std::nullopt,
                                   .follow = false,
                                   .snap = false,
                                   .deconstruct = false,
                                   .debris = false});
}

TEST(RunwayPieceRecords, ReadTheSameOnEveryRoad) {
  // A row pairs JSON text with an edit to a record that starts out at its defaults. An empty edit
  // thus states that the text changes nothing: `null` for alt or cable gives the same Piece as
  // leaving the key out.
  core_test::expect_values<Piece>({
      {kFullPiece,
       [](Piece& p) {
         // Nested objects fill what they name and leave the rest at its default, so `{"scale": 2}`
         // keeps the other two members of Transform at zero, and `{"count": 8}` sets nothing but
         // count in Cable.
         p = Piece{"a.glb",
                   "steel",
                   Transform{.scale = 2},
                   Transform{.position = {1, 2, 3}},
                   true,
                   Cable{.count = 8},
                   true,
                   true,
                   true,
                   true};
       }},
      {R"({"alt": null, "cable": null})", [](Piece&) {}},
      {R"({"alt": {}, "cable": []})",
       [](Piece& p) {
         // An empty object or array counts as a value, unlike `null`: the optional becomes engaged
         // and holds a record of defaults.
         p.alt = Transform{};
         p.cable = Cable{};
       }},
      {R"({"cable": {"count": 500}})", [](Piece& p) { p.cable = Cable{.count = 500}; }},
  });
  core_test::expect_values<Mat>({
      {kFullMat,
       [](Mat& m) {
         // `["chase"]` is shorter than Strip, which is allowed: the first field is set and speed,
         // length, segments and beat keep 0.5, 0.3, 4 and 0.5.
         m = Mat{{1, 1, 1}, 0.25f,  0.5f, 0.75f, 2, {1, 0, 0}, 3, 4, Strip{.pattern = StripPattern::Chase},
                 0.125f,    0.0625f};
       }},
      {R"({"emissive_palette": null})", [](Mat&) {}},
      {R"({"emissive_palette": 2})", [](Mat& m) { m.emissive_palette = 2; }},
      // Checked against the palette (world slots included) by the scene's validation.
      {R"({"emissive_palette": 66})", [](Mat& m) { m.emissive_palette = 66; }},
      {R"({"strip": {"pattern": "switch"}})", [](Mat& m) { m.strip.pattern = StripPattern::Switch; }},
  });
  // A pattern can be written as the plain string or as an object whose single key is the name,
  // with `null` as its value. Both spellings give the same enum value.
  core_test::expect_values<Strip>({
      {kFullStrip,
       [](Strip& s) {
         s = Strip{StripPattern::Trace, 1, 2, 3, 4};
       }},
      {R"(["chase"])", [](Strip& s) { s.pattern = StripPattern::Chase; }},
      {R"({"segments": 6})", [](Strip& s) { s.segments = 6.0f; }},
      {R"({"pattern": {"pulse": null}})", [](Strip& s) { s.pattern = StripPattern::Pulse; }},
  });
}

TEST(RunwayPieceRecords, ReadAKeywordObjectWithAnEmptyValueFromBufferedContent) {
  // The table above has `null` behind the keyword; here an empty object stands in its place. The
  // expectation is made for the buffered road alone, which is why it sits outside the tables that
  // cover all the roads.
  EXPECT_EQ(json::read<Strip>(R"({"pattern": {"pulse": {}}})", json::kBufferRoad),
            (Strip{.pattern = StripPattern::Pulse}));
}

TEST(RunwayPieceRecords, RefuseWhatTheyCannotHold) {
  const auto piece = read_as<Piece>;
  const auto mat = read_as<Mat>;
  const auto strip = read_as<Strip>;
  // A row holds the reader, the text, the message when reading straight from text, and the message
  // without a position for the other roads; a fifth entry appears where those two word it
  // differently. The number in at() is a column counted from 1: in `{"src": null}` the `null` ends
  // at 12. Note the split for emissive_palette: -1 is an integer out of range, an invalid value,
  // while 2.5 is an invalid type.
  core_test::expect_outcomes({
      {piece, R"({"model": "a.glb"})", "unknown field `model`, expected " + kPieceKeys + at(8),
       "unknown field `model`, expected " + kPieceKeys},
      {mat, R"({"color": 1})", "unknown field `color`, expected " + kMatKeys + at(8),
       "unknown field `color`, expected " + kMatKeys},
      {strip, R"({"colour": 1})", "unknown field `colour`, expected " + kStripKeys + at(9),
       "unknown field `colour`, expected " + kStripKeys},
      core_test::one_value_too_many(piece, kFullPiece, 10),
      core_test::one_value_too_many(mat, kFullMat, 11),
      core_test::one_value_too_many(strip, kFullStrip, 5),
      {strip, R"(["chase", 1, 2, 3, 4, 5])", "trailing characters" + at(23),
       "invalid length 6, expected fewer elements in array", "invalid length 6, expected 5 elements in sequence"},
      {piece, R"({"mirror": 1})", "invalid type: integer `1`, expected a boolean" + at(12),
       "invalid type: integer `1`, expected a boolean"},
      {piece, R"({"src": null})", "invalid type: null, expected a string" + at(12),
       "invalid type: null, expected a string"},
      {piece, R"({"transform": null})", "invalid type: null, expected struct Transform" + at(18),
       "invalid type: null, expected struct Transform"},
      {piece, R"({"cable": {"area": [1, 2]}})", "invalid length 2, expected an array of length 3" + at(25),
       "invalid length 2, expected an array of length 3"},
      {piece, "7", "invalid type: integer `7`, expected struct Piece" + at(1),
       "invalid type: integer `7`, expected struct Piece"},
      {mat, R"({"strip": null})", "invalid type: null, expected struct Strip" + at(14),
       "invalid type: null, expected struct Strip"},
      {mat, R"({"base": [1, 1]})", "invalid length 2, expected an array of length 3" + at(15),
       "invalid length 2, expected an array of length 3"},
      {mat, R"({"emissive_palette": -1})", "invalid value: integer `-1`, expected usize" + at(23),
       "invalid value: integer `-1`, expected usize"},
      {mat, R"({"emissive_palette": 2.5})", "invalid type: floating point `2.5`, expected usize" + at(24),
       "invalid type: floating point `2.5`, expected usize"},
      {mat, R"({"rim": null})", "invalid type: null, expected f32" + at(12), "invalid type: null, expected f32"},
      {strip, R"({"pattern": "glow"})", "unknown variant `glow`, expected " + kPatterns + at(18),
       "unknown variant `glow`, expected " + kPatterns},
      // Straight from text, a keyword that is neither a name nor a one-key object stops the parser.
      {strip, R"({"pattern": {}})", "expected value" + at(14), "invalid value: map, expected map with a single key"},
      {strip, R"({"pattern": 1})", "expected value" + at(13), "invalid type: integer `1`, expected string or map"},
      {strip, R"({"pattern": {"pulse": 1}})", "invalid type: integer `1`, expected unit" + at(23),
       "invalid type: integer `1`, expected unit"},
  });
  // A repeated field is an error instead of the last one winning, and the buffered message has no
  // position.
  EXPECT_EQ(read_as<Mat>(R"({"roughness": 0.1, "roughness": 0.2})", json::kBufferRoad), "duplicate field `roughness`");
  EXPECT_EQ(read_as<Piece>(R"({"snap": true, "snap": false})", json::kBufferRoad), "duplicate field `snap`");
}

}  // namespace
