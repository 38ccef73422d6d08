/*
 * Blurs and enlarges RGBA bytes using integer arithmetic. `box_blur` works in place with repeated
 * row and column passes, and `upscale4_over` interpolates a quarter-size picture and hands the
 * result to `blend_over`. Colours are taken as premultiplied by alpha, which is why all four
 * channels can be averaged and blended by the same formula. Buffers too small for the given
 * dimensions are left alone.
 */
#include "stage_overlay/classic/pixels.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace stage_overlay::classic {
namespace {

constexpr int kRadius = 5;
constexpr int kTaps = 2 * kRadius + 1;
// Repeated box passes come close to a Gaussian blur at the cost of simple sums.
constexpr int kPasses = 3;

// One box pass over `count` pixels spaced `stride` bytes apart. Samples
// beyond either end take the nearest end pixel, so a uniform image stays
// uniform and the edges do not darken.
void box_line(std::uint8_t* first, std::uint32_t count, std::size_t stride, std::vector<std::uint8_t>& line) {
  line.resize(std::size_t{count} * 4);
  // Works from a copy because results overwrite the pixels in place, while later sums still need
  // the original values.
  for (std::uint32_t i = 0; i < count; ++i) std::copy_n(first + i * stride, 4, line.data() + std::size_t{i} * 4);
  const auto at = [&](std::int64_t i, int c) {
    return line[static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, count - 1)) * 4 + c];
  };
  for (int c = 0; c < 4; ++c) {
    // A sliding sum of 11 samples: one enters and one leaves per step, so the cost does not grow
    // with the radius.
    std::uint32_t sum = 0;
    for (int k = -kRadius; k <= kRadius; ++k) sum += at(k, c);
    for (std::uint32_t i = 0; i < count; ++i) {
      // Adding 5 before dividing by 11 rounds to nearest: a sum of 60 gives 5 and 61 gives 6.
      first[i * stride + c] = static_cast<std::uint8_t>((sum + kTaps / 2) / kTaps);
      sum += at(static_cast<std::int64_t>(i) + kRadius + 1, c);
      sum -= at(static_cast<std::int64_t>(i) - kRadius, c);
    }
  }
}

// Source index and weight (in eighths) of the neighbour for destination i.
struct Tap {
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
  std::uint32_t weight_hi = 0;  // 0..7 eighths of `hi`
};

// Needs a source of at least one pixel, since `source - 1` would wrap at zero; `upscale4_over`
// returns before that can happen.
std::vector<Tap> taps(std::uint32_t destination, std::uint32_t source) {
  std::vector<Tap> out(destination);
  for (std::uint32_t i = 0; i < destination; ++i) {
    // The centre of destination pixel i lies at (i + 0.5) / 4 - 0.5 = (2i - 3) / 8 in the source.
    // Pixel 4 gives 5 eighths: source pixels 0 and 1 with weights 3 and 5. Pixels 0 and 1 fall
    // before the first centre and take source pixel 0 unmixed.
    const std::int64_t eighths = 2 * static_cast<std::int64_t>(i) - 3;
    if (eighths <= 0) {
      out[i] = {0, 0, 0};
      continue;
    }
    // Past the last source centre both indices settle on the final pixel, so nothing is read
    // beyond the edge.
    const auto lo = static_cast<std::uint32_t>(std::min<std::int64_t>(eighths / 8, source - 1));
    const std::uint32_t hi = std::min(lo + 1, source - 1);
    out[i] = {lo, hi, lo == hi ? 0u : static_cast<std::uint32_t>(eighths % 8)};
  }
  return out;
}

}  // namespace

void box_blur(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || rgba.size() < std::size_t{width} * height * 4) return;
  std::vector<std::uint8_t> line;
  const std::size_t row_bytes = std::size_t{width} * 4;
  for (int pass = 0; pass < kPasses; ++pass) {
    for (std::uint32_t y = 0; y < height; ++y) box_line(rgba.data() + y * row_bytes, width, 4, line);
    // The same routine handles columns by starting at the top pixel and stepping a full row of
    // bytes.
    for (std::uint32_t x = 0; x < width; ++x) box_line(rgba.data() + std::size_t{x} * 4, height, row_bytes, line);
  }
}

void blend_over(const std::uint8_t* source, std::uint8_t* destination) {
  const std::uint32_t keep = 255u - source[3];
  for (int c = 0; c < 4; ++c) {
    // Premultiplied source-over, rounded to nearest: red 100 with alpha 128 over red 200 keeps 127
    // / 255 of the 200, about 100, and gives 200. The cap below catches sources whose colour
    // exceeds their alpha.
    const std::uint32_t value = source[c] + (destination[c] * keep + 127) / 255;
    destination[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(value, 255));
  }
}

void upscale4_over(std::span<const std::uint8_t> quarter, std::uint32_t qw, std::uint32_t qh,
                   std::span<std::uint8_t> canvas, std::uint32_t width, std::uint32_t height) {
  if (qw == 0 || qh == 0 || quarter.size() < std::size_t{qw} * qh * 4 ||
      canvas.size() < std::size_t{width} * height * 4) {
    return;
  }
  const std::vector<Tap> columns = taps(width, qw);
  const std::vector<Tap> rows = taps(height, qh);
  const auto src = [&](std::uint32_t x, std::uint32_t y) { return quarter.data() + (std::size_t{y} * qw + x) * 4; };
  for (std::uint32_t y = 0; y < height; ++y) {
    const Tap& r = rows[y];
    const std::uint32_t wy1 = r.weight_hi, wy0 = 8 - wy1;
    for (std::uint32_t x = 0; x < width; ++x) {
      const Tap& col = columns[x];
      const std::uint32_t wx1 = col.weight_hi, wx0 = 8 - wx1;
      const std::uint8_t* a = src(col.lo, r.lo);
      const std::uint8_t* b = src(col.hi, r.lo);
      const std::uint8_t* c = src(col.lo, r.hi);
      const std::uint8_t* d = src(col.hi, r.hi);
      std::array<std::uint8_t, 4> pixel{};
      for (int k = 0; k < 4; ++k) {
        // The weights of the four neighbours add up to 8 × 8 = 64, so adding 32 and dividing by 64
        // rounds the average to nearest.
        const std::uint32_t sum = (a[k] * wx0 + b[k] * wx1) * wy0 + (c[k] * wx0 + d[k] * wx1) * wy1;
        pixel[k] = static_cast<std::uint8_t>((sum + 32) / 64);
      }
      // Blending a fully empty pixel would leave the canvas unchanged, so this saves the work.
      if (pixel[3] == 0 && pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0) continue;
      blend_over(pixel.data(), canvas.data() + (std::size_t{y} * width + x) * 4);
    }
  }
}

}  // namespace stage_overlay::classic
