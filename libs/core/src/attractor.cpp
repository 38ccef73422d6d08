/*
 * Moves a point one step along one of four three-dimensional flows. attractor_step picks the slope
 * function from the kind byte, samples it at four points through `along` and blends the samples.
 * Nothing is kept between calls, so a path is traced by feeding each result back in as the next
 * point.
 */
#include "core/attractor.hpp"

#include <cmath>

namespace core::visuals {
namespace {

using Point = std::array<float, 3>;

Point lorenz(const Point& p) {
  const auto [x, y, z] = p;
  return {10.0f * (y - x), x * (28.0f - z) - y, x * y - (8.0f / 3.0f) * z};
}

Point aizawa(const Point& p) {
  const auto [x, y, z] = p;
  return {(z - 0.7f) * x - 3.5f * y, (z - 0.7f) * y + 3.5f * x,
          0.6f + 0.95f * z - z * z * z / 3.0f - (x * x + y * y) * (1.0f + 0.25f * z) + 0.1f * z * x * x * x};
}

Point thomas(const Point& p) {
  constexpr float b = 0.208186f;
  const auto [x, y, z] = p;
  return {std::sin(y) - b * x, std::sin(z) - b * y, std::sin(x) - b * z};
}

Point halvorsen(const Point& p) {
  constexpr float a = 1.89f;
  const auto [x, y, z] = p;
  return {-a * x - 4.0f * y - 4.0f * z - y * y, -a * y - 4.0f * z - 4.0f * x - z * z,
          -a * z - 4.0f * x - 4.0f * y - x * x};
}

// p + s·d
Point along(const Point& p, float s, const Point& d) { return {p[0] + s * d[0], p[1] + s * d[1], p[2] + s * d[2]}; }

}  // namespace

std::array<float, 3> attractor_step(const std::array<float, 3>& p, std::uint8_t kind, float h) {
  // A kind that matches none of the tests below keeps this function, so the pointer is valid for
  // any byte.
  Point (*f)(const Point&) = lorenz;
  if (kind == static_cast<std::uint8_t>(Attractor::Aizawa)) f = aizawa;
  else if (kind == static_cast<std::uint8_t>(Attractor::Thomas)) f = thomas;
  else if (kind == static_cast<std::uint8_t>(Attractor::Halvorsen)) f = halvorsen;
  // Fourth-order Runge-Kutta: each slope is sampled at a point reached with the one before, so the
  // order is fixed. The weights 1, 2, 2, 1 add up to 6, hence h / 6.
  const Point k1 = f(p);
  const Point k2 = f(along(p, h / 2.0f, k1));
  const Point k3 = f(along(p, h / 2.0f, k2));
  const Point k4 = f(along(p, h, k3));
  Point next;
  for (int i = 0; i < 3; ++i) next[i] = p[i] + h / 6.0f * (k1[i] + 2.0f * k2[i] + 2.0f * k3[i] + k4[i]);
  return next;
}

}  // namespace core::visuals
