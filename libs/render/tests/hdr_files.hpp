#pragma once
// Radiance pictures written by the tests: the header, the resolution line,
// and scanlines written flat or as four run-length planes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace render_test::hdr {

// The red, green and blue mantissas and the shared exponent.
using Pixel = std::array<std::uint8_t, 4>;

// The pixel closest below (r, g, b): mantissas scaled to the largest channel's exponent.
inline Pixel rgbe(float r, float g, float b) {
  const float largest = std::max({r, g, b});
  if (largest < 1e-32f) return {0, 0, 0, 0};
  int exponent = 0;
  const float scale = std::frexp(largest, &exponent) * 256.0f / largest;
  return {static_cast<std::uint8_t>(r * scale), static_cast<std::uint8_t>(g * scale),
          static_cast<std::uint8_t>(b * scale), static_cast<std::uint8_t>(exponent + 128)};
}

inline std::string header(std::uint32_t width, std::uint32_t height) {
  return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
}

inline std::string flat_line(std::span<const Pixel> pixels) {
  std::string out;
  for (const Pixel& p : pixels) out.append(reinterpret_cast<const char*>(p.data()), 4);
  return out;
}

// The marker 2, 2, width, then each channel's plane: three or more equal
// bytes as a run (at most 127), the rest as literals (at most 128).
inline std::string run_length_line(std::span<const Pixel> pixels) {
  const std::size_t width = pixels.size();
  std::string out{2, 2, static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)};
  for (std::size_t c = 0; c < 4; ++c) {
    const auto run_at = [&](std::size_t x) {
      std::size_t run = 1;
      while (x + run < width && run < 127 && pixels[x + run][c] == pixels[x][c]) ++run;
      return run;
    };
    std::size_t x = 0;
    while (x < width) {
      if (const std::size_t run = run_at(x); run >= 3) {
        out += static_cast<char>(128 + run);
        out += static_cast<char>(pixels[x][c]);
        x += run;
        continue;
      }
      const std::size_t start = x;
      while (x < width && x - start < 128 && (x == start || run_at(x) < 3)) ++x;
      out += static_cast<char>(x - start);
      for (std::size_t i = start; i < x; ++i) out += static_cast<char>(pixels[i][c]);
    }
  }
  return out;
}

// A whole file of `width` x `height` pixels, `pixel(x, y)` each.
inline std::string file(std::uint32_t width, std::uint32_t height,
                        const std::function<Pixel(std::uint32_t, std::uint32_t)>& pixel, bool run_length) {
  std::string out = header(width, height);
  std::vector<Pixel> line(width);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) line[x] = pixel(x, y);
    out += run_length ? run_length_line(line) : flat_line(line);
  }
  return out;
}

}  // namespace render_test::hdr
