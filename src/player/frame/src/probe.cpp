#include "player/frame/probe.hpp"

#include <algorithm>

namespace player::frame {
namespace {

unsigned brightness(const vcam_core::DecodedFrame& f, std::size_t x, std::size_t y) {
  const std::uint8_t* p = f.data.data() + (y * f.width + x) * 4;
  return std::max({p[0], p[1], p[2]});
}

}  // namespace

LightOnBlack light_on_black(const vcam_core::DecodedFrame& frame) {
  if (!frame.is_full_bgra()) return LightOnBlack::No;
  const std::size_t w = frame.width, h = frame.height;
  for (auto [x, y] : {std::pair{std::size_t{0}, std::size_t{0}}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
    if (brightness(frame, x, y) > 23) return LightOnBlack::No;
  for (std::size_t k = 1; k <= 7; ++k)
    for (std::size_t j = 1; j <= 7; ++j)
      if (brightness(frame, j * w / 8, k * h / 8) >= 64) return LightOnBlack::Yes;
  return LightOnBlack::Undecided;
}

bool has_picture(const vcam_core::DecodedFrame& frame) {
  const auto& d = frame.data;
  if (d.empty()) return true;
  const std::size_t pixels = std::size_t{frame.width} * frame.height;
  if (frame.is_bgra()) {
    const std::size_t n = std::min(pixels, d.size() / 4);
    for (std::size_t i = 0; i < n; i += 97)
      if (unsigned{d[4 * i]} + d[4 * i + 1] + d[4 * i + 2] > 48) return true;
    return false;
  }
  const std::size_t n = std::min(pixels, d.size());
  for (std::size_t i = 0; i < n; i += 97)
    if (d[i] > 32) return true;
  return false;
}

}  // namespace player::frame
