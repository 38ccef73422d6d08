// The AVX-512 row operations of the lens blur: the AVX2 rows' integers, 32
// samples a step in 16-bit lanes, and the output narrowed to bytes by one
// saturating conversion. They run only where the processor has AVX-512 BW;
// tails take the AVX2 rows.
#include <immintrin.h>

#include <array>

#include "lens_rows.hpp"

#define LENS_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))

namespace player::blur {

namespace {

constexpr std::size_t kStep = 32;

LENS_AVX512 __m512i load32(const std::uint16_t* p) { return _mm512_loadu_si512(p); }
LENS_AVX512 void store32(std::uint16_t* p, __m512i v) { _mm512_storeu_si512(p, v); }

LENS_AVX512 void widen_avx512(std::uint16_t* out, const std::uint8_t* in, std::size_t n) {
  std::size_t i = 0;
  for (; i + kStep <= n; i += kStep)
    store32(out + i, _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i))));
  kAvx2Rows.widen(out + i, in + i, n - i);
}

LENS_AVX512 void box_sums_avx512(std::uint16_t* const* out, const std::uint16_t* centre, std::size_t step,
                                 std::uint32_t r, std::size_t n) {
  std::size_t i = 0;
  for (; i + kStep <= n; i += kStep) {
    __m512i sum = load32(centre + i);
    store32(out[0] + i, sum);
    for (std::uint32_t h = 1; h <= r; ++h) {
      sum = _mm512_add_epi16(sum, _mm512_add_epi16(load32(centre + i - h * step), load32(centre + i + h * step)));
      store32(out[h] + i, sum);
    }
  }
  std::array<std::uint16_t*, 8 + 1> tails;
  for (std::uint32_t h = 0; h <= r; ++h) tails[h] = out[h] + i;
  kAvx2Rows.box_sums(tails.data(), centre + i, step, r, n - i);
}

LENS_AVX512 __m512i disc_sum(const Disc& disc, std::size_t i) {
  __m512i sum = load32(disc.rows[0] + i);
  for (std::size_t j = 1; j < disc.count; ++j) sum = _mm512_add_epi16(sum, load32(disc.rows[j] + i));
  return sum;
}

Disc from(const Disc& disc, std::size_t i) {
  Disc rest = disc;
  for (std::size_t j = 0; j < disc.count; ++j) rest.rows[j] += i;
  return rest;
}

// 16 of the 32 sums, widened to 32-bit lanes.
LENS_AVX512 __m512i low(__m512i v) { return _mm512_cvtepu16_epi32(_mm512_castsi512_si256(v)); }
LENS_AVX512 __m512i high(__m512i v) { return _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(v, 1)); }

LENS_AVX512 __m512i splat(std::uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }

// (sums x reciprocal + round) >> shift.
LENS_AVX512 __m512i scale(__m512i sums, __m512i reciprocal, __m512i round, unsigned shift) {
  return _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(sums, reciprocal), round), shift);
}

// The portable output's formulas, 16 samples at a time.
struct Output {
  __m512i ra, rb, keep, take;  // the reciprocals; 256 - frac and frac

  LENS_AVX512 __m512i whole(__m512i a) const { return scale(a, ra, splat(32768), 16); }
  LENS_AVX512 __m512i blend(__m512i a, __m512i b) const {
    const __m512i inner = scale(a, ra, splat(128), 8), outer = scale(b, rb, splat(128), 8);
    const __m512i mix = _mm512_add_epi32(_mm512_mullo_epi32(inner, keep), _mm512_mullo_epi32(outer, take));
    return _mm512_srli_epi32(_mm512_add_epi32(mix, splat(32768)), 16);
  }
};

// 16 results to 16 bytes, saturating at 255.
LENS_AVX512 void store_bytes(std::uint8_t* out, __m512i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm512_cvtusepi32_epi8(v));
}

LENS_AVX512 void output_avx512(std::uint8_t* out, const Disc& inner, const Disc& outer, std::uint32_t frac,
                               std::uint16_t* scratch, std::size_t n) {
  const Output o{splat(inner.reciprocal), splat(outer.reciprocal), splat(256 - frac), splat(frac)};
  std::size_t i = 0;
  for (; i + kStep <= n; i += kStep) {
    const __m512i a = disc_sum(inner, i);
    if (frac == 0) {
      store_bytes(out + i, o.whole(low(a)));
      store_bytes(out + i + 16, o.whole(high(a)));
    } else {
      const __m512i b = disc_sum(outer, i);
      store_bytes(out + i, o.blend(low(a), low(b)));
      store_bytes(out + i + 16, o.blend(high(a), high(b)));
    }
  }
  kAvx2Rows.output(out + i, from(inner, i), from(outer, i), frac, scratch, n - i);
}

}  // namespace

const RowOps kAvx512Rows{widen_avx512, box_sums_avx512, output_avx512};

}  // namespace player::blur

#undef LENS_AVX512
