/*
 * Turns a BGRA picture view into a PNG data URL with a longest side of at most 320 pixels. shrink
 * averages boxes of source pixels into packed RGB, dropping alpha, and encode_png compresses the
 * result in memory.
 */
#include "scene_src/thumb.hpp"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/base64.hpp"

namespace scene_src::thumb {
namespace {

constexpr std::uint64_t kLongestSide = 320;

struct Rgb {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;
};

// The source rows (or columns) output row `i` of `out` covers, of `in` in all.
std::pair<std::uint64_t, std::uint64_t> box(std::uint64_t i, std::uint64_t in, std::uint64_t out) {
  const std::uint64_t first = i * in / out;
  // Covers at least one row and stops at the end of the source. Shrinking 1000 rows to 320, output
  // row 1 covers source rows 3 to 5, returned as {3, 6}.
  return {first, std::min(in, std::max((i + 1) * in / out, first + 1))};
}

Rgb shrink(const PicView& view) {
  // A zero side counts as 1, which keeps the divisions below valid.
  const std::uint64_t width = std::max<std::uint32_t>(view.w, 1), height = std::max<std::uint32_t>(view.h, 1);
  const std::uint64_t longest = std::max(width, height);
  Rgb out;
  // Keeps the proportions: 1920 x 1080 becomes 320 x 180. A 4000 x 5 strip would round down to
  // height 0, so each side is held at 1 or more.
  out.width = static_cast<std::uint32_t>(
      longest <= kLongestSide ? width : std::max<std::uint64_t>(width * kLongestSide / longest, 1));
  out.height = static_cast<std::uint32_t>(
      longest <= kLongestSide ? height : std::max<std::uint64_t>(height * kLongestSide / longest, 1));
  out.bytes.reserve(std::size_t{out.width} * out.height * 3);
  for (std::uint64_t y = 0; y < out.height; ++y) {
    const auto [top, bottom] = box(y, height, out.height);
    for (std::uint64_t x = 0; x < out.width; ++x) {
      const auto [left, right] = box(x, width, out.width);
      std::uint64_t sum[3] = {0, 0, 0}, count = 0;
      for (std::uint64_t r = top; r < bottom; ++r)
        for (std::uint64_t c = left; c < right; ++c) {
          const std::uint64_t at = r * view.stride + c * 4;
          // Pixels beyond the buffer are left out of the average instead of darkening it; a box
          // with none left comes out black.
          if (at + 4 > view.pixels.size()) continue;
          for (int k = 0; k < 3; ++k) sum[k] += view.pixels[at + 2 - k];  // B, G, R in; R, G, B out
          ++count;
        }
      for (std::uint64_t s : sum) out.bytes.push_back(count ? static_cast<std::uint8_t>(s / count) : 0);
    }
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Rgb& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = rgb.width;
  image.height = rgb.height;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call only finds the size needed for the buffer; the second one writes.
  if (!png_image_write_get_memory_size(image, size, 0, rgb.bytes.data(), 0, nullptr))
    return std::unexpected(std::string(image.message));
  std::vector<std::uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.bytes.data(), 0, nullptr))
    return std::unexpected(std::string(image.message));
  png.resize(size);
  return png;
}

}  // namespace

std::expected<std::string, std::string> data_url(const PicView& view) {
  auto png = encode_png(shrink(view));
  if (!png) return std::unexpected(std::move(png.error()));
  return "data:image/png;base64," + base::base64_encode(*png);
}

}  // namespace scene_src::thumb
