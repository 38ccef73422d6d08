#include "vision/face/gray.hpp"

#include <algorithm>
#include <cmath>

#include "upright.hpp"

namespace vision::face {
namespace {

using sampling::source_index;

constexpr float kLongSide = 480;

// Rounded half away from zero, made even, at least 2.
std::uint32_t even_side(float side) {
  const auto rounded = static_cast<std::uint32_t>(std::round(side)) & ~std::uint32_t{1};
  return std::max<std::uint32_t>(rounded, 2);
}

}  // namespace

std::optional<Gray> Gray::from_frame(const vcam_core::DecodedFrame& frame, const player::look::Orientation& m) {
  const std::uint64_t w = frame.width, h = frame.height;
  if (w == 0 || h == 0) return std::nullopt;
  const std::uint64_t needed = frame.is_bgra() ? w * h * 4 : w * h;
  if (frame.data.size() < needed) return std::nullopt;

  const float f = kLongSide / static_cast<float>(std::max(w, h));
  const bool sideways = player::look::turns_sideways(m);
  Gray gray;
  gray.width = even_side(static_cast<float>(sideways ? h : w) * f);
  gray.height = even_side(static_cast<float>(sideways ? w : h) * f);
  gray.pixels.resize(std::size_t{gray.width} * gray.height);

  const std::uint8_t* src = frame.data.data();
  std::uint8_t* out = gray.pixels.data();
  for (std::uint32_t r = 0; r < gray.height; ++r) {
    const float v = (static_cast<float>(r) + 0.5f) / static_cast<float>(gray.height) - 0.5f;
    for (std::uint32_t c = 0; c < gray.width; ++c) {
      const float u = (static_cast<float>(c) + 0.5f) / static_cast<float>(gray.width) - 0.5f;
      const std::uint64_t x = source_index(u * m[0], v * m[1], frame.width);
      const std::uint64_t y = source_index(u * m[2], v * m[3], frame.height);
      if (frame.is_bgra()) {
        const std::uint8_t* px = src + (y * w + x) * 4;
        *out++ = static_cast<std::uint8_t>((29u * px[0] + 150u * px[1] + 77u * px[2]) >> 8);
      } else {
        *out++ = src[y * w + x];
      }
    }
  }
  return gray;
}

}  // namespace vision::face
