#include "player/compose/preview.hpp"

#include <immintrin.h>

#include "base/cpu_features.hpp"
#include "player/frame/card.hpp"
#include "player/frame/output.hpp"

namespace player::compose {
namespace {

// Eight preview pixels at a time from 32 frame pixels: the pixels 0 and 4 of
// each 128-bit half gathered by two shuffles and one permute, then red and
// blue swapped and alpha set. Gives how many pixels of the row it made.
__attribute__((target("avx2"))) std::uint32_t downsample_row_avx2(const std::uint8_t* row, std::uint8_t* out) {
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m256i rgba = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15,  //
                                        2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  auto load = [row](std::uint32_t at) __attribute__((target("avx2"))) {
    return _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + std::size_t{at} * 4)));
  };
  std::uint32_t c = 0;
  for (; c + 8 <= kPreviewWidth && 4 * c + 32 <= vcam_core::kOutputSize.width; c += 8) {
    const std::uint32_t at = 4 * c;
    // Per half: a0 a0 b0 b0, then a0 b0 c0 d0 (pixels 0, 8, 16, 24 and 4, 12, 20, 28).
    const __m256 ab = _mm256_shuffle_ps(load(at), load(at + 8), 0);
    const __m256 cd = _mm256_shuffle_ps(load(at + 16), load(at + 24), 0);
    const __m256i picked = _mm256_castps_si256(_mm256_shuffle_ps(ab, cd, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i px = _mm256_permutevar8x32_epi32(picked, order);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::size_t{c} * 4),
                        _mm256_or_si256(_mm256_shuffle_epi8(px, rgba), opaque));
  }
  return c;
}

}  // namespace

void downsample_rgba(std::span<const std::uint8_t> bgra, std::vector<std::uint8_t>& out) {
  if (bgra.size() < frame::kBgraBytes) {
    out.assign(kPreviewBytes, 0);  // not a whole frame: nothing to show
    return;
  }
  downsample_rgba(bgra.data(), frame::kRowBytes, out);
}

void downsample_rgba(const std::uint8_t* bgra, std::size_t stride, std::vector<std::uint8_t>& out) {
  out.resize(kPreviewBytes);
  const bool avx2 = base::cpu_features().avx2;
  for (std::uint32_t r = 0; r < kPreviewHeight; ++r) {
    const std::uint8_t* row = bgra + std::size_t{4 * r} * stride;
    std::uint8_t* o = out.data() + std::size_t{r} * kPreviewWidth * 4;
    for (std::uint32_t c = avx2 ? downsample_row_avx2(row, o) : 0; c < kPreviewWidth; ++c) {
      const std::uint8_t* p = row + std::size_t{4 * c} * 4;
      o[4 * c] = p[2], o[4 * c + 1] = p[1], o[4 * c + 2] = p[0], o[4 * c + 3] = 255;
    }
  }
}

const std::vector<std::uint8_t>& standby_preview() {
  static const std::vector<std::uint8_t> preview = [] {
    std::vector<std::uint8_t> out;
    downsample_rgba(frame::standby_card().data, out);
    return out;
  }();
  return preview;
}

}  // namespace player::compose
