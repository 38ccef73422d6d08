/*
 * Checks the mask steps around the person net: cleaning a mask, choosing between two masks and
 * mapping one back to the camera's shape. The cleaning tests paint rectangles of known area on a
 * flat background and look at single pixels afterwards. Areas and counts sit on both sides of each
 * limit, so a change from "at most" to "below" makes a test fail. The mapping tests use nets small
 * or plain enough to work out by hand.
 */
#include "vision/person/cut.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using player::look::orientation;
using vision::person::alternative_wins;
using vision::person::clean_up;
using vision::person::Fit;
using vision::person::map_back;

constexpr std::uint32_t kW = 256, kH = 144;  // T = trunc(0.002 x 36,864) = 73

// A 256 x 144 mask of background (0.1), painted over where `inside` says.
struct PaintedMask {
  std::vector<float> values = std::vector<float>(kW * kH, 0.1f);
  // Returns the mask itself so that calls can be chained; a later shape paints over an earlier
  // one.
  PaintedMask& paint(float value, const std::function<bool(std::uint32_t, std::uint32_t)>& inside) {
    for (std::uint32_t y = 0; y < kH; ++y)
      for (std::uint32_t x = 0; x < kW; ++x)
        if (inside(x, y)) values[y * kW + x] = value;
    return *this;
  }
  float at(std::uint32_t x, std::uint32_t y) const { return values[y * kW + x]; }
};

// x0 <= x < x0 + w, y0 <= y < y0 + h.
auto box(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h) {
  // Captures by value, since the returned test outlives the arguments of this call.
  return [=](std::uint32_t x, std::uint32_t y) { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h; };
}

TEST(CleanUp, SpecksBelowFivePercentOfTheLargestPersonAreCleared) {
  struct Case {
    std::uint32_t speck_width;  // a speck of speck_width x 5
    bool cleared;
  };
  for (const Case c : {Case{8, true}, Case{10, false}}) {  // 40 and 50 pixels against 1,000 (limit 50)
    SCOPED_TRACE(c.speck_width * 5);
    PaintedMask mask;
    mask.paint(0.8f, box(20, 20, 40, 25)).paint(0.6f, box(150, 100, c.speck_width, 5));
    clean_up(mask.values, kW, kH);
    // A cleared pixel becomes 0, not the 0.1 of the background, so clearing can be told from never
    // having been painted. The speck of exactly 50 pixels stays.
    EXPECT_EQ(mask.at(150, 100), c.cleared ? 0.0f : 0.6f);
    EXPECT_EQ(mask.at(30, 30), 0.8f) << "the largest region keeps its sampled values";
    EXPECT_EQ(mask.at(100, 70), 0.1f) << "the background keeps its sampled values";
  }
}

TEST(CleanUp, EnclosedHolesUpToPointTwoPercentAreFilled) {
  struct Case {
    const char* name;
    std::function<bool(std::uint32_t, std::uint32_t)> hole;
    bool filled;
  };
  // The limit includes its own value: 73 pixels are filled, 74 are not. The hole in two rows has
  // 40 + 33 = 73, so its rows must be counted together as one hole. A gap that touches the edge is
  // not enclosed and stays, however small.
  const Case cases[] = {
      {"73 pixels inside", box(50, 60, 73, 1), true},
      {"74 pixels inside", box(50, 60, 74, 1), false},
      {"73 pixels in two rows", [](std::uint32_t x, std::uint32_t y) {
         return (y == 60 && x >= 50 && x < 90) || (y == 61 && x >= 50 && x < 83);
       }, true},
      {"10 pixels touching the left edge", box(0, 60, 10, 1), false},
      {"10 pixels touching the bottom edge", box(100, 143, 10, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintedMask mask;
    mask.paint(0.9f, box(0, 0, kW, kH)).paint(0.2f, c.hole);
    clean_up(mask.values, kW, kH);
    for (std::uint32_t y = 0; y < kH; ++y)
      for (std::uint32_t x = 0; x < kW; ++x) {
        if (c.hole(x, y)) {
          // Filled pixels become exactly 1, not the 0.9 around them.
          ASSERT_EQ(mask.at(x, y), c.filled ? 1.0f : 0.2f) << x << ", " << y;
        }
      }
    EXPECT_EQ(mask.at(200, 10), 0.9f);
  }
}

TEST(CleanUp, NoPersonLeavesTheMaskAsSampled) {
  PaintedMask mask;
  // A value of 0.3 is too low to count as person, so there is no largest region to measure the
  // others against.
  mask.paint(0.3f, box(10, 10, 5, 5));
  const std::vector<float> before = mask.values;
  clean_up(mask.values, kW, kH);
  EXPECT_EQ(mask.values, before);
}

// The worker keeps one scratch for every mask: what an earlier mask (with
// more regions, or of another size) left in it changes nothing.
TEST(CleanUp, AKeptScratchCleansAsAFreshOneDoes) {
  PaintedMask many, holes, none;
  // Twenty blocks of varied size and place leave many regions in the scratch for the later masks
  // to trip over.
  for (std::uint32_t i = 0; i < 20; ++i) many.paint(0.7f, box(10 * i + 3, 7 * i % 120, 4 + i, 3 + i % 5));
  holes.paint(0.9f, box(0, 0, kW, kH)).paint(0.2f, box(50, 60, 73, 1)).paint(0.2f, box(0, 60, 10, 1));
  none.paint(0.3f, box(10, 10, 5, 5));
  std::vector<float> narrow(40 * 30, 0.1f);
  // Rows 10 to 19 of 30, across the full width.
  std::fill_n(narrow.begin() + 40 * 10, 40 * 10, 0.8f);
  struct Case {
    std::vector<float> mask;
    std::uint32_t width, height;
  };
  // The order matters: many regions first, then a smaller size, then back to the full size with
  // holes, and last a mask without a person.
  const Case cases[] = {{many.values, kW, kH}, {narrow, 40, 30}, {holes.values, kW, kH}, {none.values, kW, kH}};
  vision::person::CleanUpScratch kept;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::vector<float> fresh = cases[i].mask, reused = cases[i].mask;
    clean_up(fresh, cases[i].width, cases[i].height);
    clean_up(reused, cases[i].width, cases[i].height, kept);
    EXPECT_EQ(reused, fresh) << "mask " << i;
  }
}

TEST(AlternativeWins, WhenEightTenthsOfItsPersonCountExceedThePrimarys) {
  struct Case {
    std::size_t primary, alternative;
    bool wins;
  };
  // 0.8 x 1,300 = 1,040 beats 1,000, but 0.8 x 1,250 = 1,000 only equals it and loses. With no
  // person in the primary, a single pixel is enough, while none against none keeps the primary.
  for (const Case c : {Case{1000, 1300, true}, Case{1000, 1200, false}, Case{1000, 1250, false}, Case{0, 1, true},
                       Case{0, 0, false}}) {
    // The fillers lie below the person threshold and the painted 0.5 lies on it. Were 0.49
    // counted, the alternative would win the case without any person.
    std::vector<float> p(2000, 0.2f), q(2000, 0.49f);
    std::fill_n(p.begin(), c.primary, 0.5f);
    std::fill_n(q.begin(), c.alternative, 0.9f);
    EXPECT_EQ(alternative_wins(p, q), c.wins) << c.primary << " against " << c.alternative;
  }
}

TEST(MapBack, ASquareFitSamplesPixelCentresExactly) {
  const std::vector<float> net = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f,
                                  0.8f, 0.9f, 1.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
  EXPECT_EQ(map_back(net, {4, 4}, Fit{0, 0, 4, 4}, orientation(0, false, false), {4, 4}), net);
  // Half the size: each mask pixel is the mean of a 2 x 2 block.
  const std::vector<float> half = map_back(net, {4, 4}, Fit{0, 0, 4, 4}, orientation(0, false, false), {2, 2});
  ASSERT_EQ(half.size(), 4u);
  // The block of net pixels 0, 1, 4 and 5, with a mean of 0.25.
  EXPECT_NEAR(half[0], (0.0f + 0.1f + 0.4f + 0.5f) / 4, 1e-6);
  // The block of net pixels 10, 11, 14 and 15, with a mean of 0.5.
  EXPECT_NEAR(half[3], (1.0f + 0.1f + 0.4f + 0.5f) / 4, 1e-6);
}

TEST(MapBack, ATurnedCameraGetsItsMaskInItsOwnOrientation) {
  // A 1920 x 1080 camera turned a quarter: the net saw the upright 144 x 256
  // picture, with a person only in its top-left quarter.
  std::vector<float> net(144 * 256, 0.0f);
  for (std::uint32_t y = 0; y < 128; ++y)
    for (std::uint32_t x = 0; x < 72; ++x) net[y * 144 + x] = 1.0f;
  const auto mask = map_back(net, {144, 256}, Fit{0, 0, 144, 256}, orientation(90, false, false), {256, 144});
  ASSERT_EQ(mask.size(), std::size_t{256} * 144);
  // The upright top is the camera's left, the upright left its bottom.
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return mask[y * 256 + x]; };
  // The four points are the centres of the camera's quarters. Here x = 64 lies in the left half,
  // the upright top, and y = 108 in the lower half, the upright left, so only this one shows the
  // person.
  EXPECT_EQ(at(64, 108), 1.0f);
  EXPECT_EQ(at(64, 36), 0.0f);
  EXPECT_EQ(at(192, 36), 0.0f);
  EXPECT_EQ(at(192, 108), 0.0f);
}

}  // namespace
