// The point-for-point morph: seeded resampling, the Morton pairing and its
// windowed refinement, and the particle records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/splitmix.hpp"
#include "render/detail/intro/morph.hpp"

namespace {

namespace morph = render::intro::morph;
using IntroPoint = render::intro::Point;
using render::intro::PointList;

// Point i is (i * step, 0.5i, -0.25i), so step changes x alone: line(3) is (0, 0, 0), (1, 0.5,
// -0.25), (2, 1, -0.5). With a step other than 0 no two points share an x, which lets the Morph
// tests tell points apart by x.
PointList line(std::size_t n, float step = 1.0f) {
  PointList out;
  for (std::size_t i = 0; i < n; ++i) out.push_back({static_cast<float>(i) * step, 0.5f * i, -0.25f * i});
  return out;
}

// Serves both as the pairing "i goes with i" and as the sorted form of any permutation of n
// indices.
std::vector<std::size_t> identity(std::size_t n) {
  std::vector<std::size_t> out(n);
  std::iota(out.begin(), out.end(), std::size_t{0});
  return out;
}

// Keeps the low 10 bits, so the phase is k / 1024 with k at most 1023: exact in a double and
// always below 1. The Morph tests need it to match the phase that Morph derives from its seed.
double phase_of(std::uint64_t x) { return static_cast<double>(core::splitmix64(x) & 1023u) / 1024.0; }

TEST(Resample, ThinsRepeatsOrKeepsTheList) {
  const PointList ten = line(10);
  EXPECT_EQ(morph::resample(ten, 10, 0.99), ten) << "exactly count long: unchanged";
  // The picks agree with (i + phase) * size / count rounded down: (0 + 0.5) * 10 / 5 = 1, then 3,
  // 5, 7 and 9.
  EXPECT_EQ(morph::resample(ten, 5, 0.5), (PointList{ten[1], ten[3], ten[5], ten[7], ten[9]}));
  // The same rule when the list grows: i * 3 / 6 gives 0, 0.5, 1, 1.5, 2, 2.5, so each point
  // appears twice and copies stay adjacent.
  EXPECT_EQ(morph::resample(line(3), 6, 0.0), (PointList{line(3)[0], line(3)[0], line(3)[1], line(3)[1], line(3)[2], line(3)[2]}));
  EXPECT_TRUE(morph::resample({}, 4, 0.0).empty());
}

TEST(MortonKey, InterleavesTwentyOneBitsPerAxis) {
  const IntroPoint lo{0, 0, 0}, scale{1, 1, 1};
  EXPECT_EQ(morph::morton_key({0, 0, 0}, lo, scale), 0u);
  // The constant has 21 ones at bits 0, 3, ..., 60, the places of x; the 63-bit mask leaves it
  // unchanged. The largest coordinate fills them all, and y uses the same pattern one bit higher.
  EXPECT_EQ(morph::morton_key({1, 0, 0}, lo, scale), 0x1249249249249249ull & ((1ull << 63) - 1));
  EXPECT_EQ(morph::morton_key({0, 1, 0}, lo, scale), (0x1249249249249249ull & ((1ull << 63) - 1)) << 1);
  EXPECT_EQ(morph::morton_key({1, 1, 1}, lo, scale), (1ull << 63) - 1);
  // 2 is cut to 1, while -1 and NaN both become 0, so the key is that of (1, 0, 0).
  EXPECT_EQ(morph::morton_key({2, -1, NAN}, lo, scale), morph::morton_key({1, 0, 0}, lo, scale)) << "clamped";
}

TEST(Correspond, PairsByPlaceAndRefinesByCheaperSwaps) {
  // All at one place: keys are all 0 and every cost is 0, so nothing moves.
  const PointList same(6, IntroPoint{2, 2, 2});
  // The identity comes out only if equal keys are ordered the same way in both lists.
  EXPECT_EQ(morph::correspond(same, same, 8, 8), identity(6));
  // Two points of b in the reverse order of a's: the first pairing by Morton
  // order already matches them.
  const PointList a{{0, 0, 0}, {1, 1, 1}}, b{{1, 1, 1}, {0, 0, 0}};
  // Entry i is an index into b: a[0] = (0, 0, 0) is found at b[1], and a[1] at b[0].
  EXPECT_EQ(morph::correspond(a, b, 8, 8), (std::vector<std::size_t>{1, 0}));
  EXPECT_TRUE(morph::correspond({}, {}, 8, 8).empty());
}

// Each coordinate hashes its own input. With 300 points the offsets reach 3 * 299 + 2 = 899, far
// below the 1000003 between neighbouring seeds, so clouds 1 and 2 share no input.
PointList scattered(std::size_t n, std::uint64_t seed) {
  PointList out;
  for (std::size_t i = 0; i < n; ++i) {
    const auto at = [&](std::uint64_t k) { return core::unit_float(core::splitmix64(seed * 1000003 + 3 * i + k)); };
    out.push_back({at(0), at(1), at(2)});
  }
  return out;
}

// Sum of squared distances over the pairs. The pairing must hold an index into b for every point
// of a.
float cost(const PointList& a, const PointList& b, const std::vector<std::size_t>& pairing) {
  float sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const IntroPoint d = a[i] - b[pairing[i]];
    sum += d.x * d.x + d.y * d.y + d.z * d.z;
  }
  return sum;
}

TEST(Correspond, RefinementLowersTheCostAndKeepsAPermutation) {
  const PointList a = scattered(300, 1), b = scattered(300, 2);
  // With 0 passes the Morton pairing comes back unrefined, which makes it the baseline for the
  // cost.
  const auto first = morph::correspond(a, b, 0, 8);
  const auto refined = morph::correspond(a, b, 8, 8);
  EXPECT_LT(cost(a, b, refined), cost(a, b, first));
  // Sorting a copy and comparing it with 0..299 shows that each index of b is used exactly once; a
  // lower cost alone could also come from using a near point twice.
  auto sorted = refined;
  std::ranges::sort(sorted);
  EXPECT_EQ(sorted, identity(300));
  EXPECT_EQ(morph::correspond(a, b, 8, 0), morph::correspond(a, b, 8, 1)) << "window 0 is window 1";
  EXPECT_NE(morph::correspond(a, b, 1, 8), refined) << "more passes swap more";
}

TEST(Correspond, AnEqualCostSwapIsNotTaken) {
  // Diagonal partners across a unit square cost 2 either way.
  const PointList corners{{0, 0, 0}, {1, 1, 0}}, others{{1, 0, 0}, {0, 1, 0}};
  // Either pairing joins points one unit apart twice, 1 + 1 = 2. The result must equal the one
  // with 0 passes, so a swap has to be strictly cheaper; accepting ties could swap back and forth
  // between passes.
  EXPECT_EQ(morph::correspond(corners, others, 8, 8), morph::correspond(corners, others, 0, 8));
}

TEST(Correspond, DifferentLengthsAreAProgrammingError) {
  EXPECT_DEATH(morph::correspond(line(2), line(3), 8, 8), "resample both sets to one count first");
}

TEST(Morph, AListWithItselfAtItsOwnCountLandsWhereItStarts) {
  const PointList cloud = line(64, 0.37f);
  // The count equals the list's length, so resampling hands back both lists unchanged whatever the
  // seed's phase is.
  const morph::Morph m(cloud, cloud, 64, 11);
  ASSERT_EQ(m.points.size(), 64u);
  for (const morph::MorphPoint& p : m.points) {
    // Compares the three coordinates only, because the fourth slot differs by design: a value in
    // [0, 1) in a, and 1 in b.
    EXPECT_EQ((std::array{p.a[0], p.a[1], p.a[2]}), (std::array{p.b[0], p.b[1], p.b[2]}));
    EXPECT_GE(p.a[3], 0.0f);
    EXPECT_LT(p.a[3], 1.0f);
    EXPECT_EQ(p.b[3], 1.0f);
  }
}

TEST(Morph, CountsAndPhasesFollowTheSeed) {
  const PointList ten = line(10);
  const morph::Morph one(ten, ten, 1, 11);
  ASSERT_EQ(one.points.size(), 1u);
  // One sample out of ten lands at phase * 10. The phase is at most 1023 / 1024, so the index is
  // at most 9.
  const auto index = static_cast<std::size_t>(phase_of(11) * 10);
  EXPECT_EQ(one.points[0].a[0], ten[index].x);

  const PointList three = line(3);
  const morph::Morph eight(three, three, 8, 11);
  ASSERT_EQ(eight.points.size(), 8u);
  const PointList starts = morph::resample(three, 8, phase_of(11));
  // The a side keeps the order of the resampled list; the pairing reorders only b.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(eight.points[i].a[0], starts[i].x) << i;

  const PointList from = line(100, 0.1f), to = line(77, -0.3f);
  const morph::Morph a(from, to, 40, 11), b(from, to, 40, 11), c(from, to, 40, 12);
  ASSERT_EQ(a.points.size(), 40u);
  // Compares raw bytes, which is stricter than comparing floats: every byte of the records has to
  // follow from the inputs and the seed.
  EXPECT_EQ(std::memcmp(a.points.data(), b.points.data(), 40 * sizeof(morph::MorphPoint)), 0);
  for (std::size_t i = 0; i < 40; ++i) EXPECT_NE(a.points[i].a[3], c.points[i].a[3]) << i;
  // Record 5 hashes 11 ^ 5 = 14. The shift leaves 24 bits, which a float holds exactly, so the
  // value is in [0, 1) and can be compared with ==.
  EXPECT_EQ(a.points[5].a[3], static_cast<float>(core::splitmix64(11 ^ 5) >> 40) * 0x1p-24f);
}

TEST(Morph, EmptyInputsGiveAnEmptyMorph) {
  const PointList some = line(4);
  EXPECT_TRUE(morph::Morph(some, some, 0, 11).points.empty());
  EXPECT_TRUE(morph::Morph({}, {}, 8, 11).points.empty());
  // One empty side would leave 8 points against 0, lengths that correspond refuses by aborting, so
  // Morph must come out empty before any pairing.
  EXPECT_TRUE(morph::Morph(some, {}, 8, 11).points.empty());
  EXPECT_TRUE(morph::Morph({}, some, 8, 11).points.empty());
}

}  // namespace
