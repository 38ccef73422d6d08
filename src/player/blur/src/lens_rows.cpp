// The portable row operations of the lens blur.
#include <algorithm>

#include "lens_rows.hpp"

namespace player::blur {

namespace {

void widen(std::uint16_t* out, const std::uint8_t* in, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
}

void box_sums(std::uint16_t* const* out, const std::uint16_t* centre, std::size_t step, std::uint32_t r,
              std::size_t n) {
  std::copy(centre, centre + n, out[0]);
  for (std::uint32_t h = 1; h <= r; ++h) {
    // Reads r x step samples beyond each end of the n, so the caller must supply that margin; step
    // keeps the channels apart.
    const std::uint16_t* left = centre - h * step;
    const std::uint16_t* right = centre + h * step;
    for (std::size_t i = 0; i < n; ++i) out[h][i] = static_cast<std::uint16_t>(out[h - 1][i] + left[i] + right[i]);
  }
}

// Sixteen bits are enough: the disc of radius 8 has 225 pixels, and 225 x 255 = 57,375.
void disc_sum(std::uint16_t* out, const Disc& disc, std::size_t n) {
  std::copy(disc.rows[0], disc.rows[0] + n, out);
  for (std::size_t j = 1; j < disc.count; ++j)
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint16_t>(out[i] + disc.rows[j][i]);
}

// Fixed point: the disc average rounded, and with a fraction the two discs'
// averages (kept to 1/256) blended by it.
void output(std::uint8_t* out, const Disc& inner, const Disc& outer, std::uint32_t frac, std::uint16_t* scratch,
            std::size_t n) {
  std::uint16_t* a = scratch;
  std::uint16_t* b = scratch + n;
  const std::uint32_t ra = inner.reciprocal, rb = outer.reciprocal;
  disc_sum(a, inner, n);
  // Without a fraction only the first n scratch values are used.
  if (frac == 0) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(std::min((a[i] * ra + 32768) >> 16, 255u));
    return;
  }
  disc_sum(b, outer, n);
  for (std::size_t i = 0; i < n; ++i) {
    // Both averages carry 8 fraction bits, so rounding to a byte waits until after the blend:
    // averages 100 and 50 are 25,600 and 12,800, and frac = 128 gives 75.
    const std::uint32_t near = (a[i] * ra + 128) >> 8, far = (b[i] * rb + 128) >> 8;
    out[i] = static_cast<std::uint8_t>(std::min((near * (256 - frac) + far * frac + 32768) >> 16, 255u));
  }
}

}  // namespace

// The header's extern declaration gives this const external linkage; the initialisers follow the
// field order of RowOps.
const RowOps kPortableRows{widen, box_sums, output};

}  // namespace player::blur
