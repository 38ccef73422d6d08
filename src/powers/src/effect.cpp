#include "powers/effect.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace powers::effect {
namespace {

// ⌊x / 255⌋ for every x up to 255 · 255 without a division; no step leaves 16 bits.
constexpr std::uint32_t div255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }
constexpr bool div255_exact() {
  for (std::uint32_t x = 0; x <= 255 * 255; ++x)
    if (div255(x) != x / 255) return false;
  return true;
}
static_assert(div255_exact());

// One pixel. A transparent picture pixel gets scale 0, which leaves the frame
// pixel exactly as it was (⌊d · 255 / 255⌋ = d).
void blend_pixel(std::uint8_t* d, const std::uint8_t* s, std::uint32_t o) {
  const std::uint32_t scale = s[3] ? o : 0;
  const std::uint32_t keep = 255 - ((scale * s[3]) >> 8);
  for (int c = 0; c < 4; ++c)
    d[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, ((scale * s[c]) >> 8) + div255(d[c] * keep)));
}

#ifdef __SSE2__
// Two pixels in eight 16-bit lanes: every product stays below 2^16 and every
// sum below 2^15, so the clamp may use the signed minimum.
__m128i blend_lanes(__m128i d, __m128i s, __m128i o) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  const __m128i scale = _mm_andnot_si128(_mm_cmpeq_epi16(alpha, zero), o);
  const __m128i keep = _mm_sub_epi16(c255, _mm_srli_epi16(_mm_mullo_epi16(scale, alpha), 8));
  const __m128i over = _mm_srli_epi16(_mm_mullo_epi16(scale, s), 8);
  const __m128i x = _mm_mullo_epi16(d, keep);
  const __m128i under = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
  return _mm_min_epi16(_mm_add_epi16(over, under), c255);
}

// Four pixels at a time; groups whose picture pixels are all transparent are
// skipped. Gives the bytes done.
std::size_t paint_wide(std::uint8_t* d, const std::uint8_t* s, std::size_t bytes, std::uint16_t o) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i scale = _mm_set1_epi16(static_cast<short>(o));
  std::size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i picture = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(picture, alphas), zero)) == 0xFFFF) continue;
    const __m128i frame = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i low = blend_lanes(_mm_unpacklo_epi8(frame, zero), _mm_unpacklo_epi8(picture, zero), scale);
    const __m128i high = blend_lanes(_mm_unpackhi_epi8(frame, zero), _mm_unpackhi_epi8(picture, zero), scale);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(low, high));
  }
  return i;
}
#else
std::size_t paint_wide(std::uint8_t*, const std::uint8_t*, std::size_t, std::uint16_t) { return 0; }
#endif

}  // namespace

void paint(std::span<std::uint8_t> frame, std::span<const std::uint8_t> picture, float opacity) {
  // Not-a-number counts as 0.
  const float clamped = opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f;
  const auto o = static_cast<std::uint16_t>(clamped * 256.0f);
  if (o == 0) return;  // the blend leaves every byte as it was
  const std::size_t bytes = std::min(frame.size(), picture.size()) / 4 * 4;
  for (std::size_t i = paint_wide(frame.data(), picture.data(), bytes, o); i < bytes; i += 4)
    blend_pixel(frame.data() + i, picture.data() + i, o);
}

float pulse_opacity(const board::Pulse& pulse, std::uint64_t now) {
  if (now < pulse.start || now - pulse.start >= pulse.ms) return 0.0f;
  const double t = static_cast<double>(now - pulse.start);
  const double ms = static_cast<double>(pulse.ms);
  const double envelope = std::min({t / 150.0, 1.0, (ms - t) / 400.0});
  const double beat = 0.8 + 0.2 * std::cos(2.0 * std::numbers::pi * t / 500.0);
  return static_cast<float>(std::clamp(beat * envelope, 0.0, 1.0));
}

}  // namespace powers::effect
