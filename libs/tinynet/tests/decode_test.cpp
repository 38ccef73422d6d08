/*
 * Runs decode on hand-made head outputs and checks which cells it picks and where the keypoints
 * land. Most of the setup is a Heads of zeros in which a test changes the few cells it is about.
 * The expected places follow one path: the best centre cell plus its regression gives a target,
 * the heat weighed against the distance to that target selects a cell, and that cell plus its
 * offset is scaled to a fraction. The last test instead holds the vector cell searches against the
 * portable strongest_cell.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../src/avx512.hpp"
#include "../src/nets/strongest.hpp"
#include "kernel_test_support.hpp"
#include "tinynet/nets/movenet.hpp"

namespace tinynet::nets::movenet {
namespace {

using kernels::testing_support::panic_text;

// Uses the library's own sigmoid, so that scores can be compared exactly.
float sigmoid(float v) { return kernels::activate(kernels::Act::Sigmoid, v); }

// Hand-made head outputs with the pose net's strides, all zero to start with.
struct Heads {
  std::vector<float> centre = std::vector<float>(kCells * 8, 0.0f);
  std::vector<float> heatmaps = std::vector<float>(kCells * 24, 0.0f);
  std::vector<float> offsets = std::vector<float>(kCells * 40, 0.0f);
  std::vector<float> regression = std::vector<float>(kCells * 40, 0.0f);
  // Weights of 1 leave the centre scores as they are.
  std::vector<float> center_w = std::vector<float>(kCells, 1.0f);
  // Starts at -1, which no sigmoid gives, so an entry that decode leaves unwritten shows.
  std::vector<float> heat = std::vector<float>(kCells * kKeypoints, -1.0f);

  Keypoints decode() { return movenet::decode(centre, heatmaps, offsets, regression, center_w, heat); }
  static std::size_t cell(std::size_t row, std::size_t col) { return row * kGrid + col; }
  // Every keypoint regressed by (dy, dx) from the centre cell.
  void regress(std::size_t centre_cell, float dy, float dx) {
    for (std::size_t k = 0; k < kKeypoints; ++k) {
      regression[centre_cell * 40 + 2 * k] = dy;
      regression[centre_cell * 40 + 2 * k + 1] = dx;
    }
  }
};

// A little under 1/48: 48 cells come to 0.99975586 and not to 1.
constexpr float kCellToFraction = 0.0208282470703125f;

TEST(Decode, EqualCentreScoresPickTheLowerCellAndSoDoEqualKeypointScores) {
  Heads heads;
  heads.centre[Heads::cell(10, 20) * 8] = 3.0f;
  // Row 10 comes before row 30 in cell order, so the first of these two must win.
  heads.centre[Heads::cell(30, 5) * 8] = 3.0f;
  // Keypoint 0 equally strong (and equally far) at two cells around the regressed place.
  heads.regress(Heads::cell(10, 20), 0.0f, 0.0f);
  // One column to each side of the target, so distance cannot break the tie.
  heads.heatmaps[Heads::cell(10, 19) * 24] = 5.0f;
  heads.heatmaps[Heads::cell(10, 21) * 24] = 5.0f;
  const Keypoints k = heads.decode();
  EXPECT_FLOAT_EQ(k[0].y, 10 * kCellToFraction) << "the centre was the lower of the two cells";
  EXPECT_FLOAT_EQ(k[0].x, 19 * kCellToFraction) << "the lower of two equal keypoint cells";
  EXPECT_EQ(k[0].score, sigmoid(5.0f));
}

TEST(Decode, ConstantHeatmapsLandEachKeypointOnTheCellNearestItsRegressedPlace) {
  Heads heads;
  std::ranges::fill(heads.heatmaps, -1.0f);
  heads.centre[Heads::cell(24, 24) * 8] = 1.0f;
  for (std::size_t k = 0; k < kKeypoints; ++k) {
    // Row 24 + k - 8 is 16 + k: keypoint 0 aims at row 16 and keypoint 16 at row 32. With flat
    // heat only the distance decides.
    heads.regression[Heads::cell(24, 24) * 40 + 2 * k] = static_cast<float>(k) - 8.0f;
    heads.regression[Heads::cell(24, 24) * 40 + 2 * k + 1] = 0.5f;  // halfway: ties to the lower column
  }
  const Keypoints keypoints = heads.decode();
  for (std::size_t k = 0; k < kKeypoints; ++k) {
    EXPECT_FLOAT_EQ(keypoints[k].y, static_cast<float>(16 + k) * kCellToFraction) << k;
    EXPECT_FLOAT_EQ(keypoints[k].x, 24 * kCellToFraction) << k;
    EXPECT_EQ(keypoints[k].score, sigmoid(-1.0f));
  }
  EXPECT_EQ(heads.heat[Heads::cell(47, 47) * kKeypoints + 16], sigmoid(-1.0f)) << "heat is filled for every cell";
}

TEST(Decode, APlaceOutsideTheGridStillSelectsACellAndOffsetsAreNotClamped) {
  Heads heads;
  // All centre scores are equal, so cell 0 is the centre. The target (-5, 60) lies above and to
  // the right of the grid, and the nearest cell is the corner (0, 47).
  heads.regress(0, -5.0f, 60.0f);
  const std::size_t corner = Heads::cell(0, 47);
  heads.offsets[corner * 40] = -0.5f;
  heads.offsets[corner * 40 + 1] = 1.0f;
  const Keypoints k = heads.decode();
  EXPECT_FLOAT_EQ(k[0].y, -0.5f * kCellToFraction);
  EXPECT_EQ(k[0].x, 48 * kCellToFraction) << "cell 47 with offset 1";
  EXPECT_FLOAT_EQ(k[0].x, 0.99975586f) << "not 1.0";
  EXPECT_EQ(k[0].score, sigmoid(0.0f));
}

// NaN wins no comparison, so the choice has to fall back to a fixed cell.
TEST(Decode, AllNanCentreScoresGiveCellZero) {
  Heads heads;
  std::ranges::fill(heads.centre, std::numeric_limits<float>::quiet_NaN());
  heads.regress(0, 3.0f, 4.0f);
  heads.regress(Heads::cell(47, 47), -40.0f, -40.0f);  // would move the keypoints if the centre were elsewhere
  const Keypoints k = heads.decode();
  for (const Keypoint& point : k) {
    EXPECT_FLOAT_EQ(point.y, 3 * kCellToFraction);
    EXPECT_FLOAT_EQ(point.x, 4 * kCellToFraction);
  }
}

TEST(Decode, TheCentreWeightsScaleTheCentreScore) {
  Heads heads;
  heads.centre[Heads::cell(5, 5) * 8] = 4.0f;
  // A 4 weighted by 0.1 has to lose to a 1 weighted by 1. Without the weight the centre would be
  // (5, 5) and the keypoints would land in row 5 instead of 40 + 1.
  heads.center_w[Heads::cell(5, 5)] = 0.1f;
  heads.centre[Heads::cell(40, 40) * 8] = 1.0f;
  heads.regress(Heads::cell(40, 40), 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(heads.decode()[3].y, 41 * kCellToFraction);
}

TEST(Decode, AHeadShorterThanTheGridPanics) {
  Heads heads;
  // One value short of one per cell, so not even a stride of one channel fits.
  heads.heatmaps.resize(kCells - 1);
  EXPECT_EQ(panic_text([&] { heads.decode(); }), "chunk size must be non-zero");
}

// The cell search eight and sixteen cells at a time picks the portable
// loop's cell, on heat with repeated values (ties), NaN and infinities, from
// places inside, between and outside the grid.
TEST(Decode, TheVectorCellSearchesPickThePortableSearchsCell) {
  if (kernels::Isa::detect() != kernels::Isa::Avx2) GTEST_SKIP() << "this processor lacks AVX2 with FMA";
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::function<float(std::size_t cell, std::size_t k)> heat;
  };
  const auto noise = kernels::testing_support::random_floats(kCells * kKeypoints, 7);
  // Ties and NaN are where lanes searched side by side could settle on another cell than a loop in
  // cell order, so the cases after the plain noise are built from them.
  const Case cases[] = {
      {"noise", [&](std::size_t p, std::size_t k) { return noise[p * kKeypoints + k]; }},
      {"four levels, many ties", [](std::size_t p, std::size_t k) { return static_cast<float>((p * 7 + k) % 4); }},
      {"flat", [](std::size_t, std::size_t) { return 0.5f; }},
      {"NaN every third cell", [&](std::size_t p, std::size_t k) { return p % 3 == 0 ? nan : noise[p * kKeypoints + k]; }},
      {"all NaN", [&](std::size_t, std::size_t) { return nan; }},
      {"all minus infinity", [&](std::size_t, std::size_t) { return -inf; }},
      {"infinities", [&](std::size_t p, std::size_t) { return p % 500 == 99 ? inf : 0.25f; }},
      {"zeros of both signs", [](std::size_t p, std::size_t) { return p % 2 == 0 ? 0.0f : -0.0f; }},
  };
  const std::pair<float, float> places[] = {{24.0f, 24.0f}, {0.0f, 0.0f}, {47.0f, 12.5f}, {-30.0f, 70.0f}, {10.25f, 33.75f}};
  for (const auto& c : cases) {
    std::vector<float> heat(kCells * kKeypoints);
    for (std::size_t p = 0; p < kCells; ++p)
      for (std::size_t k = 0; k < kKeypoints; ++k) heat[p * kKeypoints + k] = c.heat(p, k);
    for (const auto& [ry, rx] : places)
      for (std::size_t k : {0u, 5u, 16u}) {
        // The portable search is the reference; no expected cell is written down by hand.
        const std::size_t want = strongest_cell(heat, k, ry, rx);
        EXPECT_EQ(avx2::strongest_cell(heat, k, ry, rx), want)
            << "eight lanes, " << c.name << ", keypoint " << k << " from (" << ry << ", " << rx << ")";
        // The AVX2 check at the top says nothing about AVX-512, which needs its own.
        if (kernels::runs_avx512()) {
          EXPECT_EQ(avx512::strongest_cell(heat, k, ry, rx), want)
              << "sixteen lanes, " << c.name << ", keypoint " << k << " from (" << ry << ", " << rx << ")";
        }
      }
  }
}

}  // namespace
}  // namespace tinynet::nets::movenet
