/*
 * Averages, for each target pixel, the box of source pixels it covers, then rounds each channel
 * with an ordered dither. The box is found per axis, so rows and columns scale independently. A
 * target larger than the source also works: source pixels are then repeated.
 */
#include "show_trans/clip/downscale.hpp"

#include <algorithm>
#include <array>

#include "base/panic.hpp"

namespace show_trans::clip {
namespace {

// Twice the 4 x 4 Bayer matrix plus one, by row y mod 4 and column x mod 4.
constexpr std::array<std::array<std::uint32_t, 4>, 4> kDither = {{
    {1, 17, 5, 21},
    {25, 9, 29, 13},
    {7, 23, 3, 19},
    {31, 15, 27, 11},
}};

// The source range [first, last) that target position `i` of `target` covers.
std::pair<std::uint64_t, std::uint64_t> box(std::uint64_t i, std::uint64_t source, std::uint64_t target) {
  const std::uint64_t first = source * i / target;
  // At least one pixel per range keeps the later division away from zero: 2 pixels to 3 give
  // [0,1), [0,1), [1,2), while 5 to 2 give [0,2), [2,5).
  return {first, std::max(source * (i + 1) / target, first + 1)};
}

}  // namespace

std::vector<std::uint8_t> downscale(std::span<const std::uint8_t> rgba, std::uint32_t source_width,
                                    std::uint32_t source_height, std::uint32_t target_width,
                                    std::uint32_t target_height) {
  // The division is compared first, so the product after it cannot wrap; the product then catches
  // stray trailing bytes.
  if (source_width == 0 || source_height == 0 || target_width == 0 || target_height == 0 ||
      rgba.size() / 4 / source_width != source_height || rgba.size() != std::size_t{source_width} * source_height * 4)
    base::panic("downscale: the pixels do not match the sizes");
  std::vector<std::uint8_t> out(std::size_t{target_width} * target_height * 4);
  std::uint8_t* dst = out.data();
  for (std::uint32_t y = 0; y < target_height; ++y) {
    const auto [y0, y1] = box(y, source_height, target_height);
    for (std::uint32_t x = 0; x < target_width; ++x) {
      const auto [x0, x1] = box(x, source_width, target_width);
      std::array<std::uint64_t, 4> sum{};
      for (std::uint64_t sy = y0; sy < y1; ++sy) {
        const std::uint8_t* row = rgba.data() + (sy * source_width + x0) * 4;
        for (std::uint64_t sx = x0; sx < x1; ++sx, row += 4)
          for (int c = 0; c < 4; ++c) sum[c] += row[c];
      }
      const std::uint64_t count = (x1 - x0) * (y1 - y0);
      const std::uint64_t threshold = kDither[y % 4][x % 4];
      // Adds threshold/32 to the average and cuts off the fraction: 10.5 becomes 11 at threshold
      // 17 and 10 at 15, while a whole average, 255 included, stays as it is.
      for (int c = 0; c < 4; ++c) *dst++ = static_cast<std::uint8_t>((32 * sum[c] + count * threshold) / (32 * count));
    }
  }
  return out;
}

}  // namespace show_trans::clip
