/*
 * Pairs the points of two clouds so that particles can travel from one to the other over short
 * paths. Morph resamples both clouds to the same count, and correspond then matches them: first by
 * rank along a Morton curve, then by swapping partners between neighbours on that curve while this
 * shortens the paths. Each resulting entry holds a start with a per-particle random value and an
 * end. All randomness comes from the seed, so equal input gives equal output.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "base/panic.hpp"
#include "core/splitmix.hpp"
#include "render/detail/intro/morph.hpp"

namespace render::intro::morph {
namespace {

constexpr std::size_t kPasses = 8;
constexpr std::size_t kWindow = 8;
constexpr float kLargest = std::numeric_limits<float>::max();

// Bit k of `q` moved to bit 3k.
std::uint64_t spread_bits(std::uint64_t q) {
  // Takes 21 bits, which spread over 63 and so fit the result. For example 5, binary 101, becomes
  // bits 0 and 6, or 65.
  std::uint64_t out = 0;
  for (unsigned k = 0; k < 21; ++k) out |= ((q >> k) & 1u) << (3 * k);
  return out;
}

std::uint64_t quantised(float p, float minimum, float scale) {
  float t = (p - minimum) * scale;
  // Written as a negated test so that NaN also becomes 0; casting NaN to an integer would be
  // undefined.
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  // The factor is 2^21 - 1, the largest value that spread_bits takes whole.
  return static_cast<std::uint64_t>(t * 2097151.0f);
}

float squared(Point a, Point b) {
  const Point d = a - b;
  return frame::math::dot(d, d);
}

// Returns indices in key order and leaves the points in place. The stable sort keeps points with
// equal keys in input order, so the result is repeatable.
std::vector<std::size_t> morton_order(std::span<const Point> points, Point minimum, Point scale) {
  std::vector<std::uint64_t> keys(points.size());
  std::ranges::transform(points, keys.begin(), [&](Point p) { return morton_key(p, minimum, scale); });
  std::vector<std::size_t> order(points.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, [&](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
  return order;
}

// A phase of 1024 steps in [0, 1).
double phase_of(std::uint64_t x) { return static_cast<double>(core::splitmix64(x) & 1023u) / 1024.0; }

}  // namespace

// Picks points at an even stride, repeating some when count exceeds the input. With 4 points,
// count 2 and phase 0.5, t is 1 and then 3, so points 1 and 3 are taken.
PointList resample(std::span<const Point> points, std::size_t count, double phase) {
  PointList out;
  if (points.empty()) return out;
  out.reserve(count);
  const double length = static_cast<double>(points.size());
  for (std::size_t k = 0; k < count; ++k) {
    const double t = (static_cast<double>(k) + phase) * length / static_cast<double>(count);
    // A negative phase is held at the first point and one past the end at the last.
    const std::size_t index = t > 0.0 ? static_cast<std::size_t>(std::min(t, length)) : 0;
    out.push_back(points[std::min(index, points.size() - 1)]);
  }
  return out;
}

// Interleaves the axes, x in the lowest bit of each triple: quantised values (1, 1, 0) give the
// key 3.
std::uint64_t morton_key(Point p, Point minimum, Point scale) {
  return spread_bits(quantised(p.x, minimum.x, scale.x)) | (spread_bits(quantised(p.y, minimum.y, scale.y)) << 1) |
         (spread_bits(quantised(p.z, minimum.z, scale.z)) << 2);
}

// Entry i of the result is the index in b of the partner of a[i]. It starts as a permutation and
// changes only by swaps, so each point of b is used exactly once.
std::vector<std::size_t> correspond(std::span<const Point> a, std::span<const Point> b, std::size_t passes,
                                    std::size_t window) {
  if (a.size() != b.size()) base::panic("resample both sets to one count first");
  const std::size_t n = a.size();
  if (n == 0) return {};
  // One box around both sets, so that equal keys mean the same place in either.
  Point lo{kLargest, kLargest, kLargest}, hi{-kLargest, -kLargest, -kLargest};
  for (const auto list : {a, b}) {
    for (const Point p : list) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  }
  // The lower bound keeps a flat cloud, with no extent on some axis, from dividing by zero.
  const Point scale{1.0f / std::max(hi.x - lo.x, 1e-6f), 1.0f / std::max(hi.y - lo.y, 1e-6f),
                    1.0f / std::max(hi.z - lo.z, 1e-6f)};
  const std::vector<std::size_t> order_a = morton_order(a, lo, scale);
  const std::vector<std::size_t> order_b = morton_order(b, lo, scale);
  std::vector<std::size_t> pairing(n);
  for (std::size_t r = 0; r < n; ++r) pairing[order_a[r]] = order_b[r];

  const std::size_t w = std::max<std::size_t>(window, 1);
  for (std::size_t h = 0; h < passes; ++h) {
    // The reach cycles through one, two and four windows: 8, 16, 32, then 8 again for a window of
    // 8.
    const std::size_t size = w << (h % 3);
    bool swapped_any = false;
    for (std::size_t pos = 0; pos < n; ++pos) {
      const std::size_t i = order_a[pos];
      const std::size_t reach = std::min(size, n - 1 - pos);
      for (std::size_t m = 0; m < reach; ++m) {
        const std::size_t j = order_a[pos + 1 + m];
        // Read afresh for each neighbour, because a swap just before may have changed the partner
        // of i.
        const std::size_t u = pairing[i], v = pairing[j];
        const float current = squared(a[i], b[u]) + squared(a[j], b[v]);
        const float swapped = squared(a[i], b[v]) + squared(a[j], b[u]);
        // The small margin keeps ties and tiny gains from being swapped back and forth.
        if (swapped < current - 1e-9f) {
          pairing[i] = v;
          pairing[j] = u;
          swapped_any = true;
        }
      }
    }
    if (!swapped_any) break;
  }
  return pairing;
}

Morph::Morph(std::span<const Point> from, std::span<const Point> to, std::size_t count, std::uint64_t seed) {
  // One empty side has nothing to pair with: the morph is empty, as for two empty sides.
  if (count == 0 || from.empty() || to.empty()) return;
  const PointList start = resample(from, count, phase_of(seed));
  const PointList end = resample(to, count, phase_of(seed ^ 0x5BD1u));
  const std::vector<std::size_t> pairing = correspond(start, end, kPasses, kWindow);
  points.reserve(start.size());
  for (std::size_t i = 0; i < start.size(); ++i) {
    const Point s = start[i], e = end[pairing[i]];
    // The top 24 bits of the hash fit a float exactly, so the value stays below 1.
    const float particle_seed = static_cast<float>(core::splitmix64(seed ^ i) >> 40) * 0x1p-24f;
    points.push_back({{s.x, s.y, s.z, particle_seed}, {e.x, e.y, e.z, 1.0f}});
  }
}

}  // namespace render::intro::morph
