/*
 * Checks the buffer lengths of element-wise operations on floats with interleaved channels, then
 * hands the arithmetic to a table of row functions picked once per call from the isa argument.
 * Pixel p of c channels starts at p * c, and all but add and mean loop over pixels and pass one
 * pixel's channels at a time. Results go only to y, and no state is kept between calls.
 */
#include "tinynet/kernels/ew.hpp"

#include <algorithm>

#include "checks.hpp"
#include "paths.hpp"

namespace tinynet::kernels::ew {

namespace {

const RowOps& rows_for(Isa isa) { return isa == Isa::Avx2 ? kAvx2Rows : kScalarRows; }

// The neighbour of output position o along an axis of n inputs, and its weight.
struct Neighbour {
  std::size_t index;
  float weight;
};
// Each input covers two outputs: output o takes 0.75 of input o / 2 and 0.25 of the adjacent input
// on its side. With n = 3, o = 3 pairs input 1 with input 2, while o = 5 clamps to input 2, its
// own, so the edge value comes out unchanged.
Neighbour neighbour(std::size_t o, std::size_t n) {
  // At o = 0 base - 1 would wrap round in std::size_t; weight 0 makes the result input 0 alone.
  if (o == 0) return {0, 0.0f};
  const std::size_t base = o / 2;
  return {o % 2 == 0 ? base - 1 : std::min(base + 1, n - 1), 0.25f};
}

}  // namespace

void add(Isa isa, std::span<const float> a, std::span<const float> b, std::span<float> y) {
  require(a.size() == y.size() && b.size() == y.size(), "assertion failed: a.len() == y.len() && b.len() == y.len()");
  rows_for(isa).add(a.data(), b.data(), y.data(), y.size());
}

void mean(Isa isa, std::span<const float> x, std::span<float> y) {
  const std::size_t c = y.size();
  require(c >= 1, "assertion failed: c >= 1");
  // Ensures n is at least 1, so the division below is never by zero.
  require(x.size() >= c, "assertion failed: x.len() >= c");
  const RowOps& rows = rows_for(isa);
  const std::size_t n = x.size() / c;
  // sum_pixels adds to what y already holds, so y has to start at zero.
  std::fill(y.begin(), y.end(), 0.0f);
  rows.sum_pixels(x.data(), n, c, y.data());
  rows.divide(y.data(), static_cast<float>(n), c);
}

void mul_ch(Isa isa, std::span<const float> x, std::span<const float> s, std::span<float> y) {
  require_len("length of x", x.size(), y.size());
  const std::size_t c = s.size();
  require(c >= 1, "assertion failed: c >= 1");
  const RowOps& rows = rows_for(isa);
  for (std::size_t p = 0; p < y.size() / c; ++p) rows.mul(&x[p * c], s.data(), &y[p * c], c);
}

void scale_add(Isa isa, std::span<const float> skip, std::span<const float> s, std::span<const float> u,
               std::span<float> y) {
  require(skip.size() == y.size() && u.size() == y.size(),
          "assertion failed: skip.len() == y.len() && u.len() == y.len()");
  const std::size_t c = s.size();
  require(c >= 1, "assertion failed: c >= 1");
  const RowOps& rows = rows_for(isa);
  for (std::size_t p = 0; p < y.size() / c; ++p) rows.scale_add(&skip[p * c], s.data(), &u[p * c], &y[p * c], c);
}

void resize2(Isa isa, std::span<const float> x, std::size_t h, std::size_t w, std::size_t c, std::span<float> y) {
  require_len("length of x", x.size(), h * w * c);
  require_len("length of y", y.size(), 4 * h * w * c);
  const RowOps& rows = rows_for(isa);
  const auto at = [&](std::size_t r, std::size_t col) { return &x[(r * w + col) * c]; };
  for (std::size_t oy = 0; oy < 2 * h; ++oy) {
    const std::size_t g = oy / 2;
    const Neighbour ny = neighbour(oy, h);
    for (std::size_t ox = 0; ox < 2 * w; ++ox) {
      const std::size_t q = ox / 2;
      const Neighbour nx = neighbour(ox, w);
      // The order is fixed by mix: neighbour row before own row, and in each the neighbour column
      // before the own one.
      rows.mix(at(ny.index, nx.index), at(ny.index, q), at(g, nx.index), at(g, q), nx.weight, ny.weight,
               &y[(oy * 2 * w + ox) * c], c);
    }
  }
}

}  // namespace tinynet::kernels::ew
