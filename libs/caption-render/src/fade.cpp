#include "caption_render/fade.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace caption_render {
namespace {

// alpha * 2^16, rounded.
std::int32_t fixed_scale(float alpha) { return static_cast<std::int32_t>(alpha * 65536.0f + 0.5f); }

}  // namespace

namespace detail {

void fade_bytes(std::span<std::uint8_t> band, std::span<const std::uint8_t> before, float alpha) {
  const std::int32_t scale = fixed_scale(alpha);
  for (std::size_t i = 0; i < band.size(); ++i) {
    const std::int32_t moved = (static_cast<std::int32_t>(band[i]) - before[i]) * scale;
    const std::int32_t size = ((moved < 0 ? -moved : moved) + 32768) >> 16;
    band[i] = static_cast<std::uint8_t>(before[i] + (moved < 0 ? -size : size));
  }
}

}  // namespace detail

#if defined(__SSE2__)

// Sixteen bytes at a time in 16-bit lanes: |after - before| times the scale
// is at most 24 bits, whose high half and rounding bit two 16-bit multiplies
// give. Blocks the paint left alone are skipped, as they fade to themselves.
void fade(std::span<std::uint8_t> band, std::span<const std::uint8_t> before, float alpha) {
  const std::int32_t scale = fixed_scale(alpha);
  // A full scale (alpha within 2^-17 of 1) keeps every painted byte; scales
  // outside [0, 1] do not fit a 16-bit lane.
  if (scale == 65536) return;
  if (scale < 0 || scale > 65536) return detail::fade_bytes(band, before, alpha);
  const __m128i scale16 = _mm_set1_epi16(static_cast<std::int16_t>(scale));
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= band.size(); i += 16) {
    auto* const at = reinterpret_cast<__m128i*>(band.data() + i);
    const __m128i after = _mm_loadu_si128(at);
    const __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before.data() + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(after, was)) == 0xFFFF) continue;
    // Unsigned distances and which bytes rose, as bytes.
    const __m128i up = _mm_subs_epu8(after, was), down = _mm_subs_epu8(was, after);
    const auto lane_size = [&](__m128i distance16) {
      const __m128i high = _mm_mulhi_epu16(distance16, scale16);
      const __m128i round = _mm_srli_epi16(_mm_mullo_epi16(distance16, scale16), 15);
      return _mm_add_epi16(high, round);
    };
    const __m128i size_up = _mm_packus_epi16(lane_size(_mm_unpacklo_epi8(up, zero)), lane_size(_mm_unpackhi_epi8(up, zero)));
    const __m128i size_down =
        _mm_packus_epi16(lane_size(_mm_unpacklo_epi8(down, zero)), lane_size(_mm_unpackhi_epi8(down, zero)));
    _mm_storeu_si128(at, _mm_sub_epi8(_mm_add_epi8(was, size_up), size_down));
  }
  detail::fade_bytes(band.subspan(i), before.subspan(i), alpha);
}

#else

void fade(std::span<std::uint8_t> band, std::span<const std::uint8_t> before, float alpha) {
  detail::fade_bytes(band, before, alpha);
}

#endif

}  // namespace caption_render
