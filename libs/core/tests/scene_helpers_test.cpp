// The seeded hashing, fade shapes, rounding and beat clock every schedule of
// the stage logic shares.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/splitmix.hpp"
#include "test_support/float_specials.hpp"

namespace {

using namespace core;

using test_support::kNaN;
using test_support::kInf;

TEST(SeededHashing, GivesThePublishedSplitMix64Outputs) {
  EXPECT_EQ(splitmix64(0), 0xe220a8397b1dcdafull);
  EXPECT_EQ(stream_draw(0, 1), 0xe220a8397b1dcdafull);
  EXPECT_EQ(stream_draw(0, 2), 0x6e789e6aa1b965f4ull);
  // `stream_draw` numbers its draws from 1 and jumps straight to one, while `next_draw` steps a
  // state forward. The second step from state 0 must therefore equal draw 2.
  std::uint64_t state = 0;
  next_draw(state);
  EXPECT_EQ(next_draw(state), 0x6e789e6aa1b965f4ull);
  EXPECT_EQ(splitmix_mix(kSplitMixStep), splitmix64(0));
}

TEST(SeededHashing, TheKeyIsRotatedNotShifted) {
  // 2^40 rotated by 32 is 256; shifted it would vanish and give splitmix64(0).
  EXPECT_EQ(rotl32(std::uint64_t{1} << 40), 256u);
  EXPECT_EQ(keyed_hash(0, std::uint64_t{1} << 40), splitmix64(256));
  EXPECT_EQ(keyed_hash(0, std::uint64_t{1} << 40), 0x6602d201e324653full);
  // A key below 2^32 has an empty upper half, so here rotating by 32 and shifting by 32 agree; the
  // rotated key is then XORed with the seed and hashed.
  EXPECT_EQ(keyed_hash(0x1234, 7), splitmix64(0x1234 ^ (std::uint64_t{7} << 32)));
}

TEST(SeededHashing, UnitFloatStaysBelowOne) {
  EXPECT_LT(unit_float(~std::uint64_t{0}), 1.0f);
  // With 24 bits kept, the largest result is (2^24 - 1) / 2^24, the last float below 1. The next
  // line sets the low 40 bits, which are all dropped.
  EXPECT_EQ(unit_float(~std::uint64_t{0}), 1.0f - 0x1p-24f);
  EXPECT_EQ(unit_float(0xFFFFFFFFFFull), 0.0f);  // only the top 24 bits count
}

TEST(BeatClock, BarsSaturateAtTheTopOfTheRange) {
  // 4294967040 is 2^32 - 256, the largest float below 2^32. The float after it is 2^32 itself,
  // which no longer fits and saturates to 4294967295. NaN and negative values give bar 0.
  const struct {
    float bars;
    std::uint32_t want;
  } cases[] = {
      {0.0f, 0},
      {7.99f, 7},
      {4294967040.0f, 4294967040u},
      {std::nextafter(4294967040.0f, kInf), 4294967295u},
      {kInf, 4294967295u},
      {kNaN, 0},
      {-1.0f, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(bar(c.bars), c.want) << c.bars;
  // Four beats make a bar: 17.5 / 4 is 4.375, which lies in bar 4.
  EXPECT_EQ(bar_of_beat(17.5f), 4u);
  EXPECT_EQ(bar_of_beat(-0.5f), 0u);
  EXPECT_EQ(bar_of_beat(kInf), 4294967295u);
  EXPECT_GE(bar_of_beat(0x1p34f), kTopBar);  // every beat from 2^34 on lies at the top
}

TEST(Rounding, HalvesGoAwayFromZero) {
  EXPECT_EQ(rounded(2.5f), 3.0f);
  EXPECT_EQ(rounded(-2.5f), -3.0f);
  EXPECT_EQ(rounded(0.49999997f), 0.0f);  // floor(x + 0.5) would give 1
  EXPECT_EQ(rounded(1.4f), 1.0f);
}

TEST(FadeShapes, ClampTheirInputAndMeetTheirEnds) {
  // Both curves agree at 0, 0.5 and 1, so 0.25 is the row that tells them apart: 3x^2 - 2x^3 gives
  // 0.15625 and 6x^5 - 15x^4 + 10x^3 gives 0.103515625. NaN must come out as 0, not spread into
  // the result.
  const struct {
    float x, smooth, smoother;
  } cases[] = {
      {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, {0.25f, 0.15625f, 0.103515625f},
      {1.0f, 1.0f, 1.0f},  {3.0f, 1.0f, 1.0f}, {kNaN, 0.0f, 0.0f}, {kInf, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(smooth(c.x), c.smooth) << c.x;
    EXPECT_FLOAT_EQ(smoother(c.x), c.smoother) << c.x;
  }
}

}  // namespace
