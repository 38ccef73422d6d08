/*
 * Copies a picture into a canvas by walking the canvas pixels and looking up the source pixel for
 * each, so a stretched or turned picture leaves no holes. The placement's rectangle is scaled to
 * canvas pixels and clipped, then its matrix maps each pixel centre back into the picture.
 * Placements without a turn take a path that works out the source columns once for all rows; the
 * others map every pixel. Unusable input is turned away before any pixel is touched.
 */
#include "player/scene/blit.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace player::scene {
namespace {

std::int64_t rounded(float v) { return static_cast<std::int64_t>(std::round(static_cast<double>(v))); }

}  // namespace

// The last row needs only its pixels, not a whole stride: 2 x 3 pixels with a stride of 12 need 2
// * 12 + 8 = 32 bytes. The sums are 64-bit so that large sizes cannot wrap and pass.
bool rows_fit(const BgraPixels& p) {
  if (p.w == 0 || p.h == 0) return false;
  const std::uint64_t row = std::uint64_t{p.w} * 4;
  if (p.stride < row) return false;
  return std::uint64_t{p.h - 1} * p.stride + row <= p.bytes.size();
}

void blit(std::span<std::uint8_t> canvas, std::uint32_t w, std::uint32_t h, const BgraPixels& picture,
          const gpu_compositor::Transform& place, bool alpha) {
  if (!rows_fit(picture) || canvas.size() < std::uint64_t{w} * h * 4) return;
  // Bounds the box so that its edges can be added and subtracted without overflow.
  constexpr std::int64_t kFar = std::int64_t{1} << 30;
  const std::int64_t x0 = std::clamp<std::int64_t>(rounded(place.rect[0] * static_cast<float>(w)), -kFar, kFar);
  const std::int64_t y0 = std::clamp<std::int64_t>(rounded(place.rect[1] * static_cast<float>(h)), -kFar, kFar);
  // A box is at least one pixel wide and high, which also keeps the divisions by bw and bh below
  // from dividing by zero.
  const std::int64_t bw = std::clamp<std::int64_t>(rounded(place.rect[2] * static_cast<float>(w)), 1, kFar);
  const std::int64_t bh = std::clamp<std::int64_t>(rounded(place.rect[3] * static_cast<float>(h)), 1, kFar);
  const std::int64_t top = std::max<std::int64_t>(y0, 0), bottom = std::min<std::int64_t>(y0 + bh, h);
  const std::int64_t left = std::max<std::int64_t>(x0, 0), right = std::min<std::int64_t>(x0 + bw, w);
  if (top >= bottom || left >= right) return;
  const auto& m = place.m;
  // Picture coordinates run from -0.5 to 0.5 about the centre, taken at pixel centres. For bw = 4
  // the columns give -0.375, -0.125, 0.125 and 0.375; a picture 2 wide then yields source columns
  // 0, 0, 1, 1.
  const auto u_of = [&](std::int64_t x) { return (static_cast<float>(x - x0) + 0.5f) / static_cast<float>(bw) - 0.5f; };
  const auto v_of = [&](std::int64_t y) { return (static_cast<float>(y - y0) + 0.5f) / static_cast<float>(bh) - 0.5f; };
  // A source column or row from a picture coordinate; -1 outside the picture.
  const auto index = [](float s, std::uint32_t n) -> std::int64_t {
    if (std::abs(s) > 0.5f) return -1;
    // A coordinate of exactly 0.5 would give n, one past the end, so it is clamped to the last
    // column or row.
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((s + 0.5f) * static_cast<float>(n))), 0,
                                    n - 1);
  };
  const auto put = [&](std::uint8_t* d, const std::uint8_t* s) {
    if (!alpha) {
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
      return;
    }
    const unsigned a = s[3], rest = 255 - a;
    if (a == 0) return;  // the blend leaves the canvas as it is
    if (a == 255) {
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
      return;
    }
    // Straight-alpha blend, rounded down: 200 over 100 at alpha 128 gives (25600 + 12700) / 255 =
    // 150. An opaque canvas pixel stays opaque.
    for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * rest) / 255);
    d[3] = static_cast<std::uint8_t>((255 * a + d[3] * rest) / 255);
  };

  if (m[1] == 0 && m[2] == 0) {
    // Not turned (or mirrored only): the source column depends on x alone and
    // the row on y alone, and the columns inside the picture are one run.
    std::vector<std::uint32_t> offsets;  // source byte offset of each column of the run
    std::int64_t run_left = right;
    for (std::int64_t x = left; x < right; ++x)
      if (const std::int64_t sx = index(m[0] * u_of(x), picture.w); sx >= 0) {
        // Only the start of the run is kept; the loops below step the destination by one pixel per
        // offset, which is right only because the run has no gaps.
        if (offsets.empty()) run_left = x;
        offsets.push_back(static_cast<std::uint32_t>(sx * 4));
      }
    for (std::int64_t y = top; y < bottom && !offsets.empty(); ++y) {
      const std::int64_t sy = index(m[3] * v_of(y), picture.h);
      if (sy < 0) continue;
      const std::uint8_t* src = picture.bytes.data() + static_cast<std::size_t>(sy) * picture.stride;
      std::uint8_t* d = canvas.data() + (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(run_left)) * 4;
      if (!alpha) {
        for (const std::uint32_t offset : offsets) {
          const std::uint8_t* s = src + offset;
          d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
          d += 4;
        }
      } else {
        for (const std::uint32_t offset : offsets) {
          put(d, src + offset);
          d += 4;
        }
      }
    }
    return;
  }
  // With a turn, both source coordinates depend on x and y. Pixels of the bounding box that fall
  // outside the turned picture are skipped and keep the canvas content.
  for (std::int64_t y = top; y < bottom; ++y) {
    const float v = v_of(y);
    std::uint8_t* row = canvas.data() + static_cast<std::size_t>(y) * w * 4;
    for (std::int64_t x = left; x < right; ++x) {
      const float u = u_of(x);
      const std::int64_t sx = index(m[0] * u + m[1] * v, picture.w), sy = index(m[2] * u + m[3] * v, picture.h);
      if (sx < 0 || sy < 0) continue;
      put(row + x * 4, picture.bytes.data() + static_cast<std::size_t>(sy) * picture.stride + sx * 4);
    }
  }
}

}  // namespace player::scene
