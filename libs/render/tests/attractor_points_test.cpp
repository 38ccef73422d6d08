// The attractor point sets: normalised to the unit ball around their mean,
// the lorenz set upright, and one table shared by every caller.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>

#include "render/detail/cine/elements/attractor_points.hpp"

namespace {

using core::visuals::Attractor;
using render::cine::elements::attractor_points;
using render::cine::elements::attractor_table;
using render::cine::elements::kAttractorPoints;

class AttractorSet : public testing::TestWithParam<Attractor> {};

TEST_P(AttractorSet, FillsTheUnitBallAroundItsMean) {
  const auto points = attractor_table(GetParam());
  ASSERT_EQ(points.size(), kAttractorPoints);
  double farthest = 0.0;
  std::array<double, 3> mean{};
  for (const auto& p : points) {
    const double r = std::sqrt(double{p[0]} * p[0] + double{p[1]} * p[1] + double{p[2]} * p[2]);
    EXPECT_LE(r, 1.0 + 1e-5);
    farthest = std::max(farthest, r);
    for (int a = 0; a < 3; ++a) mean[a] += p[a];
    EXPECT_EQ(p[3], 0.0f);
  }
  EXPECT_NEAR(farthest, 1.0, 1e-5);
  for (double m : mean) EXPECT_NEAR(m / kAttractorPoints, 0.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AttractorSet,
                         testing::Values(Attractor::Lorenz, Attractor::Aizawa, Attractor::Thomas, Attractor::Halvorsen));

TEST(AttractorPoints, LorenzStandsUprightWithTheFieldsZSecond) {
  // The field is symmetric under (x, y, z) -> (-x, -y, z): x goes with y
  // (both wings), and not with z. Upright, the field's y is stored third.
  const auto points = attractor_points(Attractor::Lorenz);
  auto correlation = [&](int a, int b) {
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (const auto& p : points) ab += p[a] * p[b], aa += p[a] * p[a], bb += p[b] * p[b];
    return ab / std::sqrt(aa * bb);
  };
  EXPECT_GT(correlation(0, 2), 0.5);
  EXPECT_LT(std::fabs(correlation(0, 1)), 0.1);
}

TEST(AttractorPoints, TwoThreadsAskingAtOnceGetTheSameTable) {
  const render::cine::elements::PoolPoint* seen[2] = {nullptr, nullptr};
  std::thread a([&] { seen[0] = attractor_table(Attractor::Aizawa).data(); });
  std::thread b([&] { seen[1] = attractor_table(Attractor::Aizawa).data(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(attractor_table(Attractor::Aizawa)[100], attractor_points(Attractor::Aizawa)[100]);
}

}  // namespace
