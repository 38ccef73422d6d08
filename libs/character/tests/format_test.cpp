// The character model reader: a written file reads back field for field, and
// every malformed file gives its own error text.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "character/format.hpp"
#include "character_writer.hpp"
#include "test_support/float_specials.hpp"

namespace {

using namespace character_test;
using character::format::CharacterModel;
using character::format::FormatError;
namespace format = character::format;

using test_support::kNaN;

// Builds character files in memory, many damaged in one chosen way, and checks what format::read
// makes of them. The helpers start from small_character, a valid file of two bones, two points and
// one shape, and change either the source records, the finished sections or the raw bytes. This
// function reduces a read to one string, "read" or the error text, which the large table compares
// exactly. The remaining tests check the values of accepted files, the developer form of errors
// and the octahedral code for normals.
std::string error_text(const Bytes& bytes) {
  const auto model = format::read(bytes);
  return model ? "read" : model.error().display();
}

// The four required sections only.
CharacterSource plain_character() {
  CharacterSource source = small_character();
  // The header flags have to agree with the sections present, so these optional parts are dropped
  // in the source, before the file is built, and not cut from the finished file.
  source.attributes = false;
  source.shapes.reset();
  source.meta.reset();
  return source;
}

// Seven points so that shapes can name points 5 and 6.
CharacterFile seven_points() {
  CharacterSource source = small_character();
  // The five added points are copies of point 0, so they pass the point checks and only the shape
  // under test can fail.
  source.points.resize(7, source.points[0]);
  return character_file(source);
}

// A SHAP section holding one shape named "a" of scale 1 with these raw gap
// bytes and K points.
Bytes one_shape(std::uint32_t count, const Bytes& gaps) {
  // Layout: shape count, name length, name, scale, point count K, gap byte count G, gap bytes,
  // then the deltas. K comes from the caller while G is measured from the gaps, so a test can make
  // them disagree.
  Bytes out;
  put(out, std::uint32_t{1}, std::uint8_t{1});
  put_text(out, "a");
  put(out, 1.0f, count, static_cast<std::uint32_t>(gaps.size()));
  put_bytes(out, gaps);
  // Three delta bytes per point, left at zero.
  out.resize(out.size() + 3 * count);
  return out;
}

// The header's shape count stays at 1, as one_shape needs; otherwise the count mismatch would be
// reported instead of the fault under test.
Bytes with_shap(CharacterFile file, const Bytes& shap) {
  file.section("SHAP").data = shap;
  return file.bytes();
}

// The file is a function, so each row's bytes are built only when the loop reaches that row.
struct Row {
  std::string name;
  std::function<Bytes()> file;
  std::string text;
};

// The change is applied after the sections are built, so it can make header, flags and section
// sizes contradict each other. The helpers below change the source first, which keeps the
// structure whole and leaves just a bad value.
Bytes changed(const std::function<void(CharacterFile&)>& change, CharacterSource source = small_character()) {
  CharacterFile file = character_file(source);
  change(file);
  return file.bytes();
}

// Bone 0 is the root, with parent 0xFFFF, and a bone's parent must have a smaller index. For bone
// 1 that leaves 0 alone: 1, 2 and 0x8000 are refused, so one pass in file order meets parents
// before children.
Bytes bone_changed(const std::function<void(std::vector<BoneRecord>&)>& change) {
  CharacterSource source = small_character();
  change(source.bones);
  return character_file(source).bytes();
}

// Sets point 1 of two. Weights must sum to 255 and not rise, and a slot of weight 0 must name
// joint 0; with two bones, joint 2 is the first one out of range.
Bytes point_changed(std::array<std::uint8_t, 4> joints, std::array<std::uint8_t, 4> weights) {
  CharacterSource source = small_character();
  source.points[1].joints = joints;
  source.points[1].weights = weights;
  return character_file(source).bytes();
}

Bytes shape_changed(const std::function<void(ShapeRecord&)>& change) {
  CharacterSource source = small_character();
  change(source.shapes->front());
  return character_file(source).bytes();
}

TEST(CharacterFile, EveryMalformedFileGivesItsText) {
  // A header with no sections at all. Its own fields are valid, so cutting it short tests
  // truncation at chosen bytes, and uncut it gets as far as the first missing section.
  const Bytes header_only = [] {
    CharacterFile file;
    return file.bytes();
  }();
  const std::vector<Row> rows = {
      {"empty input", [] { return Bytes{}; }, "truncated: header"},
      {"three bytes", [] { return bytes_of("GKC"); }, "truncated: header"},
      {"wrong magic", [] { return changed([](CharacterFile& f) { f.magic = "GKAN"; }); }, "not an GKCH file"},
      {"magic alone", [] { return bytes_of("GKCH"); }, "truncated: header"},
      {"version 2", [] { return changed([](CharacterFile& f) { f.version = 2; }); }, "unsupported version 2"},
      {"header cut before the bone count", [&] { return Bytes(header_only.begin(), header_only.begin() + 13); },
       "truncated: header"},
      {"bone count 0", [] { return changed([](CharacterFile& f) { f.bones = 0; }); }, "bone count 0 outside 1..=255"},
      {"bone count 256", [] { return changed([](CharacterFile& f) { f.bones = 256; }); },
       "bone count 256 outside 1..=255"},
      {"header cut in the bounds", [&] { return Bytes(header_only.begin(), header_only.begin() + 39); },
       "truncated: header"},
      {"min above max", [] { return changed([](CharacterFile& f) { f.min[1] = 2; }); },
       "bounds not finite or min > max"},
      {"NaN bound", [] { return changed([](CharacterFile& f) { f.max[2] = kNaN; }); },
       "bounds not finite or min > max"},
      {"63 bytes", [&] { return Bytes(header_only.begin(), header_only.begin() + 63); }, "truncated: header"},
      {"bare 64-byte header", [&] { return header_only; }, "missing section SKEL"},
      {"five stray bytes", [] {
         // Five bytes are too few to open another section, so they are reported as left over and
         // not as a truncated section.
         Bytes bytes = character_file(small_character()).bytes();
         bytes.resize(bytes.size() + 5);
         return bytes;
       }, "5 bytes after the last section"},
      {"uncounted unknown section", [] {
         // The plain file has four sections. The count is held at 4 while a fifth is added, which
         // shows that sections with unknown tags count too.
         return changed([](CharacterFile& f) {
           f.sections.push_back({"XTRA", bytes_of("abc"), {}});
           f.section_count = 4;
         }, plain_character());
       }, "header says 4 sections, found 5"},
      {"section past the end", [] {
         Bytes bytes = character_file(small_character()).bytes();
         bytes.resize(bytes.size() - 1);
         return bytes;
       }, "truncated: section"},
      {"padding after a 5-byte section", [] {
         // Sections are padded to a multiple of 4, so 5 bytes take 3 of padding. Only the middle
         // one is non-zero: looking at just the first or last would miss it.
         return changed([](CharacterFile& f) {
           f.section("META").data = bytes_of("hello");
           f.section("META").padding = Bytes{std::byte{0}, std::byte{1}, std::byte{0}};
         });
       }, "section META padding not zero"},
      {"padding of an unknown tag shown with U+FFFD", [] {
         // Padding is checked for unknown tags as well. The byte 0xFF is never valid UTF-8, so the
         // message shows the replacement character, written here as its three bytes EF BF BD.
         return changed([](CharacterFile& f) {
           f.sections.push_back({"\xFFKEL", bytes_of("x"), Bytes{std::byte{9}, std::byte{0}, std::byte{0}}});
         });
       }, "section \xEF\xBF\xBDKEL padding not zero"},
      {"duplicate NORM", [] { return changed([](CharacterFile& f) { f.sections.push_back(f.section("NORM")); }); },
       "duplicate section NORM"},
      {"missing POSN", [] { return changed([](CharacterFile& f) { f.remove("POSN"); }); }, "missing section POSN"},
      {"missing SKIN", [] { return changed([](CharacterFile& f) { f.remove("SKIN"); }); }, "missing section SKIN"},
      {"ATTR without its flag", [] { return changed([](CharacterFile& f) { f.flags &= ~1; }); },
       "flags disagree with sections: ATTR"},
      {"SHAP flag without SHAP", [] { return changed([](CharacterFile& f) { f.flags |= 2; }, plain_character()); },
       "flags disagree with sections: SHAP"},
      {"shapes counted without SHAP", [] { return changed([](CharacterFile& f) { f.shapes = 2; }, plain_character()); },
       "header has 2 shapes, SHAP has 0"},
      {"N = 2 with a 13-byte POSN", [] {
         // Section sizes follow from the point count N: POSN takes 6 bytes a point, NORM 2 and
         // ATTR 4, so two points give the 12, 4 and 8 expected in these rows.
         return changed([](CharacterFile& f) { f.section("POSN").data.push_back(std::byte{0}); });
       }, "section POSN is 13 bytes, expected 12"},
      {"short NORM", [] { return changed([](CharacterFile& f) { f.section("NORM").data.pop_back(); }); },
       "section NORM is 3 bytes, expected 4"},
      {"short ATTR", [] { return changed([](CharacterFile& f) { f.section("ATTR").data.resize(4); }); },
       "section ATTR is 4 bytes, expected 8"},
      {"bone 0 with parent 0", [] { return bone_changed([](auto& b) { b[0].parent = 0; }); }, "bone 0 has parent 0"},
      {"bone 1 its own parent", [] { return bone_changed([](auto& b) { b[1].parent = 1; }); }, "bone 1 has parent 1"},
      {"bone 1 under a later bone", [] { return bone_changed([](auto& b) { b[1].parent = 2; }); },
       "bone 1 has parent 2"},
      {"bone 1 under 0x8000", [] { return bone_changed([](auto& b) { b[1].parent = 0x8000; }); },
       "bone 1 has parent 32768"},
      {"empty bone name", [] { return bone_changed([](auto& b) { b[1].name = ""; }); }, "name not ASCII or empty"},
      {"blank in a bone name", [] { return bone_changed([](auto& b) { b[1].name = "left arm"; }); },
       "name not ASCII or empty"},
      {"rotation of length 1.002", [] { return bone_changed([](auto& b) { b[1].rotation = {0, 0, 0, 1.002f}; }); },
       "bone 1 has a bad head, rotation or length"},
      {"NaN head", [] { return bone_changed([](auto& b) { b[0].head[1] = kNaN; }); },
       "bone 0 has a bad head, rotation or length"},
      {"negative bone length", [] { return bone_changed([](auto& b) { b[1].length = -0.001f; }); },
       "bone 1 has a bad head, rotation or length"},
      {"SKEL cut inside the last bone", [] {
         return changed([](CharacterFile& f) { f.section("SKEL").data.resize(f.section("SKEL").data.size() - 2); });
       }, "truncated: SKEL"},
      {"one byte of SKEL left over", [] {
         // Both bones read correctly and use 81 bytes; the expected size is what the records took,
         // so one extra byte shows up as 82.
         return changed([](CharacterFile& f) { f.section("SKEL").data.push_back(std::byte{0}); });
       }, "section SKEL is 82 bytes, expected 81"},
      {"joint past the bones", [] { return point_changed({2, 0, 0, 0}, {255, 0, 0, 0}); }, "point 1 uses joint 2"},
      {"rising weights", [] { return point_changed({1, 0, 0, 0}, {55, 200, 0, 0}); },
       "point 1 weights not 255, descending, unused zero"},
      {"zero weight on a joint other than 0", [] { return point_changed({1, 1, 0, 0}, {255, 0, 0, 0}); },
       "point 1 weights not 255, descending, unused zero"},
      {"weights summing to 254", [] { return point_changed({1, 0, 0, 0}, {200, 54, 0, 0}); },
       "point 1 weights not 255, descending, unused zero"},
      {"SHAP without its count", [] { return changed([](CharacterFile& f) { f.section("SHAP").data.resize(3); }); },
       "truncated: SHAP"},
      {"SHAP count against the header", [] { return changed([](CharacterFile& f) { f.shapes = 2; }); },
       "header has 2 shapes, SHAP has 1"},
      {"no shapes but more bytes", [] {
         // Five zero bytes read as a shape count of 0 plus one spare byte. The header count must
         // be 0 too, or the mismatch between the counts would be reported first.
         return changed([](CharacterFile& f) {
           f.shapes = 0;
           f.section("SHAP").data = Bytes(5);
         });
       }, "section SHAP is 5 bytes, expected 4"},
      {"a shape counted but absent", [] {
         return changed([](CharacterFile& f) { f.section("SHAP").data.resize(4); });
       }, "truncated: SHAP"},
      {"negative shape scale", [] { return shape_changed([](ShapeRecord& s) { s.scale = -1; }); },
       "shape 0: scale not finite or negative"},
      {"NaN shape scale", [] { return shape_changed([](ShapeRecord& s) { s.scale = kNaN; }); },
       "shape 0: scale not finite or negative"},
      {"more points than gap bytes", [] { return with_shap(seven_points(), one_shape(3, {std::byte{0}, std::byte{0}})); },
       "shape 0: point count larger than its data"},
      {"deltas cut short", [] {
         // Two points need 6 delta bytes and 5 remain. The row above fails earlier: every point
         // takes at least one gap byte, so 3 points cannot come from 2 bytes.
         Bytes shap = one_shape(2, {std::byte{5}, std::byte{0}});
         shap.pop_back();
         return with_shap(seven_points(), shap);
       }, "shape 0: point count larger than its data"},
      {"gap stream past the section", [] {
         // With no gaps and no deltas the section ends in G, stored low byte first. Setting its
         // last byte to 9 claims 0x09000000 gap bytes, about 151 million.
         Bytes shap = one_shape(0, {});
         shap[shap.size() - 1] = std::byte{9};  // G, high byte
         return with_shap(seven_points(), shap);
       }, "truncated: SHAP"},
      {"fifth gap byte 0x10", [] {
         // Gaps carry 7 bits a byte, low bits first, with the top bit meaning that more follow.
         // Four bytes fill 28 bits, so a fifth has room for 4 more: 0x10 would be bit 32 and is
         // refused.
         return with_shap(seven_points(), one_shape(1, {std::byte{0x80}, std::byte{0x80}, std::byte{0x80},
                                                        std::byte{0x80}, std::byte{0x10}}));
       }, "truncated: SHAP gaps"},
      {"fifth gap byte 0x0F reads, past the points", [] {
         // 0x0F is the largest fifth byte that fits. It gives 15 << 28 = 4,026,531,840, a valid
         // number but far past the seven points, so the error moves from the gap stream to the
         // index.
         return with_shap(seven_points(), one_shape(1, {std::byte{0x80}, std::byte{0x80}, std::byte{0x80},
                                                        std::byte{0x80}, std::byte{0x0F}}));
       }, "shape 0: index out of range"},
      {"gap running off its stream", [] { return with_shap(seven_points(), one_shape(1, {std::byte{0x85}})); },
       "truncated: SHAP gaps"},
      {"index past the points", [] { return shape_changed([](ShapeRecord& s) { s.indices = {2}; }); },
       "shape 0: index out of range"},
      {"gap stream longer than its count", [] {
         // The first gap already gives the one point that is counted, 5, so the second byte has no
         // point to belong to.
         return with_shap(seven_points(), one_shape(1, {std::byte{5}, std::byte{0}}));
       }, "shape 0: gap stream longer than its point count"},
      {"bytes after the last shape", [] {
         // The 26 bytes are 4 for the count, 6 for "smile" with its length, 12 for scale, K and G,
         // 1 gap byte and 3 delta bytes.
         return changed([](CharacterFile& f) { f.section("SHAP").data.push_back(std::byte{0}); });
       }, "section SHAP is 27 bytes, expected 26"},
      {"META not UTF-8", [] { return changed([](CharacterFile& f) { f.section("META").data = bytes_of("caf\xC3"); }); },
       "META is not UTF-8"},
  };
  for (const Row& row : rows) EXPECT_EQ(error_text(row.file()), row.text) << row.name;
}

TEST(CharacterFile, AWrittenFileReadsBackFieldForField) {
  const auto model = format::read(character_file(small_character()).bytes());
  ASSERT_TRUE(model) << model.error().display();
  // q = 0 gives the minimum exactly, 65535 the maximum and never more.
  EXPECT_EQ(model->positions[0].x, -1.0f);
  // Codes 0 to 65535 span the bounds from -1 to 1. No code falls on the exact middle, so 32768
  // reads as about 0.000015.
  EXPECT_NEAR(model->positions[0].y, 32768.0f / 65535 * 2 - 1, 1e-6);
  EXPECT_LE(model->positions[0].z, 1.0f);
  EXPECT_NEAR(model->positions[0].z, 1.0f, 1e-6);
  EXPECT_EQ(model->positions[1].y, -1.0f);
  EXPECT_EQ(model->normals[0], format::oct_decode(128, 128));
  EXPECT_EQ(model->normals[1], format::oct_decode(0, 255));
  EXPECT_EQ(model->joints, (std::vector<std::array<std::uint8_t, 4>>{{0, 0, 0, 0}, {1, 0, 0, 0}}));
  EXPECT_EQ(model->weights, (std::vector<std::array<std::uint8_t, 4>>{{255, 0, 0, 0}, {200, 55, 0, 0}}));
  EXPECT_EQ(model->attr_word, (std::vector<std::uint16_t>{0xF81F, 7}));
  EXPECT_EQ(model->attr_byte_a, (std::vector<std::uint8_t>{3, 1}));
  EXPECT_EQ(model->attr_byte_b, (std::vector<std::uint8_t>{200, 2}));
  ASSERT_EQ(model->bones.size(), 2u);
  EXPECT_EQ(model->bones[0].name, "pelvis");
  EXPECT_EQ(model->bones[0].parent, 0xFFFF);
  EXPECT_EQ(model->bones[1].parent, 0);
  EXPECT_EQ(model->bones[1].head, (format::Vec3{0, 1.2f, 0}));
  EXPECT_FLOAT_EQ(model->bones[1].length, 0.3f);
  ASSERT_EQ(model->shapes.size(), 1u);
  EXPECT_EQ(model->shapes[0].name, "smile");
  EXPECT_EQ(model->shapes[0].indices, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(model->shapes[0].deltas, (std::vector<format::Vec3>{{0.5f, -0.5f, 0}}));
  EXPECT_EQ(model->meta, "made by the tests");
  EXPECT_EQ(model->min, (format::Vec3{-1, -1, -1}));
  EXPECT_EQ(model->max, (format::Vec3{1, 1, 1}));
}

TEST(CharacterFile, OptionalSectionsMayBeAbsentOrUnknown) {
  CharacterFile file = character_file(plain_character());
  // Placed between known sections, so the reader has to step over the unknown body and its three
  // padding bytes to find the next one.
  file.sections.insert(file.sections.begin() + 1, {"XTRA", bytes_of("hello"), {}});
  const auto model = format::read(file.bytes());
  ASSERT_TRUE(model) << model.error().display();
  EXPECT_TRUE(model->attr_word.empty() && model->attr_byte_a.empty() && model->attr_byte_b.empty());
  EXPECT_TRUE(model->shapes.empty());
  EXPECT_EQ(model->meta, "");

  // No points at all is a model too.
  CharacterSource empty = plain_character();
  // The plain character has no shapes, so nothing refers to the removed points; the bones stay,
  // since a count of 0 is refused.
  empty.points.clear();
  const auto no_points = format::read(character_file(empty).bytes());
  ASSERT_TRUE(no_points) << no_points.error().display();
  EXPECT_TRUE(no_points->positions.empty());
}

TEST(CharacterFile, BoneRotationsAreNormalisedAndZeroLengthsOfEitherSignPass) {
  CharacterSource source = small_character();
  // A length slightly off 1 is accepted and scaled back to exactly 1, while the table above
  // refuses 1.002.
  source.bones[1].rotation = {0, 0, 0, 1.0005f};
  // -0.0f is not less than zero, so it passes the check on negative lengths, and its sign survives
  // the read.
  source.bones[1].length = -0.0f;
  const auto model = format::read(character_file(source).bytes());
  ASSERT_TRUE(model) << model.error().display();
  EXPECT_EQ(model->bones[1].rotation, (character::math::Quat{0, 0, 0, 1}));
  EXPECT_TRUE(std::signbit(model->bones[1].length));
}

TEST(CharacterFile, WeightsMayFallAcrossAnyJoints) {
  CharacterSource source = small_character();
  source.bones.push_back({"hand", 1, {0, 1.5f, 0}, {0, 0, 0, 1}, 0.1f});
  source.bones.push_back({"finger", 2, {0, 1.6f, 0}, {0, 0, 0, 1}, 0.05f});
  // Joint 3 comes before joint 1: only the weights have to descend, not the joint numbers. The two
  // added bones make joint 3 exist.
  source.points[1].joints = {3, 1, 0, 0};
  source.points[1].weights = {200, 55, 0, 0};
  const auto model = format::read(character_file(source).bytes());
  ASSERT_TRUE(model) << model.error().display();
  EXPECT_EQ(model->joints[1], (std::array<std::uint8_t, 4>{3, 1, 0, 0}));
}

TEST(CharacterFile, ShapeGapsListAscendingPoints) {
  // Each index is the previous one plus 1 plus the gap, so 5 then 0 gives points 5 and 6. The
  // indices therefore rise strictly, and a repeated point cannot be written.
  const auto model = format::read(with_shap(seven_points(), one_shape(2, {std::byte{0x05}, std::byte{0x00}})));
  ASSERT_TRUE(model) << model.error().display();
  EXPECT_EQ(model->shapes[0].indices, (std::vector<std::uint32_t>{5, 6}));

  CharacterSource source = small_character();
  source.points.resize(300, source.points[0]);
  // The gaps are 0, 199 and 98. 199 needs more than 7 bits and takes two bytes, C7 01, so this
  // also covers a gap of several bytes.
  source.shapes->front().indices = {0, 200, 299};
  source.shapes->front().deltas = {{1, 2, 3}, {-128, 0, 127}, {0, 0, -1}};
  const auto wide = format::read(character_file(source).bytes());
  ASSERT_TRUE(wide) << wide.error().display();
  EXPECT_EQ(wide->shapes[0].indices, (std::vector<std::uint32_t>{0, 200, 299}));
  // A delta byte d reads as d / 127 times the shape's scale, here 0.5. -128 is not clamped and
  // reads as about -0.504, slightly beyond the scale.
  EXPECT_FLOAT_EQ(wide->shapes[0].deltas[1].x, -128.0f / 127 * 0.5f);
}

TEST(CharacterFile, ErrorsHaveADeveloperRendering) {
  const std::pair<FormatError, std::string> rows[] = {
      {FormatError::Truncated{"header"}, R"(Truncated("header"))"},
      {FormatError::BadMagic{}, "BadMagic"},
      {FormatError::BadVersion{2}, "BadVersion(2)"},
      {FormatError::SectionLength{{'P', 'O', 'S', 'N'}, 12, 13}, R"(SectionLength { tag: "POSN", expected: 12, found: 13 })"},
      {FormatError::SectionCount{4, 5}, "SectionCount { header: 4, found: 5 }"},
      {FormatError::BadParent{1, 2}, "BadParent { bone: 1, parent: 2 }"},
      {FormatError::BadJoint{7, 3}, "BadJoint { point: 7, joint: 3 }"},
      {FormatError::ShapeCount{1, 2}, "ShapeCount { header: 1, section: 2 }"},
      {FormatError::BadShape{0, "index out of range"}, R"(BadShape { shape: 0, reason: "index out of range" })"},
  };
  // debug() gives the error's type name and fields, with strings and section tags in quotes, where
  // display() gives the sentence checked in the table above.
  for (const auto& [error, text] : rows) EXPECT_EQ(error.debug(), text);
}

TEST(OctahedralCode, DecodesEncodesAndRoundTrips) {
  const auto up = format::oct_decode(128, 128);
  // The middle of 0..255 is 127.5, so 128 decodes to about 0.004 and not to 0, which is why x and
  // y need this tolerance.
  EXPECT_NEAR(up.x, 0, 0.005);
  EXPECT_NEAR(up.y, 0, 0.005);
  EXPECT_NEAR(up.z, 1, 1e-4);
  // A zero vector has no direction and cannot be normalised; it and a vector holding NaN get the
  // code of straight up.
  EXPECT_EQ(format::oct_encode({0, 0, 0}), (std::pair<std::uint8_t, std::uint8_t>{128, 128}));
  EXPECT_EQ(format::oct_encode({kNaN, 0, 1}), (std::pair<std::uint8_t, std::uint8_t>{128, 128}));
  EXPECT_EQ(format::oct_encode({0, 0, 1}), (std::pair<std::uint8_t, std::uint8_t>{128, 128}));
  EXPECT_EQ(format::oct_encode({1, 0, 0}), (std::pair<std::uint8_t, std::uint8_t>{255, 128}));
  EXPECT_EQ(format::oct_encode({-1, 0, 0}), (std::pair<std::uint8_t, std::uint8_t>{0, 128}));

  // Normals over the sphere come back within one code step of their code.
  for (int a = 0; a < 64; ++a) {
    // 32 is included so that both poles are tested, while the azimuth stops before 64, which would
    // repeat 0.
    for (int b = 0; b <= 32; ++b) {
      const double azimuth = a * 2 * M_PI / 64, polar = b * M_PI / 32;
      const format::Vec3 n{static_cast<float>(std::sin(polar) * std::cos(azimuth)),
                           static_cast<float>(std::sin(polar) * std::sin(azimuth)), static_cast<float>(std::cos(polar))};
      const auto code = format::oct_encode(n);
      const format::Vec3 decoded = format::oct_decode(code.first, code.second);
      EXPECT_NEAR(character::math::length(decoded), 1.0f, 1e-5);
      const auto again = format::oct_encode(decoded);
      // The bytes are promoted to int before subtracting, so a step down gives -1 and does not
      // wrap to 255.
      EXPECT_LE(std::abs(again.first - code.first), 1) << a << " " << b;
      EXPECT_LE(std::abs(again.second - code.second), 1) << a << " " << b;
      const float dot = (n.x * decoded.x + n.y * decoded.y) + n.z * decoded.z;
      // Both vectors have unit length, so the dot product is the cosine of the angle between them:
      // coding may turn a normal by less than 0.02 radians, about 1.1 degrees.
      EXPECT_GT(dot, std::cos(0.02f)) << a << " " << b;
    }
  }
}

}  // namespace
