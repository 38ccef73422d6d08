// The stage dancers on the processor: the cast's point records and their
// limits, posing into bone rows, the workgroup split, and the dance drive
// with its music words, bar history and placements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "character/testing/cast_files.hpp"
#include "render/detail/cine/dancers/dancers.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace dancers = render::cine::dancers;
namespace fs = std::filesystem;
using character::format::Bone;
using character::format::CharacterModel;
using CharMat4 = character::math::Mat4;
using CharQuat = character::math::Quat;
using CharVec3 = character::math::Vec3;

// Each bone's parent field is the index before it and the first holds 0xFFFF, so three bones get
// 0xFFFF, 0, 1. Bone b has 0.1 x b on y, so the rest transforms differ and a mix-up of inverse
// binds would show.
std::vector<Bone> chain(std::size_t bones) {
  std::vector<Bone> out;
  for (std::size_t b = 0; b < bones; ++b) {
    out.push_back({fmt::format("b{}", b), static_cast<std::uint16_t>(b == 0 ? 0xFFFF : b - 1),
                   {0, 0.1f * static_cast<float>(b), 0}, {}, 0.1f});
  }
  return out;
}

// Only positions and bones are filled. Colours, regions, shades, normals, joints and weights stay
// empty, so a test that doesn't set them gets the fallbacks of build_cast.
CharacterModel model(std::vector<CharVec3> positions, std::size_t bones = 2) {
  CharacterModel m;
  m.positions = std::move(positions);
  m.bones = chain(bones);
  return m;
}

// Takes the models by value so that a test can write a braced list; the vector lives until
// build_cast has returned.
std::expected<dancers::Cast, std::string> cast_of(std::vector<CharacterModel> models) {
  return dancers::build_cast(models);
}

// The limits are checked from both sides: five characters fail and four pass, 65 bones and 0 bones
// fail and 64 pass. In the second row the first character is valid, so the error has to name index
// 1, counted from 0.
TEST(DancerCast, TheCastAndBoneLimits) {
  struct Row {
    std::vector<std::size_t> bones;  // one character each
    std::string error;
  };
  for (const Row& row : {Row{{1, 1, 1, 1, 1}, "dancers: 5 characters, at most 4"},
                         Row{{2, 65}, "dancers: character 1 has 65 bones, 1..=64 supported"},
                         Row{{0}, "dancers: character 0 has 0 bones, 1..=64 supported"},
                         Row{{64, 1, 1, 1}, ""}}) {
    std::vector<CharacterModel> models;
    for (std::size_t bones : row.bones) models.push_back(model({{0, 0, 0}}, bones));
    const auto cast = dancers::build_cast(models);
    // The message after << is evaluated only when the check fails, so error() isn't called on a
    // cast that holds a value.
    if (row.error.empty()) {
      EXPECT_TRUE(cast) << cast.error();
    } else {
      // This has to be an ASSERT: going on to error() with a successful cast would be undefined
      // behaviour.
      ASSERT_FALSE(cast);
      EXPECT_EQ(cast.error(), row.error);
    }
  }
}

// The rows fit a reference count, the upper middle of the sorted cell counts. A cell's weight is
// reference / count, at most 1 and at least 0.08, and the slot's area is 0.0016 / reference.
// Counts 2, 4, 8 have reference 4, so the last cell gets 4 / 8 = 0.5; counts 1, 1, 20 have
// reference 1, and 1 / 20 = 0.05 is raised to 0.08.
TEST(DancerCast, CrowdedCellsAreDimmedDownToTheFloor) {
  struct Row {
    std::vector<std::size_t> cell_counts;
    std::vector<float> weights;  // per cell
    float area;
  };
  for (const Row& row : {Row{{1, 4}, {1.0f, 1.0f}, 0.0016f / 4}, Row{{1, 1, 20}, {1.0f, 1.0f, 0.08f}, 0.0016f},
                         Row{{2, 4, 8}, {1.0f, 1.0f, 0.5f}, 0.0016f / 4}}) {
    // Groups start 0.1 apart and their points are 0.001 apart. The largest group of 20 spans only
    // 0.019, so it stays one crowd and doesn't reach the next group.
    std::vector<CharVec3> positions;
    for (std::size_t c = 0; c < row.cell_counts.size(); ++c)
      for (std::size_t k = 0; k < row.cell_counts[c]; ++k)
        positions.push_back({0.1f * static_cast<float>(c) + 0.001f * static_cast<float>(k), 0.01f, -0.01f});
    CharacterModel m = model(positions);
    m.attr_word.assign(positions.size(), 0xFFFF);  // white, region 1: gain 1.15 x shade x weight
    m.attr_byte_a.assign(positions.size(), 1);
    m.attr_byte_b.assign(positions.size(), 255);
    const auto cast = cast_of({m});
    ASSERT_TRUE(cast);
    // i runs on through all cells, so this also relies on build_cast keeping the points in the
    // order of the positions.
    std::size_t i = 0;
    for (std::size_t c = 0; c < row.cell_counts.size(); ++c)
      for (std::size_t k = 0; k < row.cell_counts[c]; ++k, ++i)
        EXPECT_FLOAT_EQ(cast->points[i].gain, 1.15f * row.weights[c]) << "cell " << c;
    EXPECT_FLOAT_EQ(cast->slots[0].area, row.area);
  }
}

// The attribute lists are shorter than the five points on purpose: two normals, two joint sets,
// one weight set. The points past the end of a list must get its fallback, while colour, region
// and shade are given for each point.
TEST(DancerCast, ColourShadeRegionAndJointsOfEachPoint) {
  CharacterModel m = model({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 3);
  m.attr_word = {0xF800, 0x07E0, 0x001F, 0x0000, 0xFFFF};
  m.attr_byte_a = {0, 3, 5, 11, 7};
  m.attr_byte_b = {0, 255, 255, 255, 128};
  m.normals = {{0, 0, 1}, {1, 0, 0}};
  m.joints = {{0, 1, 2, 9}, {200, 0, 0, 0}};
  m.weights = {{100, 100, 55, 0}};
  // The one-point character in front makes the tested one slot 1 with its first point at index 1,
  // so an offset or slot number left at 0 would be noticed.
  const auto cast = cast_of({model({{9, 9, 9}}), m});
  ASSERT_TRUE(cast);
  ASSERT_EQ(cast->points.size(), 6u);
  // The brightness factor grows with the root of luma: 0.8 for black, about 0.975 for red's
  // 0.2126, and 1.18 for white, where the cap is just reached.
  const auto v = [](float luma) { return std::min(0.8f + 0.38f * std::sqrt(luma), 1.18f); };
  const std::span<const dancers::DancerPt> p(cast->points.data() + 1, 5);
  // Shade byte 0 still leaves a factor of 0.6, and 255 gives 1. Region 0 contributes 0.9, so the
  // whole is 0.6 x 0.9 x 0.975, about 0.527.
  EXPECT_FLOAT_EQ(p[0].gain, 0.6f * 0.9f * v(0.2126f)) << "red, region 0, no shade";
  EXPECT_FLOAT_EQ(p[1].gain, -1.1f) << "an iris point is negative";
  EXPECT_EQ(p[2].gain, 0.0f) << "region 5 is invisible";
  EXPECT_FLOAT_EQ(p[3].gain, 0.8f * v(0.0f)) << "black, regions past 10";
  // Region 7 has a plain factor of 1 without the luma term, which for white would have been 1.18.
  // Shade 128 gives 0.502 x 0.4 + 0.6, about 0.801.
  EXPECT_FLOAT_EQ(p[4].gain, (128.0f / 255.0f * 0.4f + 0.6f) * 1.0f);
  // The normal word is shared: the region sits in the upper 16 bits and the encoded normal in the
  // lower 16.
  EXPECT_EQ(p[1].nrm >> 16, 3u);
  // Joint k is byte k counted from the lowest, so {0, 1, 2, 9} reads backwards in the hex number.
  // The clamp keeps an index inside the character's own bones.
  EXPECT_EQ(p[0].joints, 0x02020100u) << "9 clamps to the last of three bones";
  EXPECT_EQ(p[1].joints, 0x00000002u);
  EXPECT_EQ(p[2].joints, 0u) << "no joints: all four 0";
  // The weights are packed in the same byte order: 100 is 0x64 and 55 is 0x37. They add up to 255,
  // which stands for a full weight of 1.
  EXPECT_EQ(p[0].weights, 0x00376464u);
  EXPECT_EQ(p[1].weights, 255u) << "no weights: all on the first";
  const auto [u, w] = character::format::oct_encode({1, 0, 0});
  // The shift binds tighter than the |, so the first encoded byte stays lowest and the second
  // moves up by 8 bits.
  EXPECT_EQ(p[1].nrm & 0xFFFFu, std::uint32_t{u} | std::uint32_t{w} << 8);
  const auto [u0, w0] = character::format::oct_encode({0, 0, 1});
  EXPECT_EQ(p[2].nrm & 0xFFFFu, std::uint32_t{u0} | std::uint32_t{w0} << 8) << "no normal: (0, 0, 1)";
  for (const auto& point : p) EXPECT_EQ(point.slot, 1u);
  EXPECT_EQ(cast->slots[1].first, 1u);
  EXPECT_EQ(cast->slots[1].count, 5u);
}

// A missing shade counts as 1, unlike a shade byte of 0, which gives 0.6. The gain is 0.9 x (0.8 +
// 0.38 x 0.707), about 0.962.
TEST(DancerCast, WithoutAttributesAPointIsLinearGreyOfRegionZero) {
  const auto cast = cast_of({model({{0, 0, 0}})});
  ASSERT_TRUE(cast);
  // Grey 0.5 linear: luma 0.5, region 0, shade 1.
  EXPECT_FLOAT_EQ(cast->points[0].gain, 0.9f * std::min(0.8f + 0.38f * std::sqrt(0.5f), 1.18f));
  EXPECT_EQ(cast->points[0].nrm >> 16, 0u);
}

// The records are copied out as raw bytes, so a field that is moved, resized or padded differently
// fails here. The byte checks expect the lowest byte of a word first.
TEST(DancerCast, RecordsAreLaidOutAsTheProgramReadsThem) {
  const dancers::DancerPt point{{1.0f, 2.0f, 3.0f}, -0.5f, 0x00030201u, 0x04030201u, 0xFF000000u, 2};
  std::array<std::uint8_t, 32> bytes{};
  std::memcpy(bytes.data(), &point, 32);
  float f[4];
  std::memcpy(f, bytes.data(), 16);
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(f[2], 3.0f);
  EXPECT_EQ(f[3], -0.5f);
  EXPECT_EQ(bytes[16], 1);
  EXPECT_EQ(bytes[18], 3);
  EXPECT_EQ(bytes[23], 4);
  EXPECT_EQ(bytes[27], 0xFF);
  EXPECT_EQ(bytes[28], 2);

  // Filled by hand without GPU objects: dancer_params is given just the slots, the point count and
  // the posed flags.
  dancers::Dancers d;
  d.slots = cast_of({model({{0, 0, 0}, {1, 1, 1}}), model({{0, 0, 0}})})->slots;
  d.point_count = 3;
  d.posed[1] = 1;
  const dancers::DancerU params = dancers::dancer_params(d, {0.1f, 0.2f, 0.3f}, {1, 0.5f, 0});
  float u[24];
  std::memcpy(u, &params, sizeof u);
  // Vectors are padded to four floats. After the two colours and a unit direction come the posed
  // flags (0, 1, 0, 0) and the slot areas, which are 0 for the two slots without a character. The
  // 3 in the last group is the point count.
  const float expected[24] = {0.1f, 0.2f, 0.3f, 0, 1, 0.5f, 0, 0, -0.451129258f, 0.701756597f, 0.551380217f, 0,
                              0, 1, 0, 0, 0.0016f, 0.0016f, 0, 0, 1, 3, 1, 0};
  for (int k = 0; k < 24; ++k) EXPECT_FLOAT_EQ(u[k], expected[k]) << "float " << k;
}

// The tests write their quaternions without unit length, such as (0, 0.3, 0, 1), so they are
// normalised before they become a rotation.
CharMat4 turn_and_move(CharQuat q, CharVec3 t) { return CharMat4::from_rt(character::math::normalise(q), t); }

// Slot 1 is posed instead of slot 0, so an index that forgets the slot's offset of 64 bones writes
// to the wrong rows and fails.
TEST(DancerPose, RowsAreTheSkinMatricesOfThePlacedPose) {
  dancers::Dancers d;
  d.slots = cast_of({model({{0, 0, 0}}, 3), model({{0, 0, 0}}, 2)})->slots;
  const std::vector<CharMat4> pose = {turn_and_move({0, 0.3f, 0, 1}, {0.1f, 1, 0}),
                                  turn_and_move({0.2f, 0, 0, 1}, {0, 2, 0}),
                                  turn_and_move({0, 0, 0.4f, 1}, {0, 3, 1})};
  const CharMat4 placement = dancers::placement_matrix({1.7f, 0, 0.1f, -0.25f});
  d.set_pose(1, pose, placement);  // two bones: the third matrix is not read
  EXPECT_EQ(d.posed[1], 1);
  EXPECT_EQ(d.posed[0], 0);
  // The loop goes one bone past the character's two: the rows of bone 2 must still hold the
  // default matrix, although the pose had a third entry.
  for (std::size_t b = 0; b < 3; ++b) {
    const bool posed = b < 2;
    // Read from right to left: the inverse bind takes a rest point into its bone's space, the pose
    // moves it, and the placement puts the whole character on the stage.
    const CharMat4 skin =
        posed ? CharMat4::mul(CharMat4::mul(placement, pose[b]), d.slots[1].inverse_bind[b]) : CharMat4{};
    for (int r = 0; r < 3; ++r) {
      // A slot owns 64 bones of three rows each. Bone 1 of slot 1 therefore starts at row (64 + 1)
      // x 3 = 195.
      const dancers::Vec4 row = d.rows[(64 + b) * 3 + r];
      // at takes the column first. The fourth number of a row is the translation, and the matrix's
      // last row isn't stored.
      for (int c = 0; c < 4; ++c) EXPECT_EQ(row[c], skin.at(c, r)) << "bone " << b << " row " << r;
    }
  }
  // current keeps the placed pose without the inverse bind, so its translation is where the bone
  // stands.
  EXPECT_EQ(d.current[64], CharMat4::mul(placement, pose[0]));

  const auto rows = d.rows;
  // Slot 2 fits the four posed flags but has no character, and slot 7 lies past the flags as well.
  // Both have to be ignored, not written.
  d.set_pose(2, pose, placement);
  d.set_pose(7, pose, placement);
  EXPECT_EQ(d.rows, rows) << "a slot past the cast changes nothing";
  EXPECT_EQ(d.posed[2], 0);
}

// A workgroup takes 256 points, after the count is divided by the second argument: 512 / 2 fills
// one group. 20,000,000 points need 78,125 groups, more than the 65,535 allowed in x, so x stays
// at the limit and y rises to 2. The last row needs 16,777,216 groups, which takes 257 rows;
// adding 255 to its count in 32 bits to round up would wrap.
TEST(DancerPose, WorkgroupsSpreadOverYPastTheLimit) {
  using Groups = std::array<std::uint32_t, 2>;
  EXPECT_EQ(dancers::dancer_workgroups(0, 1), (Groups{0, 0}));
  EXPECT_EQ(dancers::dancer_workgroups(1, 1), (Groups{1, 1}));
  EXPECT_EQ(dancers::dancer_workgroups(257, 1), (Groups{2, 1}));
  EXPECT_EQ(dancers::dancer_workgroups(512, 2), (Groups{1, 1}));
  EXPECT_EQ(dancers::dancer_workgroups(20'000'000, 1), (Groups{65535, 2}));
  EXPECT_EQ(dancers::dancer_workgroups(std::numeric_limits<std::uint32_t>::max(), 1), (Groups{65535, 257}));
}

TEST(StageDanceDrive, MusicWordsOfTempoAndEnergy) {
  struct Row {
    float bpm, energy;
    std::uint32_t tempo_class, energy_byte, beat_ms;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Zero or NaN tempo counts as 120 bpm in class 0. Other tempos are held to 40..240, so 300 bpm
  // gives 250 ms and 30 gives 1500. The class changes at exactly 92 and 124. Fractions are cut,
  // not rounded: 60000 / 124 = 483.87 becomes 483, and energy 0.5 becomes 127.
  for (const Row& row : {Row{0, 0.5f, 0, 127, 500}, Row{nan, 1, 0, 255, 500}, Row{300, 2, 2, 255, 250},
                         Row{30, -1, 3, 0, 1500}, Row{91.9f, nan, 3, 0, 652}, Row{92, 0, 0, 0, 652},
                         Row{123.9f, 0, 0, 0, 484}, Row{124, 0, 2, 0, 483}}) {
    // The class is in the top byte, the energy in the next and the beat length in the low 16 bits,
    // where the longest beat, 1500 ms, fits easily.
    const std::uint32_t word = dancers::bar_word(row.bpm, row.energy);
    EXPECT_EQ(word >> 24, row.tempo_class) << row.bpm;
    EXPECT_EQ(word >> 16 & 0xFF, row.energy_byte) << row.energy;
    EXPECT_EQ(word & 0xFFFF, row.beat_ms) << row.bpm;
  }
}

TEST(StageDanceDrive, ThePlacementTurnsAboutUpThenMoves) {
  // A place is x, y, z and yaw. The matrix is stored column by column, so the last four numbers
  // are the translation. The third column (s, 0, c) shows that a positive yaw turns +z towards +x.
  const CharMat4 m = dancers::placement_matrix({-1.7f, 0.5f, 0.1f, 0.25f});
  const float c = std::cos(0.25f), s = std::sin(0.25f);
  EXPECT_EQ(m.m, (std::array<float, 16>{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, -1.7f, 0.5f, 0.1f, 1}));
}

// The index is multiplied by 0x9E3779B1 in 32 bits and then mixed with 0x5EED0000. For dancer 2
// the product 0x13C6EF362 loses its top digit and leaves 0x3C6EF362.
TEST(StageDanceDrive, TheSeedsOfTheFirstThreeDancers) {
  EXPECT_EQ(dancers::StageDance::seed(0), 0x5EED0000u);
  EXPECT_EQ(dancers::StageDance::seed(1), 0x9E3779B1u ^ 0x5EED0000u);
  EXPECT_EQ(dancers::StageDance::seed(2), 0x3C6EF362u ^ 0x5EED0000u);
}

class StageDanceTest : public ::testing::Test {
 protected:
  // A cast of `count` legged characters of 64 bones, without GPU objects.
  static dancers::Dancers cast(std::size_t count) {
    // The characters pass through the file form and its reader. Their heights differ by 0.1, so
    // the cast isn't made of identical skeletons.
    std::vector<CharacterModel> models;
    for (std::size_t i = 0; i < count; ++i) {
      const float height = 1.6f + 0.1f * static_cast<float>(i);
      models.push_back(*character::format::read(
          character::testing::character_file(character::testing::hero_source(height, 8)).bytes()));
    }
    dancers::Dancers d;
    d.slots = dancers::build_cast(models)->slots;
    return d;
  }
  // The file name is fixed, so a second call in the same test replaces the pack written before.
  fs::path write_pack(const character::testing::PackFile& file) {
    const fs::path path = dir.path() / "dance-app.gkdl";
    character::testing::write_file_bytes(path, file.bytes());
    return path;
  }
  // The beat clock is kept in step at four beats to the bar, so both clocks name the same bar
  // unless a test changes one.
  static core::features::MusicFrame at_bar(float bar, float tempo = 120) {
    core::features::MusicFrame music;
    music.bar = bar;
    music.beat = bar * 4;
    music.tempo_bpm = tempo;
    music.energy = 0.5f;
    return music;
  }
  test_support::TempDir dir;
  const std::vector<dancers::Place> places{{-1.7f, 0, 0.1f, 0.25f}, {0, 0, -0.5f, 0}, {1.7f, 0, 0.1f, -0.25f}};
};

TEST_F(StageDanceTest, PacksThatDoNotFitTheCastAreRefused) {
  const dancers::Dancers three = cast(3);
  const fs::path missing = dir.path() / "none.gkdl";
  auto loaded = dancers::StageDance::load(missing, three, places);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), missing.string() + ": No such file or directory");

  // This pack is readable in itself. It is refused because its 10 bones don't match the 64 of the
  // cast's skeleton.
  const fs::path other =
      write_pack(character::testing::pack_file(10, {{400, 20}, {300, 12}, {250, 10}}, 2, {1, 2, 3, 4, 6, 7, 8}));
  loaded = dancers::StageDance::load(other, three, places);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), other.string() + ": library has 10 bones, cast skeleton 64");

  character::testing::Bytes bytes = character::testing::stage_dance_pack(1, 300).bytes();
  bytes.resize(bytes.size() / 2);
  character::testing::write_file_bytes(other, bytes);
  loaded = dancers::StageDance::load(other, three, places);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), other.string() + ": gkdl truncated");

  // A cast member without legs cannot dance: the body's own error.
  dancers::Dancers legless;
  // With 64 bones the skeleton passes the bone count check, so loading gets as far as looking for
  // the legs, which a plain chain of numbered bones doesn't have.
  CharacterModel m = model({{0, 0, 0}}, 64);
  legless.slots = dancers::build_cast(std::vector{m})->slots;
  loaded = dancers::StageDance::load(write_pack(character::testing::stage_dance_pack(1, 300)), legless, places);
  ASSERT_FALSE(loaded);
  EXPECT_TRUE(loaded.error().starts_with("skeleton has no ")) << loaded.error();
}

TEST_F(StageDanceTest, TheBarHistoryFollowsTheMusicAndRestartsWhenItMovesBack) {
  dancers::Dancers d = cast(3);
  auto dance = dancers::StageDance::load(write_pack(character::testing::stage_dance_pack(2, 400)), d, places);
  ASSERT_TRUE(dance) << dance.error();
  // Room for 8192 bars is set aside at load, so the history needn't be reallocated while a show is
  // shorter than that.
  EXPECT_GE(dance->history.capacity(), 8192u);
  ASSERT_EQ(dance->dancers.size(), 3u);

  // Bar 10.5 lies in bar 10, so bars 0 to 10 make 11 entries. The bars before the first frame are
  // filled with the word of the present music.
  dance->drive(d, at_bar(10.5f, 100));
  const std::uint32_t slow = dancers::bar_word(100, 0.5f);
  EXPECT_EQ(dance->history, std::vector<std::uint32_t>(11, slow));
  EXPECT_EQ(d.posed, (std::array<std::uint8_t, 4>{1, 1, 1, 0}));

  // Bar 9 is one behind the last entry, 10. The history keeps its length, and the new tempo of 130
  // isn't written into bars already recorded.
  dance->drive(d, at_bar(9.2f, 130));
  EXPECT_EQ(dance->history, std::vector<std::uint32_t>(11, slow)) << "one bar back keeps the history";

  // Going back from bar 10 to bar 3 is more than one bar, so the history starts over: four
  // entries, all with the new tempo.
  dance->drive(d, at_bar(3.0f, 130));
  EXPECT_EQ(dance->history, std::vector<std::uint32_t>(4, dancers::bar_word(130, 0.5f)));

  // Without a bar clock the beat clock counts.
  core::features::MusicFrame beats = at_bar(0);
  // 22 beats are 5.5 bars, so bar 5 plays and the history grows to six entries.
  beats.beat = 22.0f;
  dance->drive(d, beats);
  EXPECT_EQ(dance->history.size(), 6u);
}

TEST_F(StageDanceTest, TheBarIsCappedAndAnEmptyCastOnlyKeepsTheHistory) {
  // No dancer to plan a million bars for: only the history follows the music.
  dancers::Dancers none = cast(0);
  auto dance = dancers::StageDance::load(write_pack(character::testing::stage_dance_pack(1, 300)), none, places);
  ASSERT_TRUE(dance) << dance.error();
  EXPECT_TRUE(dance->dancers.empty());
  // The bar is held to 2^20 = 1,048,576, and bar 0 counts too, hence one entry more. Without the
  // cap a wild clock value would set the size of the history.
  dance->drive(none, at_bar(3e7f));
  EXPECT_EQ(dance->history.size(), (1u << 20) + 1);
  core::features::MusicFrame lost = at_bar(std::numeric_limits<float>::quiet_NaN());
  lost.beat = std::numeric_limits<float>::quiet_NaN();
  dance->drive(none, lost);
  EXPECT_EQ(dance->history.size(), 1u) << "no clock at all is bar 0";
}

// The bars each dancer's planner has planned since it last started over:
// a planned bar n marks the nodes it used with n + 1.
std::set<std::uint32_t> planned_bars(const character::dance::play::Dancer& dancer) {
  // A node holds one mark, so a later bar that uses it again replaces the earlier one. A bar shows
  // up here as long as at least one of its nodes still carries its mark.
  std::set<std::uint32_t> bars;
  for (const std::uint32_t use : dancer.planner.usage)
    if (use != 0) bars.insert(use - 1);
  return bars;
}

// A dancers scene set late in a long show, or a seek far back, plans the
// bar that plays and the one it eases in from, not every bar before it.
TEST_F(StageDanceTest, ALateStartOrAFarSeekPlansOnlyTheBarsThatPlay) {
  dancers::Dancers d = cast(3);
  auto dance = dancers::StageDance::load(write_pack(character::testing::stage_dance_pack(2, 400)), d, places);
  ASSERT_TRUE(dance) << dance.error();
  struct Step {
    float bar;
    std::set<std::uint32_t> planned;
  };
  // The steps run on the same dance, so each starts from what the one before left. Moving on by
  // one bar adds that bar to the plan, while a far jump either way clears the marks and plans two
  // bars.
  const Step steps[] = {
      {100'000.5f, {99'999, 100'000}},
      {100'001.25f, {99'999, 100'000, 100'001}},  // the next bar, as the show goes on
      {50'000.0f, {49'999, 50'000}},              // a seek back by half the show
      {1'048'576.0f, {1'048'575, 1'048'576}},     // the last bar there is
  };
  for (const Step& step : steps) {
    dance->drive(d, at_bar(step.bar));
    // The sets are compared whole, so a bar planned needlessly fails as much as a missing one.
    for (const auto& dancer : dance->dancers) EXPECT_EQ(planned_bars(dancer), step.planned) << step.bar;
    for (const dancers::Vec4& row : d.rows)
      for (float v : row) ASSERT_TRUE(std::isfinite(v)) << step.bar;
  }
  EXPECT_EQ(d.posed, (std::array<std::uint8_t, 4>{1, 1, 1, 0}));
}

TEST_F(StageDanceTest, EveryDancerIsPosedAtItsPlace) {
  dancers::Dancers d = cast(2);  // fewer characters than places: the two are posed
  auto dance = dancers::StageDance::load(write_pack(character::testing::stage_dance_pack(2, 400)), d, places);
  ASSERT_TRUE(dance) << dance.error();
  dance->drive(d, at_bar(2.25f));
  EXPECT_EQ(d.posed, (std::array<std::uint8_t, 4>{1, 1, 0, 0}));
  // The pelvis of the second dancer stands near its place, the first's turned by its yaw.
  for (std::size_t j = 0; j < 2; ++j) {
    // The first bone of slot j is at j x 64 in current.
    const CharMat4& pelvis = d.current[j * 64];
    // The limit of 1 leaves the dance room to travel, yet the two places are 1.7 apart, so a
    // pelvis exactly on the other dancer's place would fail.
    EXPECT_LT(std::abs(pelvis.translation().x - places[j][0]), 1.0f) << j;
    for (float v : pelvis.m) EXPECT_TRUE(std::isfinite(v));
  }
  // A later frame still poses finite bones.
  dance->drive(d, at_bar(40.5f));
  for (const dancers::Vec4& row : d.rows)
    for (float v : row) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace render_test
