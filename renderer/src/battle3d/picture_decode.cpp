/*
 * Decodes a picture file and turns it into a square of RGBA pixels: the picture is scaled until it
 * just covers the square, then the middle is cut out. Scaling runs along the rows and then down
 * the columns, with weights worked out once for each axis by `taps`. Failure at any step gives
 * nothing.
 */
#include "renderer/battle3d/picture_decode.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "picture_decode/picture.hpp"

namespace renderer::battle3d {
namespace {

struct Rgba {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;
};

bool within_limits(std::uint64_t width, std::uint64_t height) {
  // The sides are checked before the product, which is worked out in 64 bits, so it is only formed
  // from sides already within the limit.
  return width >= 1 && height >= 1 && width <= kLargestPictureSide && height <= kLargestPictureSide &&
         width * height * 4 <= kLargestPictureMemory;
}

std::optional<Rgba> decode_any(std::span<const std::uint8_t> bytes) {
  // The callback returns nothing to let the decoder go on, or an error text to refuse the size.
  auto picture = picture_decode::decode(bytes, [](std::uint32_t width, std::uint32_t height) {
    return within_limits(width, height) ? std::nullopt : std::optional<std::string>("over the limits");
  });
  if (!picture) return std::nullopt;
  return Rgba{picture->width, picture->height, std::move(picture->pixels)};
}

// The source pixels and weights of each destination pixel along one axis, for
// a triangle filter widened by the scale when shrinking.
struct Tap {
  std::uint32_t first = 0;
  std::vector<float> weights;
};

// Both sizes must be at least 1; `within_limits` and the zero check in `decode_square_picture` see
// to that. From 4 to 2 pixels, ratio and support are 2 and the first centre is 1.0: source pixels
// 0 to 3 weigh 0.75, 0.75, 0.25 and 0, which become about 0.43, 0.43, 0.14 and 0.
std::vector<Tap> taps(std::uint32_t from, std::uint32_t to) {
  const double ratio = static_cast<double>(from) / to;
  // Enlarging keeps a support of 1, which is plain linear blending between neighbours.
  const double support = std::max(1.0, ratio);
  std::vector<Tap> out(to);
  for (std::uint32_t i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * ratio;
    const auto lo = static_cast<std::int64_t>(std::floor(centre - support));
    const auto hi = static_cast<std::int64_t>(std::ceil(centre + support));
    const auto first = static_cast<std::uint32_t>(std::clamp<std::int64_t>(lo, 0, from - 1));
    const auto last = static_cast<std::uint32_t>(std::clamp<std::int64_t>(hi, 0, from - 1));
    Tap& tap = out[i];
    tap.first = first;
    double total = 0;
    for (std::uint32_t s = first; s <= last; ++s) {
      const double w = std::max(0.0, 1.0 - std::abs((s + 0.5 - centre) / support));
      tap.weights.push_back(static_cast<float>(w));
      total += w;
    }
    // Falls back to the nearest pixel, so the division below never has a zero total.
    if (total <= 0) {
      tap.weights.assign(1, 1.0f);
      tap.first = static_cast<std::uint32_t>(std::clamp<double>(centre, 0, from - 1));
      continue;
    }
    // Weights are made to sum to 1 because the filter is cut off at the picture's edges, which
    // would otherwise come out darker.
    for (float& w : tap.weights) w = static_cast<float>(w / total);
  }
  return out;
}

// Resamples `src` to `width` x `height`, rows first then columns.
Rgba resize(const Rgba& src, std::uint32_t width, std::uint32_t height) {
  const auto across = taps(src.width, width);
  // Holds the new width by the old height. Floats keep the fractions between the two passes, so
  // values are rounded to bytes only once.
  std::vector<float> wide(static_cast<std::size_t>(width) * src.height * 4);
  for (std::uint32_t y = 0; y < src.height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      for (std::size_t k = 0; k < across[x].weights.size(); ++k) {
        const std::size_t from = (static_cast<std::size_t>(y) * src.width + across[x].first + k) * 4;
        const std::size_t to = (static_cast<std::size_t>(y) * width + x) * 4;
        for (int c = 0; c < 4; ++c) wide[to + c] += across[x].weights[k] * src.bytes[from + c];
      }
  const auto down = taps(src.height, height);
  Rgba out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) {
        float sum = 0;
        for (std::size_t k = 0; k < down[y].weights.size(); ++k)
          sum += down[y].weights[k] * wide[((down[y].first + k) * width + x) * 4 + c];
        out.bytes[(static_cast<std::size_t>(y) * width + x) * 4 + c] =
            static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
      }
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_square_picture(std::span<const std::uint8_t> bytes,
                                                               std::uint32_t size) {
  if (size == 0) return std::nullopt;
  auto picture = decode_any(bytes);
  if (!picture) return std::nullopt;
  // The smallest size that covers the square with the picture's shape.
  std::uint32_t width = size, height = size;
  // The shorter side becomes `size` and the longer one follows: 300 x 200 for a square of 64 gives
  // 96 x 64. The `max` keeps the scaled side from falling under the square, which the crop relies
  // on.
  if (picture->width > picture->height)
    width = std::max<std::uint32_t>(
        size, static_cast<std::uint32_t>(std::lround(static_cast<double>(picture->width) * size / picture->height)));
  else if (picture->height > picture->width)
    height = std::max<std::uint32_t>(
        size, static_cast<std::uint32_t>(std::lround(static_cast<double>(picture->height) * size / picture->width)));
  const Rgba scaled = resize(*picture, width, height);
  // For 96 x 64 the crop starts at column 16. When the surplus is odd, the spare column or row is
  // lost at the right or bottom.
  const std::uint32_t left = (width - size) / 2, top = (height - size) / 2;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
  for (std::uint32_t y = 0; y < size; ++y) {
    const auto row = scaled.bytes.begin() + static_cast<std::ptrdiff_t>(((y + top) * std::size_t{width} + left) * 4);
    std::copy(row, row + static_cast<std::ptrdiff_t>(size) * 4,
              out.begin() + static_cast<std::ptrdiff_t>(y) * size * 4);
  }
  return out;
}

}  // namespace renderer::battle3d
