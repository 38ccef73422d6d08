/*
 * Scales a BGRA picture into a target with bilinear filtering, keeps its shape and paints the
 * uncovered borders black. Sample positions are worked out once per column and once per row, then
 * reused for each pixel. The caller gets back the rectangle that was filled, or nothing if it
 * would be under two pixels either way.
 */
#include "camcore/scale.hpp"

#include <algorithm>
#include <vector>

namespace camcore {
namespace {

// Source sample positions for each destination index, pixel centres aligned;
// weights are in 1/256.
struct Taps {
  std::vector<long> i0, i1;
  std::vector<std::uint32_t> w;
};

Taps taps(long src, long dst) {
  Taps t;
  t.i0.resize(dst);
  t.i1.resize(dst);
  t.w.resize(dst);
  for (long j = 0; j < dst; ++j) {
    // Scaling 4 to 2 puts j = 0 at 0.5, so taps 0 and 1 get weight 128. Scaling 2 to 4 puts it at
    // -0.25, clamped to 0 below.
    double s = (static_cast<double>(j) + 0.5) * static_cast<double>(src) / static_cast<double>(dst) - 0.5;
    if (s < 0) s = 0;
    const long i0 = std::min(static_cast<long>(s), src - 1);
    t.i0[j] = i0;
    t.i1[j] = std::min(i0 + 1, src - 1);
    t.w[j] = static_cast<std::uint32_t>((s - static_cast<double>(i0)) * 256.0 + 0.5);
  }
  return t;
}

}  // namespace

std::optional<PixelRect> scale_letterboxed(const BgraView& from, const BgraTarget& into) {
  const PixelRect f = Letterbox::fit(from.width, from.height, into.width, into.height);
  // Leaves before the bars are drawn, so the target keeps its old content.
  if (f.width < 2 || f.height < 2) return std::nullopt;
  for (const auto& bar : Letterbox::bars(f, into.width, into.height)) fill_rect(into.data, into.stride, bar, {0, 0, 0});

  const Taps xs = taps(from.width, f.width);
  const Taps ys = taps(from.height, f.height);
  for (long i = 0; i < f.height; ++i) {
    const std::uint8_t* top = from.data + ys.i0[i] * from.stride;
    const std::uint8_t* bottom = from.data + ys.i1[i] * from.stride;
    const std::uint32_t wy = ys.w[i];
    std::uint8_t* out = into.data + (f.y + i) * into.stride + f.x * 4;
    for (long j = 0; j < f.width; ++j) {
      const std::uint32_t wx = xs.w[j];
      const std::uint8_t* a = top + xs.i0[j] * 4;
      const std::uint8_t* b = top + xs.i1[j] * 4;
      const std::uint8_t* c = bottom + xs.i0[j] * 4;
      const std::uint8_t* d = bottom + xs.i1[j] * 4;
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t upper = a[k] * (256 - wx) + b[k] * wx;
        const std::uint32_t lower = c[k] * (256 - wx) + d[k] * wx;
        // Each pass multiplies by 256, hence the shift by 16, and 32768 rounds to nearest. The
        // largest sum, 255 * 65536 + 32768, fits 32 bits.
        out[j * 4 + k] = static_cast<std::uint8_t>((upper * (256 - wy) + lower * wy + 32768) >> 16);
      }
      out[j * 4 + 3] = 255;
    }
  }
  return f;
}

}  // namespace camcore
