#include "player/scene/blit.hpp"

#include <algorithm>
#include <cmath>

namespace player::scene {
namespace {

std::int64_t rounded(float v) { return static_cast<std::int64_t>(std::round(static_cast<double>(v))); }

}  // namespace

bool rows_fit(const BgraPixels& p) {
  if (p.w == 0 || p.h == 0) return false;
  const std::uint64_t row = std::uint64_t{p.w} * 4;
  if (p.stride < row) return false;
  return std::uint64_t{p.h - 1} * p.stride + row <= p.bytes.size();
}

void blit(std::span<std::uint8_t> canvas, std::uint32_t w, std::uint32_t h, const BgraPixels& picture,
          const gpu_compositor::Transform& place, bool alpha) {
  if (!rows_fit(picture) || canvas.size() < std::uint64_t{w} * h * 4) return;
  const std::int64_t x0 = std::clamp<std::int64_t>(rounded(place.rect[0] * static_cast<float>(w)), -(1 << 30), 1 << 30);
  const std::int64_t y0 = std::clamp<std::int64_t>(rounded(place.rect[1] * static_cast<float>(h)), -(1 << 30), 1 << 30);
  const std::int64_t bw = std::clamp<std::int64_t>(rounded(place.rect[2] * static_cast<float>(w)), 1, 1 << 30);
  const std::int64_t bh = std::clamp<std::int64_t>(rounded(place.rect[3] * static_cast<float>(h)), 1, 1 << 30);
  const std::int64_t top = std::max<std::int64_t>(y0, 0), bottom = std::min<std::int64_t>(y0 + bh, h);
  const std::int64_t left = std::max<std::int64_t>(x0, 0), right = std::min<std::int64_t>(x0 + bw, w);
  const auto& m = place.m;
  for (std::int64_t y = top; y < bottom; ++y) {
    const float v = (static_cast<float>(y - y0) + 0.5f) / static_cast<float>(bh) - 0.5f;
    std::uint8_t* row = canvas.data() + static_cast<std::size_t>(y) * w * 4;
    for (std::int64_t x = left; x < right; ++x) {
      const float u = (static_cast<float>(x - x0) + 0.5f) / static_cast<float>(bw) - 0.5f;
      const float su = m[0] * u + m[1] * v, sv = m[2] * u + m[3] * v;
      if (std::abs(su) > 0.5f || std::abs(sv) > 0.5f) continue;
      const auto sx = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((su + 0.5f) * picture.w)), 0,
                                               picture.w - 1);
      const auto sy = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((sv + 0.5f) * picture.h)), 0,
                                               picture.h - 1);
      const std::uint8_t* s = picture.bytes.data() + static_cast<std::size_t>(sy) * picture.stride + sx * 4;
      std::uint8_t* d = row + x * 4;
      if (!alpha) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
        continue;
      }
      const unsigned a = s[3], rest = 255 - a;
      for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * rest) / 255);
      d[3] = static_cast<std::uint8_t>((255 * a + d[3] * rest) / 255);
    }
  }
}

}  // namespace player::scene
