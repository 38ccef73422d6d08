// One integration step along each strange attractor, checked against the
// same Runge–Kutta step worked in double precision from the systems' own
// equations.
#include "core/attractor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using core::visuals::attractor_step;
using core::visuals::Attractor;
using Point = std::array<double, 3>;

Point derivative(Attractor kind, const Point& p) {
  const auto [x, y, z] = p;
  switch (kind) {
    case Attractor::Lorenz: return {10 * (y - x), x * (28 - z) - y, x * y - 8.0 / 3.0 * z};
    case Attractor::Aizawa:
      return {(z - 0.7) * x - 3.5 * y, (z - 0.7) * y + 3.5 * x,
              0.6 + 0.95 * z - std::pow(z, 3) / 3 - (x * x + y * y) * (1 + 0.25 * z) + 0.1 * z * std::pow(x, 3)};
    case Attractor::Thomas: {
      const double b = 0.208186;
      return {std::sin(y) - b * x, std::sin(z) - b * y, std::sin(x) - b * z};
    }
    case Attractor::Halvorsen: {
      const double a = 1.89;
      return {-a * x - 4 * y - 4 * z - y * y, -a * y - 4 * z - 4 * x - z * z, -a * z - 4 * x - 4 * y - x * x};
    }
  }
  return {};
}

Point rk4(Attractor kind, const Point& p, double h) {
  const auto shifted = [&](const Point& k, double s) {
    return Point{p[0] + s * k[0], p[1] + s * k[1], p[2] + s * k[2]};
  };
  const Point k1 = derivative(kind, p);
  const Point k2 = derivative(kind, shifted(k1, h / 2));
  const Point k3 = derivative(kind, shifted(k2, h / 2));
  const Point k4 = derivative(kind, shifted(k3, h));
  Point next;
  for (int i = 0; i < 3; ++i) next[i] = p[i] + h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
  return next;
}

struct StepRow {
  Attractor kind;
  std::array<float, 3> from;
  float h;  // the step the pool takes for this kind
};

TEST(AttractorStep, AgreesWithTheDoublePrecisionStep) {
  const std::vector<StepRow> rows{
      {Attractor::Lorenz, {1.5f, -2.0f, 20.0f}, 0.002f},
      {Attractor::Aizawa, {1.0f, 0.5f, 1.0f}, 0.004f},
      {Attractor::Thomas, {1.0f, -0.5f, 2.0f}, 0.03f},
      {Attractor::Halvorsen, {-5.0f, 1.5f, 2.0f}, 0.002f},
  };
  for (const StepRow& row : rows) {
    const std::array<float, 3> got = attractor_step(row.from, static_cast<std::uint8_t>(row.kind), row.h);
    const Point want = rk4(row.kind, {row.from[0], row.from[1], row.from[2]}, row.h);
    for (int i = 0; i < 3; ++i) {
      // A few roundings of a 32-bit float at the size of the point: far below
      // what any one term of a derivative moves the point by in one step.
      const double tolerance = 8 * std::numeric_limits<float>::epsilon() * std::max(1.0, std::abs(want[i]));
      EXPECT_NEAR(got[i], want[i], tolerance) << "kind " << static_cast<int>(row.kind) << " axis " << i;
    }
    // The step moves the point: the comparison above is not of a point with itself.
    EXPECT_NE(got, row.from) << "kind " << static_cast<int>(row.kind);
  }
}

TEST(AttractorStep, ThomasAndHalvorsenHoldTheOrigin) {
  for (const Attractor kind : {Attractor::Thomas, Attractor::Halvorsen})
    EXPECT_EQ(attractor_step({0.0f, 0.0f, 0.0f}, static_cast<std::uint8_t>(kind), 0.03f),
              (std::array<float, 3>{0.0f, 0.0f, 0.0f}))
        << static_cast<int>(kind);
}

TEST(AttractorStep, AnUnknownCodeWalksLorenz) {
  const std::array<float, 3> from{1.5f, -2.0f, 20.0f};
  const std::array<float, 3> lorenz = attractor_step(from, 0, 0.002f);
  for (const std::uint8_t code : {4, 7, 255}) EXPECT_EQ(attractor_step(from, code, 0.002f), lorenz) << int{code};
  EXPECT_NE(attractor_step(from, static_cast<std::uint8_t>(Attractor::Aizawa), 0.002f), lorenz);
}

}  // namespace
