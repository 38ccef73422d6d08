#include "stage_overlay/draw/glyph_blend.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "stage_overlay/draw/shader.hpp"

namespace stage_overlay::draw {
namespace {

// The reference rounding: half away from zero, then into a byte.
std::uint8_t rounded(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

// The same byte without a call into the maths library: clamping first
// changes nothing, and for a number in [0, 255] its whole part and the rest
// are exact, so the rest decides the half way up as std::round does.
std::uint8_t rounded_fast(float v) {
  const float c = std::min(std::max(v, 0.0f), 255.0f);
  const auto whole = static_cast<std::int32_t>(c);
  return static_cast<std::uint8_t>(whole + (c - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

// v / 255 for every coverage byte, the very quotients the division gives.
constexpr std::array<float, 256> kCoverage = [] {
  std::array<float, 256> out{};
  for (std::size_t v = 0; v < out.size(); ++v) out[v] = static_cast<float>(v) / 255.0f;
  return out;
}();

void blend_integer(std::uint8_t* px, std::uint8_t v, std::uint8_t a, themes::Rgb c) {
  const std::uint32_t d = (std::uint32_t{v} * a + 127) / 255;
  const std::uint32_t keep = 255 - d;
  px[0] = static_cast<std::uint8_t>((d * c.r + px[0] * keep + 127) / 255);
  px[1] = static_cast<std::uint8_t>((d * c.g + px[1] * keep + 127) / 255);
  px[2] = static_cast<std::uint8_t>((d * c.b + px[2] * keep + 127) / 255);
  px[3] = static_cast<std::uint8_t>((px[3] * keep + d * 255 + 127) / 255);
}

template <std::uint8_t (*Round)(float)>
void blend_normal(std::uint8_t* px, std::uint8_t v, float alpha, themes::Rgb c) {
  const float y = kCoverage[v] * alpha;
  const float keep = 1 - y;
  px[0] = Round(px[0] * keep + y * c.r);
  px[1] = Round(px[1] * keep + y * c.g);
  px[2] = Round(px[2] * keep + y * c.b);
  px[3] = Round(px[3] * keep + 255 * y);
}

template <std::uint8_t (*Round)(float)>
void blend_additive(std::uint8_t* px, std::uint8_t v, float alpha, themes::Rgb c) {
  const float o = kCoverage[v] * alpha;
  px[0] = Round(std::min(px[0] + o * c.r, 255.0f));
  px[1] = Round(std::min(px[1] + o * c.g, 255.0f));
  px[2] = Round(std::min(px[2] + o * c.b, 255.0f));
  px[3] = std::max({px[3], px[0], px[1], px[2]});
}

std::uint8_t integer_alpha(const Ink& ink) { return byte(std::clamp(ink.alpha, 0.0f, 1.0f)); }

#if defined(__SSE2__)
// The normal blend of one pixel with its four channels side by side: the same
// products, sums and rounding per channel as blend_normal, so the same bytes.
void blend_normal_lanes(std::uint8_t* px, std::uint8_t v, float alpha, __m128 colour) {
  const float y = kCoverage[v] * alpha;
  const float keep = 1 - y;
  std::int32_t bytes;
  std::memcpy(&bytes, px, sizeof bytes);
  const __m128i zero = _mm_setzero_si128();
  const __m128i old = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
  const __m128 mixed = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(old), _mm_set1_ps(keep)), _mm_mul_ps(_mm_set1_ps(y), colour));
  const __m128 clamped = _mm_min_ps(_mm_max_ps(mixed, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  const __m128i whole = _mm_cvttps_epi32(clamped);
  const __m128 rest = _mm_sub_ps(clamped, _mm_cvtepi32_ps(whole));
  // A rest of one half or more adds one: the comparison's all-ones lane is -1.
  const __m128i up = _mm_castps_si128(_mm_cmpge_ps(rest, _mm_set1_ps(0.5f)));
  const __m128i rounded = _mm_sub_epi32(whole, up);
  bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(rounded, zero), zero));
  std::memcpy(px, &bytes, sizeof bytes);
}
#endif

// `count` cells onto the pixels from `px` on, all inside the picture: the
// blend is chosen once for the run, and cells of no coverage are skipped.
template <Blend kind>
void stamp_run(std::uint8_t* px, const std::uint8_t* cells, std::int64_t count, const Ink& ink) {
  const std::uint8_t a = kind == Blend::Integer ? integer_alpha(ink) : 0;
#if defined(__SSE2__)
  const __m128 colour = _mm_setr_ps(ink.color.r, ink.color.g, ink.color.b, 255.0f);
#endif
  for (std::int64_t i = 0; i < count; ++i, px += 4) {
    const std::uint8_t v = cells[i];
    if (v == 0) continue;
    if constexpr (kind == Blend::Integer) blend_integer(px, v, a, ink.color);
#if defined(__SSE2__)
    if constexpr (kind == Blend::Normal) blend_normal_lanes(px, v, ink.alpha, colour);
#else
    if constexpr (kind == Blend::Normal) blend_normal<rounded_fast>(px, v, ink.alpha, ink.color);
#endif
    if constexpr (kind == Blend::Additive) blend_additive<rounded_fast>(px, v, ink.alpha, ink.color);
  }
}

}  // namespace

void blend_pixel(std::uint8_t* pixel, std::uint8_t v, const Ink& ink) {
  switch (ink.blend) {
    case Blend::Integer: blend_integer(pixel, v, integer_alpha(ink), ink.color); break;
    case Blend::Normal: blend_normal<rounded>(pixel, v, ink.alpha, ink.color); break;
    case Blend::Additive: blend_additive<rounded>(pixel, v, ink.alpha, ink.color); break;
  }
}

void stamp_glyph_row(PixelRows target, const Glyph& glyph, std::int32_t j, std::int64_t gx, std::int64_t gy,
                     ColumnSpan columns, const Ink& ink) {
  if (j < 0 || j >= glyph.height || target.bytes.size() != std::size_t{target.width} * target.rows * 4) return;
  const std::int64_t row = gy + glyph.top + j;
  if (row < target.first_row || row >= std::int64_t{target.first_row} + target.rows) return;
  // Cell i lands on column origin + i; only those in [left, right) are written.
  const std::int64_t origin = gx + glyph.left;
  const std::int64_t left = std::max<std::int64_t>(columns.left, 0);
  const std::int64_t right = std::min<std::int64_t>(columns.right, target.width);
  const std::int64_t first = std::max<std::int64_t>(left - origin, 0);
  const std::int64_t last = std::min<std::int64_t>(right - origin, glyph.width);
  if (first >= last) return;
  std::uint8_t* px = target.bytes.data() + static_cast<std::size_t>(row - target.first_row) * target.width * 4 +
                     static_cast<std::size_t>(origin + first) * 4;
  const std::uint8_t* cells = glyph.coverage.data() + static_cast<std::size_t>(j) * glyph.width + first;
  switch (ink.blend) {
    case Blend::Integer: stamp_run<Blend::Integer>(px, cells, last - first, ink); break;
    case Blend::Normal: stamp_run<Blend::Normal>(px, cells, last - first, ink); break;
    case Blend::Additive: stamp_run<Blend::Additive>(px, cells, last - first, ink); break;
  }
}

void stamp_glyph(PixelRows target, const Glyph& glyph, std::int64_t gx, std::int64_t gy, ColumnSpan columns,
                 const Ink& ink) {
  for (std::int32_t j = 0; j < glyph.height; ++j) stamp_glyph_row(target, glyph, j, gx, gy, columns, ink);
}

}  // namespace stage_overlay::draw
