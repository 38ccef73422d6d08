#pragma once
// Small frames the composition tests build.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "player/frame/green_key.hpp"
#include "vcam_core/frame.hpp"

namespace player::frame::testing {

using Bgr = std::array<std::uint8_t, 3>;

// `pixels` copies of the four bytes of `pixel`, back to back.
inline std::vector<std::uint8_t> repeated(std::size_t pixels, std::array<std::uint8_t, 4> pixel) {
  std::vector<std::uint8_t> out(pixels * pixel.size());
  if (out.empty()) return out;
  std::memcpy(out.data(), pixel.data(), pixel.size());
  // The rest by doubling what is there: full-size frames pixel by pixel are
  // slow under the sanitizers.
  for (std::size_t done = pixel.size(); done < out.size(); done *= 2)
    std::memcpy(out.data() + done, out.data(), std::min(done, out.size() - done));
  return out;
}

inline vcam_core::DecodedFrame solid(std::uint32_t w, std::uint32_t h, Bgr bgr, std::uint8_t a = 255) {
  vcam_core::DecodedFrame f;
  f.width = w;
  f.height = h;
  f.data = repeated(std::size_t{w} * h, {bgr[0], bgr[1], bgr[2], a});
  return f;
}

// Each pixel tells where it came from: blue the column's low byte, green the
// row's low byte, red the high bits of both.
inline Bgr coord_colour(std::uint32_t x, std::uint32_t y) {
  return {static_cast<std::uint8_t>(x & 255), static_cast<std::uint8_t>(y & 255),
          static_cast<std::uint8_t>((x >> 8) | (y >> 8) << 4)};
}

inline vcam_core::DecodedFrame coords(std::uint32_t w, std::uint32_t h) {
  vcam_core::DecodedFrame f = solid(w, h, {0, 0, 0});
  // One copy a pixel through plain pointers: unoptimised, each element
  // access of the array and the vector is a call.
  std::uint8_t* p = f.data.data();
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x, p += 4) {
      const Bgr c = coord_colour(x, y);
      std::memcpy(p, c.data(), c.size());
    }
  return f;
}

// Pixel (x, y) of a BGRA picture of width w, as blue, green, red, alpha.
inline std::array<std::uint8_t, 4> pixel(const std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t x,
                                         std::uint32_t y) {
  const std::uint8_t* p = px.data() + (std::size_t{y} * w + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

inline std::array<std::uint8_t, 4> opaque(Bgr c) { return {c[0], c[1], c[2], 255}; }

// The first pixel at which BGRA picture `a` differs from `b` (no shorter than
// `a`), or a's pixel count when they are equal. Equal pictures are told by one
// memcmp: byte by byte, full-size frames are slow under the sanitizers.
inline std::size_t first_differing_pixel(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a == b) return a.size() / 4;
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin()) / 4;
}

// The forms of the row code this processor can run: always the portable one.
inline std::vector<frame::RowBuild> row_builds() {
  std::vector<frame::RowBuild> builds{frame::RowBuild::Portable};
  if (frame::row_build() != frame::RowBuild::Portable) builds.push_back(frame::RowBuild::Avx2);
  if (frame::row_build() == frame::RowBuild::Avx512) builds.push_back(frame::RowBuild::Avx512);
  return builds;
}
inline const char* build_name(frame::RowBuild build) {
  switch (build) {
    case frame::RowBuild::Avx2: return "AVX2";
    case frame::RowBuild::Avx512: return "AVX-512";
    case frame::RowBuild::Portable: break;
  }
  return "portable";
}

}  // namespace player::frame::testing
