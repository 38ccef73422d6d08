#pragma once
// The lens blur computed the direct way, for the tests: every sample's disc
// sum read pixel by pixel over the whole plane with mirrored borders (no
// tiles, no box sums, no circular buffer), then the fixed-point average.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "player/blur/lens.hpp"

namespace player::blur::testing_support {

// 65536 / disc area, rounded, for the whole radii 0 to 8.
inline constexpr std::uint32_t kReciprocals[] = {65536, 7282, 3121, 1771, 950, 676, 478, 370, 291};

inline std::size_t mirror(long v, std::size_t n) {
  if (v < 0) return std::size_t(-v);
  if (v >= long(n)) return std::size_t(2 * (long(n) - 1) - v);
  return std::size_t(v);
}

// The plane blurred with the whole disc `inner` blended towards inner + 1 by
// frac / 256; bytes after the last whole row are kept.
inline std::vector<std::uint8_t> reference_lens(const std::vector<std::uint8_t>& plane, std::uint32_t width,
                                                unsigned channels, std::uint32_t inner, std::uint32_t frac) {
  const std::size_t rows = plane.size() / (width * channels);
  const std::vector<std::uint32_t> discs[] = {disc(inner), disc(inner + 1)};
  const auto disc_sum = [&](std::uint32_t r, std::size_t y, std::size_t x, unsigned c) {
    const auto& d = discs[r - inner];
    std::uint32_t sum = 0;
    for (long k = -long(r); k <= long(r); ++k) {
      const std::size_t row = mirror(long(y) + k, rows);
      const long half = long(d[std::size_t(std::abs(k))]);
      for (long dx = -half; dx <= half; ++dx)
        sum += plane[(row * width + mirror(long(x) + dx, width)) * channels + c];
    }
    return sum;
  };
  std::vector<std::uint8_t> out = plane;
  for (std::size_t y = 0; y < rows; ++y)
    for (std::size_t x = 0; x < width; ++x)
      for (unsigned c = 0; c < channels; ++c) {
        const std::uint32_t a = disc_sum(inner, y, x, c);
        std::uint32_t v = (a * kReciprocals[inner] + 32768) >> 16;
        if (frac > 0) {
          const std::uint32_t b = disc_sum(inner + 1, y, x, c);
          const std::uint32_t ia = (a * kReciprocals[inner] + 128) >> 8, ib = (b * kReciprocals[inner + 1] + 128) >> 8;
          v = (ia * (256 - frac) + ib * frac + 32768) >> 16;
        }
        out[(y * width + x) * channels + c] = std::uint8_t(std::min(v, 255u));
      }
  return out;
}

inline std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = std::uint8_t(gen());
  return bytes;
}

}  // namespace player::blur::testing_support
