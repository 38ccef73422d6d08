#pragma once
// The point-for-point morph between two clouds: both resampled to one count
// with a seeded stride, paired along a Morton curve and refined by swaps in
// a sliding window, one particle record per pair. Pure functions.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/detail/classic/morph_particles.hpp"
#include "render/detail/intro/points.hpp"

namespace render::intro::morph {

// The JSON points file: an object's "points" or a bare array, flat triples
// or nested [x, y] / [x, y, z] lists; errors begin with "points: ".
std::expected<PointList, std::string> read_points(std::string_view text);

// One particle as the morph pass draws it: start xyz and seed, end xyz and
// landing light.
using MorphPoint = classic::MorphPt;

// `count` points taken from `points` at an even stride shifted by `phase` (0..1).
PointList resample(std::span<const Point> points, std::size_t count, double phase);

// The Z-order key of `p` in the box from `minimum` with `scale` per axis:
// 21 bits per axis, x in bit 3k, y in 3k + 1, z in 3k + 2.
std::uint64_t morton_key(Point p, Point minimum, Point scale);

// For each point of `a`, the index of its partner in `b` (a permutation):
// both sorted along the Morton curve of their common box and paired in
// order, then at most `passes` passes swap partners within windows of
// `window`, 2 × and 4 × `window` points while a pass still swaps. The two
// lists must be of one length.
std::vector<std::size_t> correspond(std::span<const Point> a, std::span<const Point> b, std::size_t passes,
                                    std::size_t window);

struct Morph {
  Morph() = default;
  // `count` particles from `from` to `to`, seeded by `seed`; empty when the
  // count is 0 or either list is empty.
  Morph(std::span<const Point> from, std::span<const Point> to, std::size_t count, std::uint64_t seed);

  std::vector<MorphPoint> points;
};

}  // namespace render::intro::morph
