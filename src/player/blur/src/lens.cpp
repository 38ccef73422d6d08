// The portable build of the lens blur.
#include <algorithm>

#include "lens_kernel.hpp"

namespace player::blur {

namespace {

void widen(std::uint16_t* out, const std::uint8_t* in, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
}

void widen_box(std::uint16_t* out, const std::uint16_t* narrower, const std::uint16_t* left,
               const std::uint16_t* right, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint16_t>(narrower[i] + left[i] + right[i]);
}

void disc_sum(std::uint16_t* out, const std::uint16_t* const* rows, std::size_t count, std::size_t n) {
  std::copy(rows[0], rows[0] + n, out);
  for (std::size_t j = 1; j < count; ++j)
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint16_t>(out[i] + rows[j][i]);
}

// Fixed point: the disc average rounded, and with a fraction the two discs'
// averages (kept to 1/256) blended by it.
void output(std::uint8_t* out, const std::uint16_t* a, std::uint32_t ra, const std::uint16_t* b, std::uint32_t rb,
            std::uint32_t frac, std::size_t n) {
  if (frac == 0) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(std::min((a[i] * ra + 32768) >> 16, 255u));
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t inner = (a[i] * ra + 128) >> 8, outer = (b[i] * rb + 128) >> 8;
    out[i] = static_cast<std::uint8_t>(std::min((inner * (256 - frac) + outer * frac + 32768) >> 16, 255u));
  }
}

}  // namespace

const RowOps kPortableRows{widen, widen_box, disc_sum, output};

template <unsigned C>
void lens(std::span<std::uint8_t> plane, std::uint32_t width, float radius) {
  walk_lens<C>(plane, width, radius, kPortableRows);
}

template void lens<1>(std::span<std::uint8_t>, std::uint32_t, float);
template void lens<2>(std::span<std::uint8_t>, std::uint32_t, float);
template void lens<4>(std::span<std::uint8_t>, std::uint32_t, float);

}  // namespace player::blur
